# vrqwuerf_build_date(OUT_DATE OUT_SOURCE): the build date "Mmm DD YYYY" in
# UTC, the same for every build of one commit: SOURCE_DATE_EPOCH when it is
# set, else the date of the commit checked out (a new commit re-runs the
# configuration, so the date follows it), else today's with a warning.
# OUT_SOURCE names where the date came from.
function(vrqwuerf_build_date out_date out_source)
  set(_epoch "")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(_epoch "$ENV{SOURCE_DATE_EPOCH}")
    set(_source "SOURCE_DATE_EPOCH")
  else()
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE _epoch RESULT_VARIABLE _rc
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE _git_dir RESULT_VARIABLE _rc_dir
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT _rc EQUAL 0)
        set(_epoch "")
      elseif(_rc_dir EQUAL 0 AND EXISTS "${_git_dir}/logs/HEAD")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_git_dir}/logs/HEAD")
      endif()
    endif()
    set(_source "the last commit")
  endif()
  if(NOT _epoch MATCHES "^[0-9]+$")
    message(WARNING "vrqwuerf: neither SOURCE_DATE_EPOCH nor a git commit date is available; "
                    "the module's build date is today's and the build is not reproducible")
    string(TIMESTAMP _ymd "%Y %m %d" UTC)
    set(_source "the configuration")
  else()
    # string(TIMESTAMP) formats SOURCE_DATE_EPOCH when it is set.
    set(_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
    set(_had_epoch FALSE)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
      set(_had_epoch TRUE)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${_epoch}")
    string(TIMESTAMP _ymd "%Y %m %d" UTC)
    if(_had_epoch)
      set(ENV{SOURCE_DATE_EPOCH} "${_saved_epoch}")
    else()
      unset(ENV{SOURCE_DATE_EPOCH})
    endif()
  endif()
  string(REPLACE " " ";" _ymd "${_ymd}")
  list(GET _ymd 0 _year)
  list(GET _ymd 1 _month)
  list(GET _ymd 2 _day)
  set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR _month_index "${_month} - 1")   # "%m" is 01..12; math reads it as decimal
  list(GET _months ${_month_index} _month_name)
  set(${out_date} "${_month_name} ${_day} ${_year}" PARENT_SCOPE)
  set(${out_source} "${_source}" PARENT_SCOPE)
endfunction()
