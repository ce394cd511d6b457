from typing import Dict

import numpy as np

kernel: Dict[str, np.ufunc]
rounded: Dict[str, np.ufunc]
rounded_missing: Dict[str, str]
norm: Dict[str, np.ufunc]
norm_missing: Dict[str, str]
array_target: str
MIX_ERR_EMPTY: int
MIX_ERR_PROBABILITY: int
MIX_LEFT_TAIL: int
MIX_INTERIOR: int
MIX_RIGHT_TAIL: int
MIX_WEIGHT_SUM_MAX: float
MIX_WEIGHT_SUM_MIN: float
MIX_LOG_ZERO: float
MIX_SCALE_FLOOR: float

def _mixture(weights: np.ndarray, locations: np.ndarray, scales: np.ndarray,
             values: np.ndarray, out0: np.ndarray, out1: np.ndarray, out2: np.ndarray,
             quantile: bool) -> int: ...
