# The shared test support that the benchmarks use as well (the tests'
# GoogleTest helpers are in tests/CMakeLists.txt):
#   vrq_support_headers  compare.h (bit-for-bit comparison) and random.h
#                        (reproducible pseudo-random numbers), header-only;
#   vrq_mpfr_oracle      the MPFR oracle (host builds only);
#   vrq_accuracy_core    the accuracy measurement shared by the report
#                        (bench/accuracy) and the regression test
#                        (tests/accuracy).
if(NOT TARGET vrq_support_headers)
  add_library(vrq_support_headers INTERFACE)
  target_include_directories(vrq_support_headers INTERFACE ${CMAKE_CURRENT_LIST_DIR}/..)
endif()

if(NOT CMAKE_CROSSCOMPILING AND NOT TARGET vrq_mpfr_oracle)
  find_path(VRQ_MPFR_INCLUDE_DIR mpfr.h REQUIRED)
  find_library(VRQ_MPFR_LIBRARY mpfr REQUIRED)
  find_library(VRQ_GMP_LIBRARY gmp REQUIRED)
  add_library(vrq_mpfr_oracle STATIC ${CMAKE_CURRENT_LIST_DIR}/mpfr_oracle.cpp)
  target_include_directories(vrq_mpfr_oracle PUBLIC ${VRQ_MPFR_INCLUDE_DIR})
  target_link_libraries(vrq_mpfr_oracle PUBLIC vrq_support_headers ${VRQ_MPFR_LIBRARY} ${VRQ_GMP_LIBRARY})

  add_library(vrq_accuracy_core STATIC ${CMAKE_CURRENT_LIST_DIR}/accuracy_core.cpp)
  target_link_libraries(vrq_accuracy_core PUBLIC vrq_mpfr_oracle vrqwuerf::kernel)
  # The routines' switch points (normal/*.h) place the probes.
  target_include_directories(vrq_accuracy_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)
endif()
