#include "core/journalsave.h"
