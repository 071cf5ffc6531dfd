# The layer check run on a small tree with one fault of each kind: it must
# fail and name exactly these includes, and pass over the allowed ones.
cmake_minimum_required(VERSION 3.25)
set(expected
  "src/console/model.h includes screens/draw.h: console may include only console"
  "src/desktop/menus.h includes apps/apps.h: desktop may include only console, screens, desktop"
  "src/extra/extra.h: the folder extra has no layer in tests/layers/check_layers.cmake"
  "src/headless/clock.h includes terminal/output/palette.h: headless may include only console, headless, vga/vga_font.h"
  "src/screens/draw.h includes dialogs/dialogs.h: screens may include only console, screens"
  "src/terminal/input/key_decoder.h includes terminal/session/terminfo.h: terminal/input may include only console, terminal/input"
  "src/terminal/input/key_decoder.h includes terminal/session/signals.h: terminal/input may include only console, terminal/input"
  "src/terminal/input/key_decoder.h includes terminal/output/palette.h: terminal/input may include only console, terminal/input"
  "src/terminal/loose.h: the folder terminal has no layer in tests/layers/check_layers.cmake"
  "src/terminal/output/glyphs.h includes vga/vga_picture.h: terminal/output may include only console, terminal/output, terminal/session/terminfo.h, vga/vga_font.h"
  "src/terminal/output/glyphs.h includes web/key_translator.h: terminal/output may include only console, terminal/output, terminal/session/terminfo.h, vga/vga_font.h"
  "src/terminal/output/glyphs.h includes terminal/session/terminal_modes.h: terminal/output may include only console, terminal/output, terminal/session/terminfo.h, vga/vga_font.h"
  "src/terminal/output/glyphs.h includes terminal/input/key_strings.h: terminal/output may include only console, terminal/output, terminal/session/terminfo.h, vga/vga_font.h")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_LIST_DIR}/upward_tree -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake
                RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the layer check passed a tree with faults:\n${output}")
endif()
# Only the lines the check writes about files: CMake's own error lines name
# the script's path, which may hold "src/" wherever the tree stands.
string(REGEX MATCHALL "(^|\n)src/[^\n]*" found "${output}")
string(REGEX REPLACE "(^|;)\n" "\\1" found "${found}")
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n" found_lines "${found}")
  string(REPLACE ";" "\n" expected_lines "${expected}")
  message(FATAL_ERROR "the layer check named\n${found_lines}\nwhere it should name\n${expected_lines}")
endif()
list(LENGTH found count)
message("the layer check names each of the ${count} faults of the small tree and nothing else")
