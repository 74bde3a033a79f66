# Ten game years on the generated scenario: the run keeps its invariants, and its digest
# shows the months reaching the provinces, storms in some months and calm in others.
# -DSIMULATE=<driver>
execute_process(COMMAND ${SIMULATE} --scenario "scenarios\\nykoping" --seed 5 --days 3600 --quiet
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "the ten-year run exited ${_rc}:\n${_err}")
endif()
string(REGEX MATCHALL " storms=[0-9]+ threat=[0-9]+" _weather "${_out}")
string(REGEX MATCHALL "\n" _lines "${_out}")
list(LENGTH _weather _with_weather)
list(LENGTH _lines _line_count)
if(NOT _with_weather EQUAL _line_count OR _line_count LESS 120)
  message(FATAL_ERROR "${_with_weather} of ${_line_count} digest lines name storms and threat")
endif()
string(REGEX MATCHALL " storms=[1-9][0-9]* " _stormy "${_out}")
string(REGEX MATCHALL " storms=0 " _calm "${_out}")
string(REGEX MATCHALL " threat=0 " _no_threat "${_out}")
list(LENGTH _stormy _stormy_count)
list(LENGTH _calm _calm_count)
if(_stormy_count EQUAL 0 OR _calm_count EQUAL 0 OR _no_threat)
  message(FATAL_ERROR "${_stormy_count} stormy and ${_calm_count} calm months; a threat is missing")
endif()
message(STATUS "${_line_count} months, ${_stormy_count} with storms")
