# Script mode: a bare module name given to the Windows tool is the working
# folder's file, never one LoadLibrary would find by searching.  The tool is
# copied into APP with a decoy of the module's file name beside it (the
# program's folder is the first place LoadLibrary searches); it runs in
# WORK, first without the module there (it must fail to load it, not load
# the decoy), then with it (it must answer), the name given by --module and
# by VRQWUERF_MODULE.
#   -DTOOL= -DMODULE= -DDECOY= -DWORK_DIR= [-DRUNNER=wine]
get_filename_component(tool_name ${TOOL} NAME)
get_filename_component(module_name ${MODULE} NAME)
set(app ${WORK_DIR}/app)
set(work ${WORK_DIR}/work)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${app} ${work})
file(COPY_FILE ${TOOL} ${app}/${tool_name})
file(COPY_FILE ${DECOY} ${app}/${module_name})

set(failures "")
function(run_case label present)
  set(env_args)
  set(tool_args quantile)
  if(label STREQUAL "env")
    set(env_args VRQWUERF_MODULE=${module_name})
  else()
    list(APPEND tool_args --module ${module_name})
  endif()
  list(APPEND tool_args 0.975)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env_args} ${RUNNER} ${app}/${tool_name} ${tool_args}
                  WORKING_DIRECTORY ${work}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(err MATCHES "magic")
    set(bad "the decoy was loaded")
  elseif(present AND (NOT rc EQUAL 0 OR NOT out MATCHES "^1\\.95996398454005[0-9]* OK"))
    set(bad "the working folder's module did not answer")
  elseif(NOT present AND (NOT rc EQUAL 1 OR NOT err MATCHES "cannot load the module '${module_name}'"))
    set(bad "no clear failure without the module")
  endif()
  if(bad)
    set(failures "${failures}\n  ${label}, module present: ${present}: ${bad} (status ${rc}, output '${out}', error '${err}')"
        PARENT_SCOPE)
  else()
    message(STATUS "${label}, module present: ${present}: status ${rc}, ${out}${err}")
  endif()
endfunction()

run_case(option FALSE)
run_case(env FALSE)
file(COPY_FILE ${MODULE} ${work}/${module_name})
run_case(option TRUE)
run_case(env TRUE)
file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  message(FATAL_ERROR "bare module names:${failures}")
endif()
