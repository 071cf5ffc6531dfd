#include "desktop/desktop.h"
#include "terminal/terminal_backend.h"
#include "web/web_backend.h"
