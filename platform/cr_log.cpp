/* cr_log: placeholder on the C library until the correctly rounded version lands. */
#include "platform/fp_guard.h"
#include <vrqwuerf/platform.h>
#include <math.h>
extern "C" double cr_log(double x) { return log(x); }
