# Installs the build into a scratch prefix and checks that the program
# arrives without debug information, beside its manual page.
#   cmake -DBUILD=<build dir> -DPREFIX=<scratch dir> -P install_stripped.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
foreach(path bin/nuvo share/man/man6/nuvo.6)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
execute_process(COMMAND readelf -S "${PREFIX}/bin/nuvo" OUTPUT_VARIABLE sections RESULT_VARIABLE read)
if(NOT read EQUAL 0)
  message(FATAL_ERROR "readelf failed on the installed program")
endif()
if(sections MATCHES "\\.debug_|\\.symtab")
  message(FATAL_ERROR "the installed program is not stripped")
endif()
file(REMOVE_RECURSE "${PREFIX}")
