import numpy as np

from ._mixture import ConvergenceWarning as ConvergenceWarning
from ._mixture import mixture_cdf as mixture_cdf
from ._mixture import mixture_quantile as mixture_quantile

erf: np.ufunc
erfc: np.ufunc
cdf: np.ufunc
quantile: np.ufunc
quantile_log: np.ufunc
pdf: np.ufunc
log_pdf: np.ufunc
log1p: np.ufunc
log_tails: np.ufunc
mills: np.ufunc
cdf_diff: np.ufunc
logsumexp: np.ufunc
ig_cdf: np.ufunc
