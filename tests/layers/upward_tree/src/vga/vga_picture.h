#include "console/screen_state.h"
