# Script mode: installs BUILD_DIR into WORK_DIR/prefix and runs the installed
# tool, which must find the installed module on its own (../lib* from bin/).
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=VRQWUERF_MODULE
                        ${WORK_DIR}/prefix/bin/vrqwuerf quantile 0.975
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^1\\.95996398454005[0-9]* OK\n$")
  message(FATAL_ERROR "installed tool: status ${rc}, output '${out}', error '${err}'")
endif()
message(STATUS "installed tool said: ${out}")
