/* The avx512 target of the array interface: batch_simd.h compiled for it. */
#include "batch/batch_simd.h"

VRQ_BATCH_TARGET(avx512_ops, "avx512")
