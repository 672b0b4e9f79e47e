#include "dtf/dtf03.h"
