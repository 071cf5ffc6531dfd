#include "console/backend.h"
#include "terminal/palette.h"
#include "vga/vga_font.h"
