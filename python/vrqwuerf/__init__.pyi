# Type stubs of vrqwuerf.  The correctly rounded ufuncs are declared
# whichever of them a build has (vrqwuerf.missing names those it lacks).
from typing import Dict

import numpy as np

from . import kernel as kernel
from ._mixture import ConvergenceWarning as ConvergenceWarning
from ._mixture import mixture_cdf as mixture_cdf
from ._mixture import mixture_quantile as mixture_quantile
from ._norm import norm as norm

__version__: str
array_target: str
missing: Dict[str, str]

erf: np.ufunc
erfc: np.ufunc
erfinv: np.ufunc
erfcinv: np.ufunc
ndtr: np.ufunc
log_ndtr: np.ufunc
ndtri: np.ufunc
ndtri_exp: np.ufunc
cdf_diff: np.ufunc
logsumexp: np.ufunc
ig_cdf: np.ufunc
