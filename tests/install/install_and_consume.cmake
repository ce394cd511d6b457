# Script mode: install BUILD_DIR into WORK_DIR/prefix, then configure, build
# and run the consumer project against it.  PROGRAMS lists the consumer's
# programs, separated by commas (default: consumer), and EXPECT the pattern
# each one's output must match, in the same order and separated the same way
# (default: the kernel consumer's line).
# With PKG_CONFIG_MODULE, the first program's C source PKG_CONFIG_SOURCE is
# also built with the flags `pkg-config --cflags --libs [--static] MODULE`
# gives (which must contain PKG_CONFIG_LIBS), and its output must match the
# first pattern.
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

if(NOT DEFINED PKG_CONFIG_MODULE)
  return()
endif()
# pkg-config sees only the installed tree: PKG_CONFIG_LIBDIR replaces the
# system's search path.
file(GLOB_RECURSE pc_files ${WORK_DIR}/prefix/*/${PKG_CONFIG_MODULE}.pc)
list(LENGTH pc_files pc_count)
if(NOT pc_count EQUAL 1)
  message(FATAL_ERROR "expected one installed ${PKG_CONFIG_MODULE}.pc, found: ${pc_files}")
endif()
get_filename_component(pc_dir ${pc_files} DIRECTORY)
set(ENV{PKG_CONFIG_LIBDIR} ${pc_dir})
# A program linked with the shared C library finds it in the prefix.
get_filename_component(lib_dir ${pc_dir} DIRECTORY)
set(ENV{LD_LIBRARY_PATH} ${lib_dir})
unset(ENV{PKG_CONFIG_PATH})
list(GET EXPECT 0 pattern)
if(NOT DEFINED PKG_CONFIG_KINDS)
  set(PKG_CONFIG_KINDS shared,static)
endif()
string(REPLACE "," ";" PKG_CONFIG_KINDS "${PKG_CONFIG_KINDS}")
foreach(kind ${PKG_CONFIG_KINDS})
  set(static_flag "")
  set(link_mode "")
  if(kind STREQUAL "static")
    # A fully static program: the flags must name everything it needs.
    set(static_flag --static)
    set(link_mode -static)
  endif()
  run(${PKG_CONFIG} --cflags --libs ${static_flag} ${PKG_CONFIG_MODULE})
  string(STRIP "${last_output}" flags)
  message(STATUS "pkg-config ${static_flag} ${PKG_CONFIG_MODULE}: ${flags}")
  string(FIND " ${flags} " " ${PKG_CONFIG_LIBS} " at)
  if(at EQUAL -1)
    message(FATAL_ERROR "pkg-config gave '${flags}', without '${PKG_CONFIG_LIBS}'")
  endif()
  separate_arguments(flag_list UNIX_COMMAND "${flags}")
  set(program ${WORK_DIR}/pkg-config-${kind})
  run(${C_COMPILER} -std=c11 ${CONSUMER_DIR}/${PKG_CONFIG_SOURCE} ${flag_list} ${link_mode} -o ${program})
  run(${program})
  message(STATUS "${program} said: ${last_output}")
  if(NOT last_output MATCHES "${pattern}")
    message(FATAL_ERROR "unexpected output of ${program}: ${last_output}")
  endif()
endforeach()
