/* vrq_sqrt: the IEEE 754 square root, correctly rounded by definition.
 * The builtin compiles to the hardware instruction (sqrtsd on x86-64) since
 * the kernel is built with -fno-math-errno. */
#include "platform/fp_guard.h"
#include <vrqwuerf/platform.h>

extern "C" double vrq_sqrt(double x)
{
    return __builtin_sqrt(x);
}
