# Cross-compiling for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu.
# Programs built here (the configure-time probe, the tests, kernel_dump) run
# under qemu-user with the cross sysroot, on a Cortex-A72 model (Armv8.0-A
# with fused multiply-add, so contraction would show).  Debian's multiarch
# arm64 packages (/usr/lib/aarch64-linux-gnu) are found by the cross
# compiler itself.
#
# The C library at run time is the cross sysroot's, the one the programs
# were linked against and whose loader qemu starts: LD_LIBRARY_PATH puts it
# ahead of the loader's default /lib/aarch64-linux-gnu, where a multiarch
# libc6:arm64 of another release would otherwise be picked up and mismatch
# the loader (pthread_create then never returns).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(VRQ_AARCH64_SYSROOT /usr/aarch64-linux-gnu CACHE PATH "aarch64 C library and loader for qemu-user")
find_program(VRQ_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(VRQ_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VRQ_QEMU_AARCH64} -L ${VRQ_AARCH64_SYSROOT}
      -E LD_LIBRARY_PATH=${VRQ_AARCH64_SYSROOT}/lib -cpu cortex-a72)
endif()
