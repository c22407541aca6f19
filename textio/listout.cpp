#include "textio/listout.h"
