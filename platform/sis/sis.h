#pragma once
// The logic kit: set families, complement, minimiser, networks and the
// equation reader, factoring, node algebra, gate libraries.

#include "sis/lifecycle.h"
#include "sis/set_family.h"
#include "sis/sis_cube_list.h"
#include "sis/espresso.h"
#include "sis/network.h"
#include "sis/factor.h"
#include "sis/node_algebra.h"
#include "sis/pla.h"
#include "sis/library.h"
