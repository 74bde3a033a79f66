# Fifty game years on the generated scenario with one seed, the invariants checked every day
# and a save every five years; each save loaded in a fresh process must give, right after
# the load, the digest printed at the save. The saves are removed afterwards.
# -DSIMULATE=<driver> -DSEED=<n>
set(_prefix "scenarios\\save games\\long_run_${SEED}")
set(_days 18000)  # 50 game years of 360 days
set(_expected_saves 10)

function(remove_saves)
  file(GLOB _files "scenarios/save games/long_run_${SEED}_*.kvg"
       "scenarios/save games/long_run_${SEED}_*.tmp")
  if(_files)
    file(REMOVE ${_files})
  endif()
endfunction()

remove_saves()
execute_process(COMMAND ${SIMULATE} --scenario "scenarios\\test" --seed ${SEED} --days ${_days}
                        --save-every 5 --save ${_prefix} --quiet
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
  execute_process(COMMAND ${SIMULATE} --scenario ${_name} --seed ${SEED} --days 0 --quiet
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _loaded ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    string(APPEND _failures "loading ${_name} exited ${_rc}:\n${_err}\n")
    continue()
  endif()
  string(REGEX REPLACE "\n.*" "" _first_loaded "${_loaded}")
  if(NOT _first_loaded STREQUAL _at_save)
    string(APPEND _failures "${_name}\nat the save:   ${_at_save}\nafter loading: ${_first_loaded}\n")
  endif()
endforeach()
remove_saves()
if(_failures)
  message(FATAL_ERROR "${_failures}")
endif()
message(STATUS "seed ${SEED}: ${_count} saves reloaded with equal digests")
