/* A plain C user of the installed kernel. */
#include <stdio.h>
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

int main(void)
{
    double lower, upper, density;
    if (nd_cdf(0.0) != 0.5 || vrq_exp(0.0) != 1.0 || vrq_log(1.0) != 0.0)
        return 1;
    if (nd_log_tails(-40.0, &lower, &upper, &density) != 0)
        return 1;
    printf("quantile(0.975) = %.15g\nlog Phi(-40) = %.17g\n", nd_quantile(0.975), lower);
    return 0;
}
