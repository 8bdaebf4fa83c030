# cmake -DRC=... -DSCRIPT=... -DLINE=... -DOUT=... -P ExpectRejection.cmake
# Passes when the resource compiler refuses SCRIPT with an error naming line LINE and leaves
# no output behind.
file(WRITE ${OUT} "stale")
execute_process(COMMAND ${RC} ${SCRIPT} ${OUT} RESULT_VARIABLE result ERROR_VARIABLE message)
if(result EQUAL 0)
  message(FATAL_ERROR "accepted a malformed script: ${SCRIPT}")
endif()
if(NOT message MATCHES ":${LINE}: error: ")
  message(FATAL_ERROR "error does not name line ${LINE}: ${message}")
endif()
if(EXISTS ${OUT})
  message(FATAL_ERROR "left an output behind after failing")
endif()
message(STATUS "rejected as expected: ${message}")
