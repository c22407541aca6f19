#include "textio/formatted.h"
