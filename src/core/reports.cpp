#include "core/reports.h"
