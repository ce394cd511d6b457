# Script mode: no object file of the module or of the kernel it links has a
# constructor, destructor or thread-storage section, so loading the library
# runs nothing of ours.  On Linux the loaded .so's .init_array then holds the
# toolchain's crt entry alone; in the DLL static constructors would never run.
#   OBJDUMP  objdump for the target's object format
#   FILES    object files and static libraries, separated by "|"
string(REPLACE "|" ";" files "${FILES}")
set(checked 0)
foreach(f ${files})
  execute_process(COMMAND ${OBJDUMP} -h ${f} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -h ${f} failed")
  endif()
  string(REGEX MATCHALL "\n +[0-9]+ [.][^ \n]+" headers "${dump}")
  foreach(h ${headers})
    string(REGEX REPLACE "\n +[0-9]+ " "" name "${h}")
    if(name MATCHES "^[.](init_array|fini_array|preinit_array|ctors|dtors|init|fini|CRT|tls|tbss|tdata)([.$]|$)")
      message(FATAL_ERROR "${f} has a ${name} section: code that would run when the library is loaded")
    endif()
  endforeach()
  math(EXPR checked "${checked} + 1")
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no object files given")
endif()
message(STATUS "no constructor, destructor or thread-storage section in ${checked} files")
