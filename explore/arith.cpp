#include "explore/arith.h"
