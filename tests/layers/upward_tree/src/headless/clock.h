#include "console/backend.h"
#include "terminal/output/palette.h"
#include "vga/vga_font.h"
