#include "vga/vga_picture.h"
#include "console/backend.h"
