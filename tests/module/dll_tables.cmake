# Script mode: checks the export and import tables of the module DLL.
# Exactly one export, mcn_main; imports from KERNEL32 and the C runtime only
# (no DLL of the compiler's: libgcc, libstdc++, winpthread are static).
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

# Exports: the lines after "[Ordinal/Name Pointer] Table" look like
#   "\t[   0] mcn_main"
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no export name table in ${DLL}")
endif()
string(SUBSTRING "${dump}" ${at} -1 tail)
string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]+" entries "${tail}")
set(exports "")
foreach(e ${entries})
  string(REGEX REPLACE "\n\t\\[ *[0-9]+\\] " "" name "${e}")
  list(APPEND exports "${name}")
endforeach()
message(STATUS "exports: ${exports}")
if(NOT exports STREQUAL "mcn_main")
  message(FATAL_ERROR "the DLL must export exactly mcn_main, it exports: ${exports}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dump}")
set(imports "")
foreach(n ${names})
  string(REPLACE "DLL Name: " "" dll "${n}")
  string(TOLOWER "${dll}" dll)
  list(APPEND imports "${dll}")
  if(NOT dll MATCHES "^(kernel32\\.dll|msvcrt\\.dll|ucrtbase\\.dll|api-ms-win-crt-[a-z0-9-]+\\.dll)$")
    message(FATAL_ERROR "the DLL imports ${dll}; only KERNEL32 and the C runtime are allowed")
  endif()
endforeach()
message(STATUS "imports: ${imports}")
