# Script mode: checks the module DLL's tables and sections with the cross
# objdump.
#   - exactly one export, mcn_main;
#   - imports from KERNEL32 at most (the DLL links no C runtime);
#   - no .CRT, .tls, .ctors or .dtors section and an empty TLS directory:
#     nothing of a runtime start-up, no thread-storage callbacks;
#   - the entry point's code is `mov $1, %eax; ret`: at load nothing runs
#     but the module's own entry returning 1.
# Prints the size, sections, imports and entry point it found.
execute_process(COMMAND ${OBJDUMP} -p -h ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p -h ${DLL} failed")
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
  if(NOT dll STREQUAL "kernel32.dll")
    message(FATAL_ERROR "the DLL imports ${dll}; it may import from KERNEL32 alone")
  endif()
endforeach()
if(imports STREQUAL "")
  set(imports "none")
endif()
message(STATUS "imports: ${imports}")

# Section headers: "  0 .text         000057c8  <vma> ..."
string(REGEX MATCHALL "\n +[0-9]+ [.][^ \n]+ +[0-9a-f]+" headers "${dump}")
set(sections "")
foreach(h ${headers})
  string(REGEX REPLACE "\n +[0-9]+ ([^ ]+) +([0-9a-f]+)" "\\1" name "${h}")
  string(REGEX REPLACE "\n +[0-9]+ ([^ ]+) +([0-9a-f]+)" "\\2" size "${h}")
  list(APPEND sections "${name}=0x${size}")
  if(name MATCHES "^[.](CRT|tls|ctors|dtors)")
    message(FATAL_ERROR "the DLL has a ${name} section: C runtime start-up or thread-storage code was linked in")
  endif()
endforeach()
if(sections STREQUAL "")
  message(FATAL_ERROR "no section headers read from ${DLL}")
endif()
message(STATUS "sections: ${sections}")

if(NOT dump MATCHES "Entry 9 0+ 0+ Thread Storage Directory")
  message(FATAL_ERROR "the DLL has a TLS directory")
endif()

# The entry point: AddressOfEntryPoint is relative to ImageBase.
if(NOT dump MATCHES "AddressOfEntryPoint[ \t]+([0-9a-fA-F]+)")
  message(FATAL_ERROR "no AddressOfEntryPoint in ${DLL}")
endif()
set(entry_rva "${CMAKE_MATCH_1}")
if(NOT dump MATCHES "ImageBase[ \t]+([0-9a-fA-F]+)")
  message(FATAL_ERROR "no ImageBase in ${DLL}")
endif()
set(image_base "${CMAKE_MATCH_1}")
math(EXPR start "0x${image_base} + 0x${entry_rva}" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR stop "${start} + 6" OUTPUT_FORMAT HEXADECIMAL)
execute_process(COMMAND ${OBJDUMP} -d --start-address=${start} --stop-address=${stop} ${DLL}
                OUTPUT_VARIABLE code RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d at the entry point failed")
endif()
if(NOT code MATCHES "\tb8 01 00 00 00 +\tmov +[$]0x1,%eax\n[^\n]*\tc3 +\tret")
  message(FATAL_ERROR "the entry point (RVA 0x${entry_rva}) is not the module's own `return 1`:\n${code}")
endif()
file(SIZE ${DLL} size)
message(STATUS "entry point: RVA 0x${entry_rva}, mov $1, %eax; ret")
message(STATUS "size: ${size} bytes")
