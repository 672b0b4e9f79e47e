#include "core/tabulate.h"
