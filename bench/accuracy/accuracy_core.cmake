# The MPFR references and the measurement, shared by the accuracy report
# (bench/accuracy) and the accuracy regression test (tests/accuracy).
if(NOT TARGET vrq_accuracy_core)
  add_library(vrq_accuracy_core STATIC
    ${CMAKE_CURRENT_LIST_DIR}/mp_reference.cpp
    ${CMAKE_CURRENT_LIST_DIR}/accuracy_core.cpp)
  target_include_directories(vrq_accuracy_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(vrq_accuracy_core PUBLIC vrqwuerf::kernel mpfr gmp)
endif()
