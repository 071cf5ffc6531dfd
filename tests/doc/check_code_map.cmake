# Fails unless doc/CODE-MAP.md names every file under ${ROOT}/src (all its
# folders) and ${ROOT}/web/page, and names no file that is not there; each
# fault is one line that says which name and what to do.
# A name is a file name in backticks. One with a slash is a path from the
# tree's top (`src/main.cpp`); one without is a file of the folder whose
# heading it stands under (a heading that holds the folder's path in
# backticks, as "## `src/console`").
# Run: cmake -DROOT=<source tree> -P check_code_map.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check_code_map.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
set(map doc/CODE-MAP.md)
if(NOT EXISTS ${ROOT}/${map})
  message(FATAL_ERROR "${map} is missing")
endif()

# The map's lines as a list: no semicolon or square bracket of its own may
# split or join them.
file(READ ${ROOT}/${map} text)
string(REPLACE ";" "," text "${text}")
string(REPLACE "[" "(" text "${text}")
string(REPLACE "]" ")" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(faults 0)
set(named)
set(folder)
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line MATCHES "^#+ ")
    set(folder)
    if(line MATCHES "`((src|web)(/[^`]*)?)`")
      string(REGEX REPLACE "/$" "" folder "${CMAKE_MATCH_1}")
    endif()
  endif()
  string(REGEX MATCHALL "`[A-Za-z0-9_./-]+\\.(h|cpp|js)`" names "${line}")
  foreach(name IN LISTS names)
    string(REPLACE "`" "" name "${name}")
    if(name MATCHES "/")
      set(path ${name})
    elseif(folder)
      set(path ${folder}/${name})
    else()
      message("${map} line ${number}: `${name}` stands under no folder's heading: write its path from the top")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    if(NOT EXISTS ${ROOT}/${path})
      message("${map} line ${number} names ${path}, which is gone: take it out, or name the file that took its place")
      math(EXPR faults "${faults} + 1")
    endif()
    list(APPEND named ${path})
  endforeach()
endforeach()

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/src/* ${ROOT}/web/page/*)
list(SORT files)
foreach(file IN LISTS files)
  if(NOT file IN_LIST named)
    message("${map} does not name ${file}: give it a line under the heading of its folder")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${map}: ${faults} names to mend (above)")
endif()
list(LENGTH files count)
message("${map} names each of the ${count} files of src/ and web/page/, and none that is gone")
