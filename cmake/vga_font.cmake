# The VGA 8 x 16 font table (target nuvo_vga_font), generated at build time
# from a PC console font: by default the IBM VGA font of Debian's
# console-data package. Without Python or the font the target is not made.
set(NUVO_VGA_FONT /usr/share/consolefonts/default8x16.psf.gz CACHE FILEPATH "PSF font the VGA font table is made from")
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND AND EXISTS ${NUVO_VGA_FONT})
  set(nuvo_vga_font_source ${CMAKE_BINARY_DIR}/vga_font.cpp)
  add_custom_command(OUTPUT ${nuvo_vga_font_source}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/vga_font.py ${NUVO_VGA_FONT} ${nuvo_vga_font_source}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/vga_font.py ${NUVO_VGA_FONT}
    COMMENT "VGA font table from ${NUVO_VGA_FONT}")
  add_library(nuvo_vga_font STATIC ${nuvo_vga_font_source})
  target_include_directories(nuvo_vga_font PUBLIC ${CMAKE_SOURCE_DIR}/src)
else()
  message(STATUS "python3 or ${NUVO_VGA_FONT} not found: no VGA font table")
endif()
