# cmake -DNM=... -DLIBRARY=... -P ExpectNoLibatomic.cmake
# Passes when LIBRARY calls nothing in libatomic: every atomic it uses is inline instructions.
execute_process(COMMAND ${NM} -u ${LIBRARY} RESULT_VARIABLE code OUTPUT_VARIABLE undefined
                ERROR_VARIABLE error)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${NM} -u ${LIBRARY} failed: ${error}")
endif()
string(REGEX MATCHALL "__atomic_[A-Za-z0-9_]*" calls "${undefined}")
if(calls)
  list(REMOVE_DUPLICATES calls)
  message(FATAL_ERROR "${LIBRARY} calls libatomic: ${calls}")
endif()
message(STATUS "${LIBRARY} calls nothing in libatomic")
