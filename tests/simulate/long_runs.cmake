# Fifty game years on the generated scenario with one seed and every country led by a
# computer player, the invariants checked every day and a save every five years; each save
# loaded in a fresh process must give, before its start, the digest printed at the save. The
# computer players' year lines must show wars, conquests, buildings and armies, and agent
# events that stay flat; the first save, played on for two years, rebuilds its computer
# players. The saves are removed afterwards. -DSIMULATE=<driver> -DSEED=<n>
set(_prefix "scenarios\\save games\\long_run_${SEED}")
set(_days 18000)  # 50 game years of 360 days
set(_expected_saves 10)

# The floors, about half of the lowest of the three seeds (wars 89, captures 72, sieges 42,
# annexations 23, levels 1304, armies 4876 over the fifty years; seed 1 takes 301 provinces).
# The computer players never offer peace, so a war ends only with an annexation; a great
# power whose wars are all across the sea still starts one at home.
set(_floor_wars 44)
set(_floor_captures 36)
set(_floor_sieges 21)
set(_floor_annexations 11)
set(_floor_levels 1250)
set(_floor_armies 3700)
# Countries at peace two years or more without building though their treasury reached a
# building's price and some building of theirs stood below the top level: none in the runs.
# The levels a year fall after about the twentieth year all the same (2308 to 3275 over the
# fifty years): the countries at peace have raised every building to the top by the
# fortieth (23 to 30 of them, named in the closing note), and a country at war builds nothing.
set(_ceiling_idle 0)
# Agent events per game day and live King, in percent: the last five years over years 2 to 6
# (the seeds give 88 to 138: wars that never end keep their plans, a step up, then flat), and
# over the five years before them (about 100). A multiplying wake-up chain grows without end.
set(_growth_bound_percent 160)
set(_late_growth_bound_percent 110)

function(remove_saves)
  file(GLOB _files "scenarios/save games/long_run_${SEED}_*.kvg"
       "scenarios/save games/long_run_${SEED}_*.tmp")
  if(_files)
    file(REMOVE ${_files})
  endif()
endfunction()

# The sum of the yearly rates in _rates from index FROM to TO, both included, into OUT.
function(sum_rates from to out)
  set(_sum 0)
  foreach(_i RANGE ${from} ${to})
    list(GET _rates ${_i} _rate)
    math(EXPR _sum "${_sum} + ${_rate}")
  endforeach()
  set(${out} ${_sum} PARENT_SCOPE)
endfunction()

