# cmake -DCXX=... -DGENERATOR=... -DENGINE=... -DSOURCE=... -DBINARY=... -P BuildOutside.cmake
# Configures and builds the project in SOURCE (it takes the engine folder ENGINE with
# add_subdirectory) in a fresh BINARY folder and runs its program. Passes when that works and
# every engine source was compiled with the engine's floating-point options after the
# project's own contrary ones.
file(REMOVE_RECURSE ${BINARY})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${CXX} -DVUNO_ENGINE_DIR=${ENGINE}
                        "-DCMAKE_CXX_FLAGS=-ffast-math -ffp-contract=fast"
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "configuring the outside project failed: ${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "building the outside project failed: ${out}")
endif()
execute_process(COMMAND ${BINARY}/takes_engine RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the outside project's program failed: ${code}")
endif()

# Each engine source's command: the engine's options after the project's fast ones.
file(READ ${BINARY}/compile_commands.json commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(engine_sources 0)
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  if(NOT file MATCHES "^${ENGINE}/")
    continue()
  endif()
  math(EXPR engine_sources "${engine_sources} + 1")
  string(JSON command GET "${commands}" ${i} command)
  foreach(pair "-ffast-math;-fno-fast-math" "-ffp-contract=fast;-ffp-contract=off")
    list(GET pair 0 theirs)
    list(GET pair 1 ours)
    string(FIND "${command}" " ${theirs}" theirs_at REVERSE)
    string(FIND "${command}" " ${ours}" ours_at REVERSE)
    if(ours_at LESS_EQUAL theirs_at)
      message(FATAL_ERROR "${file} was not compiled with ${ours} after ${theirs}: ${command}")
    endif()
  endforeach()
endforeach()
if(engine_sources EQUAL 0)
  message(FATAL_ERROR "no engine source in ${BINARY}/compile_commands.json")
endif()
message(STATUS "built ${engine_sources} engine sources with the engine's options")
