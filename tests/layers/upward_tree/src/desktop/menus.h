#include "desktop/desktop.h"
#include "screens/screen_entry.h"
#include "apps/apps.h"
