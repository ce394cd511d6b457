"""Functions of scipy.special over batches of arguments, for the accuracy
report.

Usage: python3 scipy_special.py FUNCTION IN OUT [FUNCTION IN OUT ...]
Each IN holds little-endian binary64 arguments; OUT receives
scipy.special.FUNCTION of each (erf, erfc, ndtr, log_ndtr, ndtri,
ndtri_exp, erfinv, erfcinv), in the same order and format.  Prints the
SciPy version.
"""
import sys

import numpy as np
import scipy
import scipy.special

ALLOWED = ("erf", "erfc", "ndtr", "log_ndtr", "ndtri", "ndtri_exp", "erfinv", "erfcinv")

args = sys.argv[1:]
if len(args) % 3 != 0:
    sys.exit(__doc__)
for i in range(0, len(args), 3):
    name, src, dst = args[i:i + 3]
    if name not in ALLOWED:
        sys.exit(f"scipy_special.py: {name} is not one of {', '.join(ALLOWED)}")
    x = np.fromfile(src, dtype="<f8")
    getattr(scipy.special, name)(x).astype("<f8").tofile(dst)
print(scipy.__version__)
