# Floating-point discipline for every target of the project.
#
# Results are bit-exact only when every operation is rounded on its own and
# in source order: no fused multiply-add by contraction, no fast-math
# reassociation.  The flags below are added to every target, and a probe at
# configure time compiles a small program with them and fails the
# configuration if the compiler still fuses a*b+c.

# 64-bit targets only.  On 32-bit x86 the x87 unit evaluates double
# expressions in extended precision, and the exp/log slow paths need
# unsigned __int128, which no 32-bit target has.  platform/fp_guard.h
# refuses the same targets at compile time for builds without CMake.
if(CMAKE_SIZEOF_VOID_P EQUAL 4 OR CMAKE_SYSTEM_PROCESSOR MATCHES "^([iI][3-6]86|x86|X86)$")
  message(FATAL_ERROR "vrqwuerf: 32-bit targets are not supported (this one: ${CMAKE_SYSTEM_PROCESSOR}, "
                      "${CMAKE_SIZEOF_VOID_P}-byte pointers): x87 extended precision and the lack of "
                      "unsigned __int128 would change results; build for x86-64 or aarch64")
endif()

set(VRQWUERF_FP_FLAGS -ffp-contract=off -fno-fast-math)
add_compile_options(${VRQWUERF_FP_FLAGS} -Wall -Wextra)

# A flag in CMAKE_<LANG>_FLAGS that turns on fast math is refused outright.
foreach(lang C CXX)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" _bt)
  set(_all "${CMAKE_${lang}_FLAGS} ${CMAKE_${lang}_FLAGS_${_bt}}")
  # -f followed by fast-math, unsafe-math-optimizations or fp-contract=fast,
  # and -O followed by fast.
  if(_all MATCHES "-f(fast-math|unsafe-math-optimizations|fp-contract=fast)|-O(fast)")
    message(FATAL_ERROR "vrqwuerf: '${_all}' would change floating-point results; remove it")
  endif()
endforeach()

# Contraction probe: a*b+c with a = 1+2^-30, b = 1-2^-30, c = -1.  Rounded
# separately the product is 1 and the sum 0; fused, the sum is -2^-60.  The
# operands are volatile so the compiler cannot fold them, but it may still
# contract the expression, which is exactly what is being tested.
# A cross build runs the probe through CMAKE_CROSSCOMPILING_EMULATOR (qemu-user
# for aarch64, Wine for Windows); without one it is skipped with a warning.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(WARNING "vrqwuerf: cross build without CMAKE_CROSSCOMPILING_EMULATOR: "
                  "the floating-point contraction probe cannot run")
else()
  string(REPLACE ";" " " _probe_flags "${VRQWUERF_FP_FLAGS}")
  try_run(_fma_run _fma_compile
    ${CMAKE_CURRENT_BINARY_DIR}/fp_probe
    ${CMAKE_CURRENT_LIST_DIR}/fp_contract_probe.c
    CMAKE_FLAGS "-DCOMPILE_DEFINITIONS=${_probe_flags} ${CMAKE_C_FLAGS} ${CMAKE_C_FLAGS_${_bt}}"
    RUN_OUTPUT_VARIABLE _fma_out)
  if(NOT _fma_compile)
    message(FATAL_ERROR "vrqwuerf: the floating-point probe did not compile")
  endif()
  if(_fma_run STREQUAL "FAILED_TO_RUN")
    message(FATAL_ERROR "vrqwuerf: the floating-point probe did not run (${_fma_out})")
  endif()
  if(NOT _fma_run EQUAL 0)
    message(FATAL_ERROR "vrqwuerf: the compiler contracts a*b+c into a fused multiply-add "
                        "with these flags (${_fma_out}); results would not be bit-exact")
  endif()
  message(STATUS "vrqwuerf: floating-point contraction is off (probe run on ${CMAKE_SYSTEM_PROCESSOR})")
endif()

# Settings shared by the object libraries that make up the kernel: the public
# headers, and no C++ runtime (no exceptions, no RTTI), so that the static
# kernel links into a C program with the C compiler and -lm alone.
function(vrqwuerf_kernel_sources target)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics>
    -fno-math-errno)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
