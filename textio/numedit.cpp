#include "textio/numedit.h"
