#include "textio/report.h"
