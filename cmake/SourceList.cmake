# vrqwuerf_write_source_list(FILE TARGET...)
#
# Writes the C and C++ sources compiled into the given targets to FILE, one
# path a line relative to the source tree, following each
# $<TARGET_OBJECTS:...> entry into the object library it names.  The
# copied-source build in scripts/test and the include-order test read the
# kernel's files from here, so the build files stay the one list of them.
function(vrqwuerf_write_source_list file)
  set(_pending ${ARGN})
  set(_seen "")
  set(_lines "")
  while(_pending)
    list(POP_FRONT _pending _target)
    if(_target IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_target})
    get_target_property(_sources ${_target} SOURCES)
    get_target_property(_dir ${_target} SOURCE_DIR)
    foreach(_source IN LISTS _sources)
      if(_source MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
        list(APPEND _pending ${CMAKE_MATCH_1})
      elseif(_source MATCHES "\\.(c|cc|cpp|cxx)$")
        cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY ${_dir} NORMALIZE)
        cmake_path(RELATIVE_PATH _source BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
        string(APPEND _lines "${_source}\n")
      endif()
    endforeach()
  endwhile()
  file(CONFIGURE OUTPUT ${file} CONTENT "${_lines}" @ONLY)
endfunction()
