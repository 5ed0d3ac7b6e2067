#include "pair/a.h"
#include "pair/b.h"
