# vrqwuerf_pkg_config(NAME DESCRIPTION text LIBS flags...
#                     [REQUIRES modules...] [REQUIRES_PRIVATE modules...]
#                     [LIBS_PRIVATE flags...])
#
# Writes NAME.pc from cmake/pkg-config.pc.in and installs it into
# <libdir>/pkgconfig.  The file locates the prefix from its own directory
# (${pcfiledir}), so an installed tree works wherever it is moved or
# installed with `cmake --install --prefix`.
function(vrqwuerf_pkg_config name)
  cmake_parse_arguments(PC "" "DESCRIPTION" "LIBS;LIBS_PRIVATE;REQUIRES;REQUIRES_PRIVATE" ${ARGN})
  set(_pcdir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    set(VRQ_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
    set(VRQ_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
    set(VRQ_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
  else()
    # One ".." for each directory level of <libdir>/pkgconfig.
    string(REGEX REPLACE "[^/]+" ".." _up "${_pcdir}")
    set(VRQ_PC_PREFIX "\${pcfiledir}/${_up}")
    set(VRQ_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
    set(VRQ_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
  endif()
  set(VRQ_PC_NAME ${name})
  set(VRQ_PC_DESCRIPTION "${PC_DESCRIPTION}")
  list(JOIN PC_LIBS " " VRQ_PC_LIBS)
  list(JOIN PC_LIBS_PRIVATE " " VRQ_PC_LIBS_PRIVATE)
  list(JOIN PC_REQUIRES ", " VRQ_PC_REQUIRES)
  list(JOIN PC_REQUIRES_PRIVATE ", " VRQ_PC_REQUIRES_PRIVATE)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/pkg-config.pc.in
                 ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc DESTINATION ${_pcdir})
endfunction()
