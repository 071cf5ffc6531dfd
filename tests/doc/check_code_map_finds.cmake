# The map's check run on a small tree (tests/doc/code_map_tree) whose map
# has a fault of each kind: it must fail and name exactly these.
cmake_minimum_required(VERSION 3.25)
set(expected
  "doc/CODE-MAP.md line 3: `loose.h` stands under no folder's heading: write its path from the top"
  "doc/CODE-MAP.md line 7 names src/a/gone.h, which is gone: take it out, or name the file that took its place"
  "doc/CODE-MAP.md line 11 names src/b/gone.js, which is gone: take it out, or name the file that took its place"
  "doc/CODE-MAP.md does not name src/a/two.h: give it a line under the heading of its folder"
  "doc/CODE-MAP.md does not name web/page/four.js: give it a line under the heading of its folder")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_LIST_DIR}/code_map_tree -P ${CMAKE_CURRENT_LIST_DIR}/check_code_map.cmake
                RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the map's check passed a map with faults:\n${output}")
endif()
string(REGEX MATCHALL "(^|\n)doc/CODE-MAP.md (line|does)[^\n]*" found "${output}")
string(REGEX REPLACE "(^|;)\n" "\\1" found "${found}")
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n" found_lines "${found}")
  string(REPLACE ";" "\n" expected_lines "${expected}")
  message(FATAL_ERROR "the map's check named\n${found_lines}\nwhere it should name\n${expected_lines}")
endif()
list(LENGTH found count)
message("the map's check names each of the ${count} faults of the small tree and nothing else")
