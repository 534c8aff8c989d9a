# Runs zib where no display can be reached: it must say so in one line on standard error and
# exit with a failure status, not crash or dump core.
foreach(display "" ":987")
  if(display STREQUAL "")
    set(environment --unset=DISPLAY)
  else()
    set(environment DISPLAY=${display})
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${environment} --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
            ${ZIB}
    RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_VARIABLE output TIMEOUT 20)
  string(STRIP "${errors}" errors)
  string(REGEX MATCHALL "\n" newlines "${errors}")
  if(NOT status STREQUAL "1" OR NOT errors MATCHES "^zib: (no display|cannot open display)" OR newlines)
    message(FATAL_ERROR "display '${display}': status '${status}', stderr '${errors}'")
  endif()
  message(STATUS "display '${display}': status ${status}: ${errors}")
endforeach()
