#include "palette.h"
#include "vga/vga_font.h"
  #  include "vga/vga_picture.h"
#include "web/key_translator.h"
