# Three machines play the generated scenario for two game years over loopback, each
# client's country scripted to move, raise, build and declare war: every machine prints the
# same digest every month, and their final saves agree. A second run loses a client half-way
# (SIGKILL): the others go on alike. The host's final save, loaded by a single-player run,
# gives the host's last digest.
# -DSIMULATE=<driver> -DWORK=<folder>
include(${CMAKE_CURRENT_LIST_DIR}/network_run.cmake)
net_prepare_folders()

file(WRITE "${WORK}/orders_a.txt"
     "# ERI\n3 move\n10 raise - 20\n20 build\n45 move\n90 war VAL\n120 raise - 10 10\n200 build\n"
     "260 gift BIR\n300 move\n420 raise - 20\n500 build\n600 move\n")
file(WRITE "${WORK}/orders_b.txt"
     "# VAL\n5 raise - 20\n15 move\n30 build\n150 war BIR\n180 move\n240 raise - 10\n330 build\n"
     "400 insult ERI\n450 move\n550 raise - 10 5\n650 build\n")

function(fail what)
  message(FATAL_ERROR "${what}\nerrors:\n${_errors}")
endfunction()

# The saved game's text without what only the host keeps: its generator, its id series and
# the events still to come (its services' timed steps, and a moving unit's days to its next
# province, which only the host's unit server counts).
function(shared_save out path)
  file(STRINGS "${path}" _lines)
  list(FILTER _lines EXCLUDE REGEX "^ *(randomstate|event|movetime) *=|^    id  = \\{ type = 47[0-9][0-9] ")
  set(${out} "${_lines}" PARENT_SCOPE)
endfunction()

# The host takes 10 ms a day at least, so the clients keep up and their orders reach it near
# their days; it traces what it dispatches, to show the clients' orders arrived.
net_run(NAME years DAYS 720 SEED 5 HOST --sections --day-ms 10 --trace 1000-01-01:9999-12-30
        A --orders "${WORK}/orders_a.txt" --sections B --orders "${WORK}/orders_b.txt" --sections)
set(_errors "${years_errors}")
if(NOT years_codes STREQUAL "0;0;0")
  fail("the machines exited ${years_codes}")
endif()
net_digests(_dh "${years_h}")
net_digests(_da "${years_a}")
net_digests(_db "${years_b}")
list(LENGTH _dh _months)
if(_months LESS 24)
  fail("the host printed ${_months} digests")
endif()
foreach(_m a b)
  if(NOT _d${_m} STREQUAL _dh)
    net_difference(_where "${years_h}" "${years_${_m}}")
    fail("machine ${_m} differs from the host, ${_where}")
  endif()
endforeach()
# The orders were carried out: each client asked to move, raise, build and declare war, and
# the host dispatched each kind from it (a move to the unit server, a raise to the country, a
# build to the economy server, a war to the diplomacy server).
if(years_errors MATCHES "order of line [0-9]+ skipped: no such country")
  fail("an order named no country")
endif()
foreach(_m a b)
  string(TOUPPER "${_m}" _name)
  string(REGEX MATCH " ([0-9]+)/${_name}/" _record "${years_h}")
  set(_id "${CMAKE_MATCH_1}")
  if(_id STREQUAL "")
    fail("the host's table lists no ${_name}")
  endif()
  foreach(_kind "move;50" "raise;105" "build;184" "war;161")
    list(GET _kind 0 _what)
    list(GET _kind 1 _type)
    if(NOT years_${_m} MATCHES "\norder [0-9]+ ${_what}\n")
      fail("${_name} asked no ${_what}")
    endif()
    if(NOT years_h MATCHES "\ntrace [0-9-]+ ${_type} [0-9.-]+ from ${_id}[ \n]")
      fail("the host dispatched no ${_what} (${_type}) of ${_name} (player ${_id})")
    endif()
  endforeach()
endforeach()
shared_save(_save_h "${WORK}/h/scenarios/save games/years.kvg")
shared_save(_save_a "${WORK}/a/scenarios/save games/years.kvg")
shared_save(_save_b "${WORK}/b/scenarios/save games/years.kvg")
if(NOT _save_a STREQUAL _save_h OR NOT _save_b STREQUAL _save_h)
  fail("the final saves differ")
endif()

# The host's final save in a fresh single-player run.
execute_process(COMMAND ${SIMULATE} --data "${WORK}/h" --scenario "scenarios\\save games\\years"
                        --days 0 --quiet --shared-digest
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _loaded ERROR_VARIABLE _errors TIMEOUT 60)
if(NOT _rc EQUAL 0)
  fail("the host's save did not load: ${_rc}")
endif()
string(REGEX REPLACE "\n.*" "" _first_loaded "${_loaded}")
list(GET _dh -1 _last_host)
if(NOT _first_loaded STREQUAL _last_host)
  fail("the host's save loaded gives\n${_first_loaded}\nnot\n${_last_host}")
endif()

# A is killed half-way: the host and B log the departure and stay alike to the end.
net_run(NAME killed DAYS 720 SEED 5 HOST --sections --day-ms 10
        A --orders "${WORK}/orders_a.txt" --kill-at 360 B --orders "${WORK}/orders_b.txt" --sections)
set(_errors "${killed_errors}")
list(GET killed_codes 0 _host_code)
list(GET killed_codes 2 _b_code)
list(GET killed_codes 1 _a_code)
if(NOT _host_code EQUAL 0 OR NOT _b_code EQUAL 0 OR _a_code EQUAL 0)
  fail("the machines exited ${killed_codes}")
endif()
if(NOT killed_h MATCHES "chat <A of [^\n]* has left the game>" OR
   NOT killed_b MATCHES "chat <A of [^\n]* has left the game>")
  fail("the departure was not told:\nhost:\n${killed_h}\nB:\n${killed_b}")
endif()
net_digests(_dh "${killed_h}")
net_digests(_db "${killed_b}")
list(LENGTH _dh _months)
if(_months LESS 24)
  fail("the host printed ${_months} digests with A killed")
endif()
if(NOT _db STREQUAL _dh)
  net_difference(_where "${killed_h}" "${killed_b}")
  fail("the host and B differ after A was killed, ${_where}")
endif()
message(STATUS "${_months} months alike on three machines; alike on two after a loss")