remove_saves()
execute_process(COMMAND ${SIMULATE} --all-ai --ai-stats --scenario "scenarios\\test"
                        --seed ${SEED} --days ${_days} --save-every 5 --save ${_prefix} --quiet
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  remove_saves()
  message(FATAL_ERROR "the long run exited ${_rc}:\n${_err}")
endif()

string(REGEX MATCHALL "save [^:\n]*: [^\n]*" _saves "${_out}")
list(LENGTH _saves _count)
if(NOT _count EQUAL _expected_saves)
  remove_saves()
  message(FATAL_ERROR "${_count} saves, expected ${_expected_saves}")
endif()

set(_failures "")
foreach(_line IN LISTS _saves)
  string(REGEX REPLACE "^save ([^:]*): .*$" "\\1" _name "${_line}")
  string(REGEX REPLACE "^save [^:]*: (.*)$" "\\1" _at_save "${_line}")
  execute_process(COMMAND ${SIMULATE} --all-ai --scenario ${_name} --seed ${SEED} --days 0 --quiet
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _loaded ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    string(APPEND _failures "loading ${_name} exited ${_rc}:\n${_err}\n")
    continue()
  endif()
  string(REGEX REPLACE "\n.*" "" _first_loaded "${_loaded}")
  # The threat counts the computer players' areas, which a reloaded game builds afresh (the
  # digest's hash leaves it out then).
  string(REGEX REPLACE " threat=[0-9]+" "" _first_loaded "${_first_loaded}")
  string(REGEX REPLACE " threat=[0-9]+" "" _at_save "${_at_save}")
  if(NOT _first_loaded STREQUAL _at_save)
    string(APPEND _failures "${_name}\nat the save:   ${_at_save}\nafter loading: ${_first_loaded}\n")
  endif()
endforeach()

# The first save played on for two years: its computer players are made afresh.
list(GET _saves 0 _first_save)
string(REGEX REPLACE "^save ([^:]*): .*$" "\\1" _first_name "${_first_save}")
execute_process(COMMAND ${SIMULATE} --all-ai --ai-stats --scenario ${_first_name} --seed ${SEED}
                        --days 720 --quiet
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _reloaded ERROR_VARIABLE _err)
remove_saves()
if(NOT _rc EQUAL 0)
  string(APPEND _failures "playing on ${_first_name} exited ${_rc}:\n${_err}\n")
elseif(NOT _reloaded MATCHES "\nai total wars [0-9]+ captures ([0-9]+) sieges [0-9]+ annexations [0-9]+ levels ([0-9]+) ")
  string(APPEND _failures "playing on ${_first_name}: no total line\n")
else()
  set(_reload_captures ${CMAKE_MATCH_1})
  set(_reload_levels ${CMAKE_MATCH_2})
  # The wars under way at the save are taken up again (the seeds give 14 to 31 captures).
  message(STATUS "seed ${SEED}: two years after the first save: captures ${_reload_captures} levels ${_reload_levels}")
  if(_reload_captures EQUAL 0)
    string(APPEND _failures "no province taken in the two years after ${_first_name}\n")
  endif()
  if(_reload_levels EQUAL 0)
    string(APPEND _failures "no building level in the two years after ${_first_name}\n")
  endif()
endif()
if(_failures)
  message(FATAL_ERROR "${_failures}")
endif()
message(STATUS "seed ${SEED}: ${_count} saves reloaded with equal digests")

# The computer players' figures.
string(REGEX MATCHALL "\nai [0-9]+ wars [^\n]*" _years "${_out}")
string(REGEX MATCHALL "\nai [^\n]*" _ai "${_out}")
string(REPLACE ";" "" _ai "${_ai}")
message(STATUS "seed ${SEED}:${_ai}")
if(NOT _out MATCHES "\nai total wars ([0-9]+) captures ([0-9]+) sieges ([0-9]+) annexations ([0-9]+) levels ([0-9]+) armies ([0-9]+) [^\n]* idle ([0-9]+)")
  message(FATAL_ERROR "no total line with its figures:${_ai}")
endif()
set(_wars ${CMAKE_MATCH_1})
set(_captures ${CMAKE_MATCH_2})
set(_sieges ${CMAKE_MATCH_3})
set(_annexations ${CMAKE_MATCH_4})
set(_levels ${CMAKE_MATCH_5})
set(_armies ${CMAKE_MATCH_6})
set(_idle ${CMAKE_MATCH_7})
foreach(_figure wars captures sieges annexations levels armies)
  if(_${_figure} LESS _floor_${_figure})
    string(APPEND _failures "${_figure} ${_${_figure}}, expected ${_floor_${_figure}} or more\n")
  endif()
endforeach()
if(_idle GREATER _ceiling_idle)
  string(APPEND _failures "${_idle} countries idle at peace, expected at most ${_ceiling_idle}\n")
endif()
message(STATUS "seed ${SEED}: wars ${_wars} captures ${_captures} sieges ${_sieges} annexations ${_annexations} levels ${_levels} armies ${_armies} idle ${_idle}")

# Agent events per game day and live King, by year: flat, not growing.
set(_rates "")
foreach(_line IN LISTS _years)
  if(NOT _line MATCHES "events/day ([0-9]+)\\.([0-9][0-9]) agents [0-9]+ kings ([0-9]+)")
    message(FATAL_ERROR "a year line without its figures: ${_line}")
  endif()
  # In hundredths of an event, times 1000.
  if(CMAKE_MATCH_3 GREATER 0)
    math(EXPR _rate "(${CMAKE_MATCH_1} * 100 + ${CMAKE_MATCH_2}) * 1000 / ${CMAKE_MATCH_3}")
  else()
    set(_rate 0)
  endif()
  list(APPEND _rates ${_rate})
endforeach()
list(LENGTH _rates _year_count)
if(_year_count LESS 10)
  message(FATAL_ERROR "${_year_count} year lines:${_ai}")
endif()
sum_rates(1 5 _early)
math(EXPR _from "${_year_count} - 5")
math(EXPR _to "${_year_count} - 1")
sum_rates(${_from} ${_to} _late)
# Both sums are over five years.
math(EXPR _limit "${_early} * ${_growth_bound_percent} / 100")
math(EXPR _growth "${_late} * 100 / (${_early} + 1)")
message(STATUS "seed ${SEED}: agent events per day and King, last five years over years 2 to 6: ${_growth}%")
if(_late GREATER _limit)
  string(APPEND _failures "agent events per day and King grew to ${_growth}%, more than ${_growth_bound_percent}%\n")
endif()
math(EXPR _from "${_year_count} - 10")
math(EXPR _to "${_year_count} - 6")
sum_rates(${_from} ${_to} _before)
math(EXPR _late_limit "${_before} * ${_late_growth_bound_percent} / 100")
math(EXPR _late_growth "${_late} * 100 / (${_before} + 1)")
message(STATUS "seed ${SEED}: the same, last five years over the five before: ${_late_growth}%")
if(_late GREATER _late_limit)
  string(APPEND _failures "agent events per day and King grew to ${_late_growth}% in the last ten years, more than ${_late_growth_bound_percent}%\n")
endif()
if(_failures)
  message(FATAL_ERROR "${_failures}${_ai}")
endif()
