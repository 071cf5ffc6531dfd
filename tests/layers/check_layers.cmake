# Fails when a file under ${ROOT}/src includes a header of a layer above its
# own or of a layer beside it:
#   console  <  screens  <  desktop, apps, dialogs (which never include one another)
#   terminal, headless, vga: the console only (and the VGA font table), never
#     a screen folder and never one another; web: the console and vga
#   src/main.cpp (the files right in src/) on top: anything.
# The terminal back end is three rooms, each a layer of its own: the input
# and the output never include the session nor each other, but for the one
# shared header the output needs, the terminal's capabilities
# (session/terminfo.h); the session includes both. A file right in
# src/terminal, outside the rooms, has no layer.
# Run: cmake -DROOT=<source tree> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check_layers.cmake")
endif()

# What a file of each folder may include: whole folders, or single headers.
set(may_console console)
set(may_screens console screens)
set(may_desktop console screens desktop)
set(may_apps console screens apps)
set(may_dialogs console screens dialogs)
set(may_terminal/input console terminal/input)
set(may_terminal/output console terminal/output terminal/session/terminfo.h vga/vga_font.h)
set(may_terminal/session console terminal vga/vga_font.h)
set(may_headless console headless vga/vga_font.h)
set(may_vga console vga)
set(may_web console web vga)

file(GLOB_RECURSE sources RELATIVE ${ROOT}/src ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
list(SORT sources)
set(faults 0)
foreach(source ${sources})
  if(NOT source MATCHES "/")
    continue()  # the program's own files sit on top
  endif()
  string(REGEX REPLACE "/.*" "" folder "${source}")
  # A room of a folder (terminal/input) is a layer of its own where it has one.
  string(REGEX REPLACE "^([^/]+/[^/]+)/.*" "\\1" room "${source}")
  if(DEFINED may_${room})
    set(folder ${room})
  endif()
  if(NOT DEFINED may_${folder})
    message("src/${source}: the folder ${folder} has no layer in tests/layers/check_layers.cmake")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS ${ROOT}/src/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "/")
      continue()  # a header beside the file, in its own folder
    endif()
    string(REGEX REPLACE "/.*" "" header_folder "${header}")
    string(REGEX REPLACE "^([^/]+/[^/]+)/.*" "\\1" header_room "${header}")
    if(NOT header_folder IN_LIST may_${folder} AND NOT header_room IN_LIST may_${folder}
       AND NOT header IN_LIST may_${folder})
      string(REPLACE ";" ", " may "${may_${folder}}")
      message("src/${source} includes ${header}: ${folder} may include only ${may}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) run up or across the layers")
endif()
list(LENGTH sources count)
message("${count} files under src/: every include keeps to its layer")
