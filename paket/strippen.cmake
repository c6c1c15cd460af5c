# Run by CPack on the files staged for the package: every ELF file loses its
# symbols and the sections a program does not need (the compilers' banners
# in .comment and .note), as Debian's own packaging tools do.
file(GLOB_RECURSE dateien LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(datei IN LISTS dateien)
  if(IS_SYMLINK "${datei}")
    continue()
  endif()
  file(READ "${datei}" kopf LIMIT 4 HEX)
  if(kopf STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_TOLLWUT_STRIP}" --strip-unneeded --remove-section=.comment
                            --remove-section=.note "${datei}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "strip failed on ${datei}")
    endif()
  endif()
endforeach()
