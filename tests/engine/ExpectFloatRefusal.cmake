# cmake -DCASE=... -DCXX=... -DINCLUDE=... -DSOURCES=a.cpp;b.cpp -DFLAGS=-f...;-m...
#       -DMESSAGE=... -P ExpectFloatRefusal.cmake
# Passes when every source compiles on its own and fails under FLAGS with its #error naming
# MESSAGE, while the compiler itself takes FLAGS (an empty source compiles with them).
function(compile source result output)
  execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only -I${INCLUDE} ${ARGN} ${source}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

# One empty source per case: the cases run at the same time.
get_filename_component(empty "float-refusal-${CASE}.cpp" ABSOLUTE)
file(WRITE ${empty} "int main() { return 0; }\n")
compile(${empty} code out ${FLAGS})
file(REMOVE ${empty})
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the compiler does not take ${FLAGS} at all: ${out}")
endif()

foreach(source IN LISTS SOURCES)
  compile(${source} code out)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${source} does not compile on its own: ${out}")
  endif()
  compile(${source} code out ${FLAGS})
  if(code EQUAL 0)
    message(FATAL_ERROR "${source} compiled with ${FLAGS}")
  endif()
  if(NOT out MATCHES "error: [^\n]*${MESSAGE}")
    message(FATAL_ERROR "${source} failed with ${FLAGS}, but not with its own error: ${out}")
  endif()
  message(STATUS "${source} refused as expected")
endforeach()
