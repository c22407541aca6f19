#include "explore/probe.h"
