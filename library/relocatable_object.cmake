# Script mode: links the static libraries INPUTS (a ;-list) whole into one
# relocatable object OUTPUT with the C++ compiler's driver (-r), then makes
# every defined symbol local except the public names (nd_*, ig_*, mix_*,
# vrq_*) with OBJCOPY.  The static C library is that one object, so a
# program that links it sees the public names alone, as with the shared
# library's version script.
set(joined ${OUTPUT}.joined.o)
execute_process(
  COMMAND ${CXX} -r -nostdlib -o ${joined} -Wl,--whole-archive ${INPUTS} -Wl,--no-whole-archive
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "relocatable link failed (${rc}): ${err}")
endif()
execute_process(
  COMMAND ${OBJCOPY} --wildcard
          --keep-global-symbol=nd_* --keep-global-symbol=ig_*
          --keep-global-symbol=mix_* --keep-global-symbol=vrq_*
          ${joined} ${OUTPUT}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objcopy failed (${rc}): ${err}")
endif()
file(REMOVE ${joined})
