#include "calc/minicalc.h"
