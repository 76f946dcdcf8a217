# Runs one scenario: quorvel-pc with the fixed clock, a fresh drive C and the
# script; compares what it printed with the expected text and shows the
# difference when they part. It runs twice on fresh drives, and both runs
# must print the same.
#   -DPROGRAM=quorvel-pc  -DSCENARIO=<folder>/<name>  -DWORK=<scratch folder>

# A fresh drive C. Files laid on it get one fixed date, so that DIR shows
# the same whatever the checkout's file times are.
function(lay_drive folder)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  if(IS_DIRECTORY ${SCENARIO}.c)
    file(COPY ${SCENARIO}.c/ DESTINATION ${folder})
    file(GLOB_RECURSE laid LIST_DIRECTORIES true ${folder}/*)
    if(laid)
      execute_process(COMMAND touch -h -d "2025-12-31 12:00:00" ${laid})
    endif()
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
lay_drive(${WORK}/C)
lay_drive(${WORK}/C2)

set(extra_options)
if(EXISTS ${SCENARIO}.options)
  file(STRINGS ${SCENARIO}.options option_lines)
  foreach(line IN LISTS option_lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    separate_arguments(words UNIX_COMMAND "${line}")
    list(APPEND extra_options ${words})
  endforeach()
endif()

set(expected_exit 0)
if(EXISTS ${SCENARIO}.exitcode)
  file(STRINGS ${SCENARIO}.exitcode expected_exit LIMIT_COUNT 1)
  string(STRIP "${expected_exit}" expected_exit)
endif()

execute_process(
  COMMAND ${PROGRAM} --clock "2026-01-05 09:00:00" --drive C=${WORK}/C ${extra_options}
          --script ${SCENARIO}.script
  OUTPUT_VARIABLE actual
  ERROR_VARIABLE errors
  RESULT_VARIABLE exit_code
  TIMEOUT 280)

execute_process(
  COMMAND ${PROGRAM} --clock "2026-01-05 09:00:00" --drive C=${WORK}/C2 ${extra_options}
          --script ${SCENARIO}.script
  OUTPUT_VARIABLE second_actual
  ERROR_QUIET
  RESULT_VARIABLE second_exit_code
  TIMEOUT 280)

file(WRITE ${WORK}/actual.txt "${actual}")
file(WRITE ${WORK}/second_actual.txt "${second_actual}")
file(READ ${SCENARIO}.expected expected)

set(failed FALSE)
if(NOT exit_code STREQUAL expected_exit)
  message("quorvel-pc ended with ${exit_code}, expected ${expected_exit}")
  set(failed TRUE)
endif()
if(NOT actual STREQUAL expected)
  message("The output differs from ${SCENARIO}.expected (- expected, + actual):")
  find_program(DIFF diff)
  if(DIFF)
    execute_process(COMMAND ${DIFF} -u ${SCENARIO}.expected ${WORK}/actual.txt
                    OUTPUT_VARIABLE difference)
    message("${difference}")
  else()
    message("--- expected\n${expected}\n--- actual\n${actual}")
  endif()
  set(failed TRUE)
endif()
if(NOT second_actual STREQUAL actual OR NOT second_exit_code STREQUAL exit_code)
  message("A second run printed something else (ended with ${second_exit_code}); "
          "compare ${WORK}/actual.txt with ${WORK}/second_actual.txt")
  set(failed TRUE)
endif()
if(EXISTS ${SCENARIO}.stderr)
  # What quorvel-pc tells on standard error, with the script's path as
  # SCRIPT.
  file(READ ${SCENARIO}.stderr expected_errors)
  string(REPLACE "${SCENARIO}.script" "SCRIPT" shown_errors "${errors}")
  if(NOT shown_errors STREQUAL expected_errors)
    message("Standard error differs from ${SCENARIO}.stderr:\n--- expected\n"
            "${expected_errors}--- actual\n${shown_errors}")
    set(failed TRUE)
  endif()
elseif(NOT errors STREQUAL "")
  message("Standard error:\n${errors}")
endif()
if(failed)
  message(FATAL_ERROR "scenario failed; its output is in ${WORK}/actual.txt")
endif()
