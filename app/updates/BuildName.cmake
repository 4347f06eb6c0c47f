# Writes OUTPUT, the header that names this build, from the name a release gives (BUILD), else
# from the commit the sources in SOURCE are at, else "local" when they are no git checkout. The
# header is rewritten only when the name changes, so an unchanged build compiles nothing again.
cmake_minimum_required(VERSION 3.25)
set(name "${BUILD}")
if(name STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE}" rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE name RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed EQUAL 0)
      set(name "")
    endif()
  endif()
endif()
if(name STREQUAL "")
  set(name "local")
endif()
file(CONFIGURE OUTPUT "${OUTPUT}"
     CONTENT "// Made at build time by BuildName.cmake.\n#pragma once\n\n#define CORVANE_BUILD \"@name@\"\n" @ONLY)
