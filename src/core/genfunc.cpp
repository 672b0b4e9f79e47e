#include "core/genfunc.h"
