# Five game years with every country led by a computer player: exit 0, five "ai" year lines,
# and wars declared in at least _war_floor of the years. -DSIMULATE=<driver> -DSEED=<n>
execute_process(COMMAND ${SIMULATE} --all-ai --ai-stats --scenario "scenarios\\nykoping"
                        --seed ${SEED} --days 1800 --quiet
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "the all-ai run exited ${_rc}:\n${_err}")
endif()
string(REGEX MATCHALL "\nai [0-9]+ wars [^\n]*" _years "${_out}")
list(LENGTH _years _count)
if(NOT _count EQUAL 5)
  message(FATAL_ERROR "${_count} year lines, expected 5:\n${_out}")
endif()

# The diplomats: years in which a computer player declared a war. The floor is what the runs
# give today: the great powers all go to war in the first year, and while no army marches
# those wars never end, so nobody looks for another. Raise it as wars come to an end.
set(_war_floor 1)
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
