# Two runs with one seed print the same digests; the digest at a save equals the first
# digest of the saved game loaded again.
set(_scenario "scenarios\\nykoping")
set(_save "scenarios\\save games\\simulate_check")
foreach(_run a b)
  execute_process(COMMAND ${SIMULATE} --scenario ${_scenario} --seed 11 --days 400 --quiet
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out_${_run} ERROR_QUIET)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "run ${_run} exited ${_rc}")
  endif()
endforeach()
if(NOT _out_a STREQUAL _out_b)
  message(FATAL_ERROR "two runs with one seed differ")
endif()
# Ten game years with computer players leading every country: the same digests and the same
# "ai" lines.
foreach(_run a b)
  execute_process(COMMAND ${SIMULATE} --all-ai --ai-stats --scenario ${_scenario} --seed 11
                          --days 3600 --quiet
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _ai_${_run} ERROR_QUIET)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "all-ai run ${_run} exited ${_rc}")
  endif()
endforeach()
if(NOT _ai_a STREQUAL _ai_b)
  message(FATAL_ERROR "two all-ai runs with one seed differ")
endif()
string(REGEX MATCHALL "\nai [0-9]+ wars " _ai_years "${_ai_a}")
list(LENGTH _ai_years _ai_year_count)
if(NOT _ai_year_count EQUAL 10)
  message(FATAL_ERROR "${_ai_year_count} ai year lines in the all-ai run, expected 10")
endif()
execute_process(COMMAND ${SIMULATE} --scenario ${_scenario} --seed 11 --days 137 --quiet
                        --save ${_save}
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _saved ERROR_QUIET)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "saving run exited ${_rc}")
endif()
execute_process(COMMAND ${SIMULATE} --scenario ${_save} --seed 11 --days 0 --quiet
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _loaded ERROR_QUIET)
file(REMOVE "scenarios/save games/simulate_check.kvg")
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "loading run exited ${_rc}")
endif()
string(STRIP "${_saved}" _saved)
string(REGEX REPLACE ".*\n" "" _last_saved "${_saved}")
string(REGEX REPLACE "\n.*" "" _first_loaded "${_loaded}")
if(NOT _last_saved STREQUAL _first_loaded)
  message(FATAL_ERROR "digest after the save:\n${_last_saved}\nafter loading:\n${_first_loaded}")
endif()
