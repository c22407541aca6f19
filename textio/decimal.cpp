#include "textio/decimal.h"
