#include "terminal/input/key_decoder.h"
#include "terminal/output/frame_writer.h"
#include "terminal/session/terminfo.h"
#include "vga/vga_font.h"
