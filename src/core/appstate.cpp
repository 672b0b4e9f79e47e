#include "core/appstate.h"
