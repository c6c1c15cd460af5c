# Writes ZIEL with the version the programs report: `git describe` of the
# sources where they are a clone, else the project's version. Rewritten
# only when it changes, so that a build without a new commit compiles nothing.
execute_process(COMMAND git describe --tags --always --dirty
                WORKING_DIRECTORY "${QUELLE}"
                OUTPUT_VARIABLE beschreibung OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR beschreibung STREQUAL "")
  set(beschreibung "${VORGABE}")
else()
  set(beschreibung "${VORGABE}-${beschreibung}")
endif()
set(inhalt "#pragma once\n#define TOLLWUT_VERSION \"${beschreibung}\"\n")
if(EXISTS "${ZIEL}")
  file(READ "${ZIEL}" alt)
endif()
if(NOT "${alt}" STREQUAL "${inhalt}")
  file(WRITE "${ZIEL}" "${inhalt}")
endif()
