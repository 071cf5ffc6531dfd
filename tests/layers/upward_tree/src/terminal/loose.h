#include "console/key.h"
