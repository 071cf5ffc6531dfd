#include "desktop/desktop.h"
#include "terminal/session/terminal_backend.h"
#include "web/web_backend.h"
