# Three machines on loopback, each in its own copy of the data folder. The host announces a
# saved game with a field battle and a siege running; A lacks it, B holds an older, different
# copy under the same name. Both fetch it before they load, all three play a game month alike
# from it, their saves agree, and B's old copy has been replaced whole.
# -DSIMULATE=<driver> -DWAR_SCENARIO=<war_scenario> -DWORK=<folder> [-DCOMPARE_SAVES=ON]
include(${CMAKE_CURRENT_LIST_DIR}/network_run.cmake)
net_prepare_folders()

function(fail what)
  message(FATAL_ERROR "${what}\nhost:\n${_host}\nA:\n${_a}\nB:\n${_b}\nerrors:\n${_errors}")
endfunction()

# The saved games: the war scenario played in a single-player run on the host's copy, saved
# early (B's old copy) and later, in the middle of the battle and the siege (the host's).
set(_saves "${WORK}/h/scenarios/save games")
execute_process(COMMAND ${WAR_SCENARIO} "scenarios\\save games\\transfer_war.kvg"
                WORKING_DIRECTORY "${WORK}/h" RESULT_VARIABLE _rc ERROR_VARIABLE _errors)
if(NOT _rc EQUAL 0)
  fail("no war scenario: ${_rc}")
endif()
execute_process(COMMAND ${SIMULATE} --data "${WORK}/h" --scenario "scenarios\\save games\\transfer_war"
                        --seed 3 --days 9 --quiet --save "scenarios\\save games\\made"
                        --save-at 2,8
                RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _errors TIMEOUT 60)
if(NOT _rc EQUAL 0)
  fail("the saved games were not made: ${_rc}")
endif()
file(READ "${_saves}/made_d8.kvg" _new)
if(NOT _new MATCHES "type  = land" OR NOT _new MATCHES "type  = (siege|assault|cover)" OR
   NOT _new MATCHES "fortress  = \\{")
  fail("the saved game holds no field battle and siege")
endif()
file(COPY_FILE "${_saves}/made_d8.kvg" "${_saves}/transfer.kvg")
file(COPY_FILE "${_saves}/made_d2.kvg" "${WORK}/b/scenarios/save games/transfer.kvg")
file(REMOVE "${_saves}/made_d2.kvg" "${_saves}/made_d8.kvg" "${_saves}/made.kvg")
file(SHA256 "${_saves}/transfer.kvg" _sent)
file(SHA256 "${WORK}/b/scenarios/save games/transfer.kvg" _old)
if(_old STREQUAL _sent OR EXISTS "${WORK}/a/scenarios/save games/transfer.kvg")
  fail("B's copy is the host's, or A has one")
endif()

# B plays VAL, a country in the saved battle; the host's BIR fights at sea.
net_run(NAME month DAYS 35 SEED 11 HOST --scenario "scenarios\\save games\\transfer" B --country VAL)
set(_host "${month_h}")
set(_a "${month_a}")
set(_b "${month_b}")
set(_errors "${month_errors}")
if(NOT month_codes STREQUAL "0;0;0")
  fail("the machines exited ${month_codes}")
endif()
foreach(_m _a _b)
  if(NOT ${_m} MATCHES "(^|\n)fetching scenarios\\\\save games\\\\transfer\n")
    fail("${_m} did not fetch the file")
  endif()
endforeach()
if(NOT _host MATCHES "\nsending [^\n]* to A\n" OR NOT _host MATCHES "\nsending [^\n]* to B\n")
  fail("the host did not send the file to both")
endif()
# Both copies are the host's file, byte for byte.
foreach(_m a b)
  file(SHA256 "${WORK}/${_m}/scenarios/save games/transfer.kvg" _got)
  if(NOT _got STREQUAL _sent)
    fail("${_m}'s copy is not the host's file")
  endif()
endforeach()
net_digests(_dh "${_host}")
net_digests(_da "${_a}")
net_digests(_db "${_b}")
list(LENGTH _dh _months)
if(_months LESS 2)
  fail("the host printed ${_months} digests")
endif()
if(NOT _da STREQUAL _dh OR NOT _db STREQUAL _dh)
  fail("the digests differ:\nhost ${_dh}\nA    ${_da}\nB    ${_db}")
endif()
foreach(_m h a b)
  if(NOT EXISTS "${WORK}/${_m}/scenarios/save games/month.kvg")
    fail("${_m} saved no game")
  endif()
endforeach()
if(COMPARE_SAVES)
  net_shared_save(_save_h "${WORK}/h/scenarios/save games/month.kvg")
  net_shared_save(_save_a "${WORK}/a/scenarios/save games/month.kvg")
  net_shared_save(_save_b "${WORK}/b/scenarios/save games/month.kvg")
  if(NOT _save_a STREQUAL _save_h OR NOT _save_b STREQUAL _save_h)
    fail("the saves after the month differ")
  endif()
endif()
message(STATUS "both clients fetched the saved game; ${_months} digests alike on three machines")
