/* cr_exp: placeholder on the C library until the correctly rounded version lands. */
#include "platform/fp_guard.h"
#include <vrqwuerf/platform.h>
#include <math.h>
extern "C" double cr_exp(double x) { return exp(x); }
