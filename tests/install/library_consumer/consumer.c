/* A plain C user of the installed C library: the kernel, the array
 * interface and the correctly rounded family from one library. */
#include <stdio.h>
#include <vrqwuerf/batch.h>
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>
#include <vrqwuerf/rounded.h>

int main(void)
{
    const double x[2] = {0.0, 1.0};
    double y[2];
    nd_cdf_batch(x, y, 2);
    if (y[0] != 0.5 || vrq_exp(0.0) != 1.0)
        return 1;
    printf("library quantile(0.975) = %.15g / cdf(1) = %.15g / pdf(0) = %a\n", nd_quantile(0.975), y[1],
           vrq_norm_pdf(0.0));
    return 0;
}
