#include "pair/b.h"
#include "pair/a.h"
