#include "core/approx.h"
