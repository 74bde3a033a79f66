# Shared by the network tests: three bin/simulate processes on loopback, a host and two
# clients, each in its own copy of the data folder, run side by side and bounded in time.
# -DSIMULATE=<driver> -DWORK=<a folder of the test's own>; run from the data folder.

# Copies of what the driver reads (not the pictures, sounds and music) into WORK/h, WORK/a
# and WORK/b; the saved games of earlier runs go.
function(net_prepare_folders)
  foreach(_m h a b)
    set(_dir "${WORK}/${_m}")
    if(NOT EXISTS "${_dir}/map")
      file(MAKE_DIRECTORY "${_dir}/scenarios/save games")
      foreach(_folder ai config db map)
        file(COPY "${_folder}" DESTINATION "${_dir}")
      endforeach()
      file(GLOB _scenarios "scenarios/*.kvg")
      file(COPY ${_scenarios} DESTINATION "${_dir}/scenarios")
    endif()
    file(GLOB _old "${_dir}/scenarios/save games/*")
    if(_old)
      file(REMOVE ${_old})
    endif()
  endforeach()
endfunction()

# net_run(NAME <run> DAYS <n> [SEED <s>] [HOST <args>...] [A <args>...] [B <args>...])
# Runs the three at once (one pipeline, which starts them together; they write their lines
# into files, not into the pipe). Each prints into WORK/<run>_<m>.txt; the exit codes land in
# <run>_codes and the error output in <run>_errors in the caller's scope.
function(net_run)
  cmake_parse_arguments(R "" "NAME;DAYS;SEED" "HOST;A;B" ${ARGN})
  if(NOT R_SEED)
    set(R_SEED 7)
  endif()
  set(_port "${WORK}/${R_NAME}_port.txt")
  file(REMOVE "${_port}")
  set(_common --quiet --time-limit 90 --port-file "${_port}")
  set(_save "scenarios\\save games\\${R_NAME}")
  execute_process(
    COMMAND ${SIMULATE} --data "${WORK}/h" --host 0 --players 3 --scenario "scenarios\\nykoping"
            --seed ${R_SEED} --days ${R_DAYS} --country BIR --name Host --save "${_save}"
            --digests "${WORK}/${R_NAME}_h.txt" ${_common} ${R_HOST}
    COMMAND ${SIMULATE} --data "${WORK}/a" --join 127.0.0.1 --country ERI --name A
            --save "${_save}" --digests "${WORK}/${R_NAME}_a.txt" ${_common} ${R_A}
    COMMAND ${SIMULATE} --data "${WORK}/b" --join 127.0.0.1 --country VAL --name B
            --save "${_save}" --digests "${WORK}/${R_NAME}_b.txt" ${_common} ${R_B}
    RESULTS_VARIABLE _codes
    ERROR_VARIABLE _errors
    OUTPUT_QUIET
    TIMEOUT 150)
  set(${R_NAME}_codes "${_codes}" PARENT_SCOPE)
  set(${R_NAME}_errors "${_errors}" PARENT_SCOPE)
  foreach(_m h a b)
    set(_text "")
    if(EXISTS "${WORK}/${R_NAME}_${_m}.txt")
      file(READ "${WORK}/${R_NAME}_${_m}.txt" _text)
    endif()
    set(${R_NAME}_${_m} "${_text}" PARENT_SCOPE)
  endforeach()
endfunction()

# The line of the text that begins with the prefix ("" when there is none).
function(net_line out text prefix)
  string(REGEX MATCH "(^|\n)${prefix}[^\n]*" _line "${text}")
  string(STRIP "${_line}" _line)
  set(${out} "${_line}" PARENT_SCOPE)
endfunction()

# The digest lines of the text, one list entry each.
function(net_digests out text)
  string(REGEX MATCHALL "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [^\n]*hash=[0-9a-f]+" _d
         "${text}")
  set(${out} "${_d}" PARENT_SCOPE)
endfunction()

# The saved game's text without what only the host keeps: its generator, its id series and
# the events still to come (its services' timed steps, and a moving unit's days to its next
# province, which only the host's unit server counts), as the two-year run compares them.
function(net_shared_save out path)
  file(STRINGS "${path}" _lines)
  list(FILTER _lines EXCLUDE REGEX "^ *(randomstate|event|movetime) *=|^    id  = \\{ type = 47[0-9][0-9] ")
  set(${out} "${_lines}" PARENT_SCOPE)
endfunction()

function(net_expect condition)
  if(NOT ${condition})
    message(FATAL_ERROR "${ARGN}")
  endif()
endfunction()

# Where machine M first parts from the host, for a failure's message: the first digest line
# that differs and, from the "sections" lines (--sections), the sections that differ then.
function(net_difference out text_h text_m)
  net_digests(_dh "${text_h}")
  net_digests(_dm "${text_m}")
  list(LENGTH _dh _nh)
  list(LENGTH _dm _nm)
  set(_n ${_nh})
  if(_nm LESS _n)
    set(_n ${_nm})
  endif()
  set(_what "")
  if(_n GREATER 0)
    math(EXPR _last "${_n} - 1")
    foreach(_i RANGE 0 ${_last})
      list(GET _dh ${_i} _lh)
      list(GET _dm ${_i} _lm)
      if(NOT _lh STREQUAL _lm)
        string(SUBSTRING "${_lh}" 0 10 _date)
        string(REGEX MATCH "(^|\n)sections ${_date}[^\n]*" _sh "${text_h}")
        string(REGEX MATCH "(^|\n)sections ${_date}[^\n]*" _sm "${text_m}")
        string(REGEX MATCHALL "[a-z][0-9]+=[0-9a-f]+" _eh "${_sh}")
        string(REGEX MATCHALL "[a-z][0-9]+=[0-9a-f]+" _em "${_sm}")
        set(_parts "")
        foreach(_e ${_eh})
          list(FIND _em "${_e}" _found)
          if(_found EQUAL -1)
            string(REGEX REPLACE "=.*" "" _name "${_e}")
            list(APPEND _parts "${_name}")
          endif()
        endforeach()
        set(_what "first at ${_date}:\n${_lm}\nnot\n${_lh}\nsections that differ: ${_parts}")
        break()
      endif()
    endforeach()
  endif()
  if(_what STREQUAL "" AND NOT _nh EQUAL _nm)
    set(_what "${_nm} digests, not ${_nh}")
  endif()
  set(${out} "${_what}" PARENT_SCOPE)
endfunction()
