# Two game years with every country led by a computer player: exit 0, one "ai" line per
# game year and an "ai total" line. -DSIMULATE=<driver> -DSEED=<n>
execute_process(COMMAND ${SIMULATE} --all-ai --ai-stats --scenario "scenarios\\nykoping"
                        --seed ${SEED} --days 720 --quiet
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "the all-ai run exited ${_rc}:\n${_err}")
endif()
string(REGEX MATCHALL "\nai [0-9]+ wars [^\n]*" _years "${_out}")
list(LENGTH _years _count)
if(NOT _count EQUAL 2)
  message(FATAL_ERROR "${_count} year lines, expected 2:\n${_out}")
endif()
if(NOT _out MATCHES "\nai total wars [^\n]* kings [0-9]+")
  message(FATAL_ERROR "no total line:\n${_out}")
endif()
string(REGEX MATCH "^[^\n]*" _first "${_out}")
if(_first MATCHES "^ai ")
  message(FATAL_ERROR "the first line is no digest")
endif()
