#include "console/key.h"
#include "screens/draw.h"
#include <vector>
