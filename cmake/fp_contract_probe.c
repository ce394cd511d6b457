/* Exits 1 when the compiler fused a*b+c (see FloatingPoint.cmake). */
#include <stdio.h>
#ifdef __FAST_MATH__
#error "fast math is on"
#endif
int main(void)
{
    volatile double a = 1.0 + 0x1p-30, b = 1.0 - 0x1p-30, c = -1.0;
    double r = a * b + c;
    if (r != 0.0) {
        printf("a*b+c gave %a", r);
        return 1;
    }
    return 0;
}
