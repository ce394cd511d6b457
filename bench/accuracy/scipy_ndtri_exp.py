"""SciPy's ndtri_exp over a batch of arguments, for the accuracy report.

Usage: python3 scipy_ndtri_exp.py IN OUT
IN holds little-endian binary64 values of log p; OUT receives
scipy.special.ndtri_exp of each, in the same order and format.  Prints the
SciPy version.
"""
import sys

import numpy as np
import scipy
import scipy.special

log_p = np.fromfile(sys.argv[1], dtype="<f8")
scipy.special.ndtri_exp(log_p).astype("<f8").tofile(sys.argv[2])
print(scipy.__version__)
