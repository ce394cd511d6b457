/* mix_sort: orders a mixture's components by ascending location, in place.
 *
 * Shell's sort with the gap sequence n/2, n/4, ..., 1 (halved with
 * truncation): for each gap, each element sinks along its chain while the
 * one a gap below it is not smaller.  Equal locations are exchanged, so the
 * order is not stable; a NaN location compares false and ends its chain.
 * Weight, location and scale move together, as bit patterns. */
#include "platform/fp_guard.h"
#include <vrqwuerf/kernel.h>

#include <stdint.h>
#include <string.h>

namespace {
void swap_bits(double *a, double *b)
{
    uint64_t ta;
    uint64_t tb;
    memcpy(&ta, a, sizeof ta);
    memcpy(&tb, b, sizeof tb);
    memcpy(a, &tb, sizeof tb);
    memcpy(b, &ta, sizeof ta);
}
}

extern "C" int mix_sort(NormalMixture *m)
{
    const int32_t n = m->count;
    double *mu = m->location;
    for (int32_t h = n / 2; h > 0; h /= 2) {
        for (int32_t i = 0; i + h < n; ++i) {
            for (int32_t j = i; j >= 0; j -= h) {
                if (!(mu[j] >= mu[j + h]))
                    break;
                swap_bits(&mu[j], &mu[j + h]);
                swap_bits(&m->scale[j], &m->scale[j + h]);
                swap_bits(&m->weight[j], &m->weight[j + h]);
            }
        }
    }
    return 0;
}
