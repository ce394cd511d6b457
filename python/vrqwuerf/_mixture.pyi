from typing import Tuple, Union, overload

import numpy as np
from numpy.typing import ArrayLike, NDArray

_Result = Union[NDArray[np.float64], np.float64]

class ConvergenceWarning(UserWarning): ...

def mixture_cdf(weights: ArrayLike, locations: ArrayLike, scales: ArrayLike,
                x: ArrayLike) -> Tuple[_Result, _Result, _Result]: ...
@overload
def mixture_quantile(weights: ArrayLike, locations: ArrayLike, scales: ArrayLike,
                     p: ArrayLike) -> _Result: ...
@overload
def mixture_quantile(weights: ArrayLike, locations: ArrayLike, scales: ArrayLike,
                     p: ArrayLike, return_state: bool = ...) -> Union[
                         _Result, Tuple[_Result, NDArray[np.int32], NDArray[np.int32]]]: ...
