/* A C11 user of the installed array interface. */
#include <stdio.h>
#include <vrqwuerf/batch.h>
#include <vrqwuerf/kernel.h>

int main(void)
{
    double p[5] = {0.025, 0.5, 0.975, 1e-300, 0.999};
    double z[5];
    nd_quantile_batch(p, z, 5);
    for (int i = 0; i < 5; ++i)
        if (z[i] != nd_quantile(p[i]))
            return 1;
    printf("batch quantile(0.975) = %.15g on %s\n", z[2], vrq_batch_target());
    return 0;
}
