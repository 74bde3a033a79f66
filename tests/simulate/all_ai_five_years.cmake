# Five game years with every country led by a computer player: exit 0, five "ai" year lines,
# wars declared in at least _war_floor of the years, building levels finished in every year,
# armies raised in at least _army_floor of the years, and no country at peace two years on
# end without building (the closing notes name those excused because their treasury never
# reached a building's price). -DSIMULATE=<driver> -DSEED=<n>
execute_process(COMMAND ${SIMULATE} --all-ai --ai-stats --scenario "scenarios\\nykoping"
                        --seed ${SEED} --days 1800 --quiet
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "the all-ai run exited ${_rc}:\n${_err}")
endif()
string(REGEX MATCHALL "\nai [0-9]+ wars [^\n]*" _years "${_out}")
string(REGEX MATCHALL "\nai [^\n]*" _ai "${_out}")
string(REPLACE ";" "" _ai "${_ai}")
list(LENGTH _years _count)
if(NOT _count EQUAL 5)
  message(FATAL_ERROR "${_count} year lines, expected 5:\n${_out}")
endif()

# The diplomats: years in which a computer player declared a war (the three seeds: 5, 3 and 4
# of the 5 years).
set(_war_floor 3)
set(_war_years 0)
foreach(_line IN LISTS _years)
  string(REGEX MATCH "wars ([0-9]+)" _ "${_line}")
  if(CMAKE_MATCH_1 GREATER 0)
    math(EXPR _war_years "${_war_years} + 1")
  endif()
endforeach()
if(_war_years LESS _war_floor)
  message(FATAL_ERROR "wars declared in ${_war_years} of the 5 years, expected ${_war_floor} or more:\n${_out}")
endif()

# The builders and the build-army plans: buildings are finished and armies raised every year
# (the Generals' army requests, at their combat plans' priority, raise armies at peace too).
set(_army_floor 5)
set(_army_years 0)
foreach(_line IN LISTS _years)
  if(NOT _line MATCHES " levels ([0-9]+) armies ([0-9]+) ")
    message(FATAL_ERROR "a year line without its figures: ${_line}")
  endif()
  if(CMAKE_MATCH_1 EQUAL 0)
    message(FATAL_ERROR "a year without building levels:${_line}\n${_ai}")
  endif()
  if(CMAKE_MATCH_2 GREATER 0)
    math(EXPR _army_years "${_army_years} + 1")
  endif()
endforeach()
if(_army_years LESS _army_floor)
  message(FATAL_ERROR "armies raised in ${_army_years} of the 5 years, expected ${_army_floor} or more:${_ai}")
endif()
if(NOT _out MATCHES "\nai total wars [^\n]* idle ([0-9]+)")
  message(FATAL_ERROR "no total line with the idle figure:${_ai}")
endif()
if(NOT CMAKE_MATCH_1 EQUAL 0)
  message(FATAL_ERROR "${CMAKE_MATCH_1} countries were idle at peace:${_ai}")
endif()
