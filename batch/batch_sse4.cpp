/* The sse4 target of the array interface: batch_simd.h compiled for it. */
#include "batch/batch_simd.h"

VRQ_BATCH_TARGET(sse4_ops, "sse4")
