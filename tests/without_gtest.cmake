# Configures the project as on a machine without GoogleTest, with the default options: it must
# configure, say in one line that the tests are left out, and define no test.
file(REMOVE_RECURSE ${BINARY})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G "${GENERATOR}"
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
string(REGEX MATCHALL "[^\n]*building without the tests[^\n]*" said "${output}${errors}")
list(LENGTH said times)
if(NOT status STREQUAL "0" OR NOT times EQUAL 1)
  message(FATAL_ERROR "status '${status}', said ${times} times:\n${output}\n${errors}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BINARY} -N
                OUTPUT_VARIABLE tests RESULT_VARIABLE listed)
if(NOT tests MATCHES "Total Tests: 0")
  message(FATAL_ERROR "tests defined without GoogleTest:\n${tests}")
endif()
file(REMOVE_RECURSE ${BINARY})
message(STATUS "${said}")
