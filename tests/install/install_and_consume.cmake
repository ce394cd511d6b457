# Script mode: install BUILD_DIR into WORK_DIR/prefix, then configure, build
# and run the consumer project against it.  PROGRAMS lists the consumer's
# programs, separated by commas (default: consumer), and EXPECT the pattern
# each one's output must match, in the same order and separated the same way
# (default: the kernel consumer's line).
file(REMOVE_RECURSE ${WORK_DIR})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

if(NOT DEFINED PROGRAMS)
  set(PROGRAMS consumer)
  set(EXPECT "quantile\\(0.975\\) = 1.95996398454005")
endif()
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
string(REPLACE "," ";" EXPECT "${EXPECT}")
set(compilers -DCMAKE_C_COMPILER=${C_COMPILER})
if(DEFINED CXX_COMPILER)
  list(APPEND compilers -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    ${compilers} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
foreach(program pattern IN ZIP_LISTS PROGRAMS EXPECT)
  run(${WORK_DIR}/build/${program})
  message(STATUS "${program} said: ${last_output}")
  if(NOT last_output MATCHES "${pattern}")
    message(FATAL_ERROR "unexpected output of ${program}: ${last_output}")
  endif()
endforeach()
