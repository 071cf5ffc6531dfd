#include "console/text_console.h"
#include "dialogs/dialogs.h"
