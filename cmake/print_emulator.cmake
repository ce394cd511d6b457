# Script mode: prints, one argument a line, the CMAKE_CROSSCOMPILING_EMULATOR
# that the toolchain file TOOLCHAIN sets, so that scripts run the programs
# they build by hand exactly as ctest runs the cross build's tests.
#   cmake -DTOOLCHAIN=cmake/toolchains/aarch64-linux-gnu.cmake -P cmake/print_emulator.cmake
include(${TOOLCHAIN})
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "${TOOLCHAIN} sets no emulator (is it installed?)")
endif()
string(REPLACE ";" "\n" _lines "${CMAKE_CROSSCOMPILING_EMULATOR}")
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${_lines}")
