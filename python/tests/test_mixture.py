"""The mixture's errors, warnings and shapes (its bits are in test_vectors)."""

import os
import signal
import threading
import warnings

import numpy as np
import pytest

import vrqwuerf

NAN = float("nan")


@pytest.mark.parametrize("weights,locations,scales,message", [
    ([], [], [], "no components"),
    ([0.5, 0.0, 0.5], [0, 1, 2], [1, 1, 1], r"component 1: weight 0\.0 is not in \(0, 1\]"),
    ([1.5], [0], [1], r"component 0: weight 1\.5 is not in \(0, 1\]"),
    ([0.5, NAN], [0, 1], [1, 1], r"component 1: weight nan"),
    ([0.25, 0.25, 0.5], [0, 1, 2], [1, 1, -2], r"component 2: scale -2\.0 is negative or NaN"),
    ([0.5, 0.5], [0, 1], [NAN, 1], r"component 0: scale nan"),
    ([0.75, 0.75, 0.5], [0, 1, 2], [1, 1, 1], r"sum to more than 1: 1\.5 after component 1"),
    ([0.5, 0.4], [0, 1], [1, 1], r"sum to 0\.9, less than 1"),
    ([0.5, 0.5], [0, 1], [1], r"differ in length \(2, 2, 1\)"),
    ([[0.5, 0.5]], [[0, 1]], [[1, 1]], "one-dimensional"),
])
def test_invalid_components_name_the_rule_and_component(weights, locations, scales, message):
    for call in (vrqwuerf.mixture_cdf, vrqwuerf.mixture_quantile):
        with pytest.raises(ValueError, match=message):
            call(weights, locations, scales, 0.5)


@pytest.mark.parametrize("weights,reached", [
    ([0.5, 0.6, 0.1], r"sum to more than 1: 1\.1 after component 1"),
    ([0.5, 0.4], r"sum to 0\.9, less than 1"),
    # Equal weights 1/57: the running sum of IEEE additions passes the bound
    # at the last one.
    ([1 / 57] * 57, r"sum to more than 1: 1\.0000000000000016 after component 56"),
])
def test_weight_sum_message_gives_the_sum_reached_and_says_to_normalise(weights, reached):
    n = len(weights)
    for call in (vrqwuerf.mixture_cdf, vrqwuerf.mixture_quantile):
        with pytest.raises(ValueError, match=reached + r".*normalise the weights"):
            call(weights, [0.0] * n, [1.0] * n, 0.5)


def test_validation_sees_the_callers_order_and_leaves_the_inputs_alone():
    w = np.array([0.5, 0.5])
    mu = np.array([3.0, -3.0])
    sigma = np.array([1.0, -1.0])
    with pytest.raises(ValueError, match="component 1: scale"):
        vrqwuerf.mixture_quantile(w, mu, sigma, 0.5)
    sigma[1] = 2.0
    vrqwuerf.mixture_quantile(w, mu, sigma, [0.1, 0.9])  # sorts its own copy
    assert mu.tolist() == [3.0, -3.0] and sigma.tolist() == [1.0, 2.0]


def test_non_converged_solves_give_nan_and_one_warning_with_the_count():
    # A NaN location makes every evaluation fail: the solve cannot converge.
    p = np.array([0.1, 0.5, 0.9, 2.0])
    with pytest.warns(vrqwuerf.ConvergenceWarning, match="3 of 4 mixture quantile solves") as rec:
        x, state, result = vrqwuerf.mixture_quantile([0.5, 0.5], [0.0, NAN], [1, 1], p,
                                                     return_state=True)
    assert len(rec) == 1
    assert not issubclass(vrqwuerf.ConvergenceWarning, RuntimeWarning)
    assert np.isnan(x).all()
    assert result.tolist() == [1, 1, 1, -2] and state[3] == 0


def test_probability_outside_the_open_interval_gives_nan_without_warning():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        x, state, result = vrqwuerf.mixture_quantile(
            [1.0], [0.0], [1.0], [0.0, 1.0, -0.5, NAN, 0.975], return_state=True)
    assert np.isnan(x[:4]).all() and (result[:4] == -2).all() and (state[:4] == 0).all()
    assert abs(x[4] - 1.959963984540054) < 1e-4 and result[4] == 0


def test_shapes_follow_the_values():
    w, mu, sigma = [0.3, 0.7], [-1.0, 2.0], [0.5, 1.5]
    x = np.linspace(-5, 5, 12).reshape(3, 4)
    parts = vrqwuerf.mixture_cdf(w, mu, sigma, x)
    assert all(a.shape == (3, 4) and a.dtype == np.float64 for a in parts)
    one = vrqwuerf.mixture_cdf(w, mu, sigma, 0.25)
    assert all(type(v) is np.float64 for v in one)
    assert one == tuple(a[1] for a in vrqwuerf.mixture_cdf(w, mu, sigma, [0.0, 0.25]))
    q = vrqwuerf.mixture_quantile(w, mu, sigma, np.exp(parts[0]))
    assert q.shape == (3, 4)
    x_s, state, result = vrqwuerf.mixture_quantile(w, mu, sigma, 0.5, return_state=True)
    assert type(x_s) is np.float64 and state.dtype == np.int32 and result == 0
    assert vrqwuerf.mixture_cdf(w, mu, sigma, np.array([])) [0].shape == (0,)


def _slow_mixture():
    """4096 components spread over (-50, 50): one quantile solve is a few
    dozen passes over them, so 3000 values take many seconds."""
    rng = np.random.default_rng(23)
    n = 4096
    return np.full(n, 1.0 / n), rng.uniform(-50.0, 50.0, n), np.ones(n)


def _interrupt_soon():
    """SIGINT to this process from another thread, 0.2 s from now."""
    timer = threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    return timer


@pytest.mark.skipif(not hasattr(signal, "SIGINT") or os.name != "posix",
                    reason="sends SIGINT to the process")
def test_ctrl_c_stops_a_call_over_many_values_between_values():
    w, mu, sigma = _slow_mixture()
    p = np.full(3000, 0.999)
    # Through the module's own entry with outputs of our own: the call ends
    # with KeyboardInterrupt while most values are still unanswered (state 0
    # is never written by a solve), rather than after answering them all.
    outputs = [np.full(p.shape, -1.0), np.zeros(p.shape, np.int32), np.zeros(p.shape, np.int32)]
    timer = _interrupt_soon()
    try:
        with pytest.raises(KeyboardInterrupt):
            vrqwuerf._ufuncs._mixture(w, mu.copy(), sigma, p, *outputs, True)
    finally:
        timer.cancel()
    answered = int(np.count_nonzero(outputs[1]))
    assert answered < p.size // 2
    assert np.all(outputs[1][answered:] == 0) and np.all(outputs[1][:answered] == 3)

    # The public functions pass the interrupt on; so does mixture_cdf over
    # many points.
    for call, values in ((vrqwuerf.mixture_quantile, p),
                         (vrqwuerf.mixture_cdf, np.zeros(400000))):
        timer = _interrupt_soon()
        try:
            with pytest.raises(KeyboardInterrupt):
                call(w, mu, sigma, values)
        finally:
            timer.cancel()
