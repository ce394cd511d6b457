"""Shared helpers: the reference vectors of tests/data/vectors and the bit-matching rule."""

import os
from pathlib import Path

import numpy as np
import pytest

VECTORS = Path(os.environ.get(
    "VRQWUERF_VECTORS", Path(__file__).resolve().parents[2] / "tests" / "data" / "vectors"))


def vector_lines(name):
    """The data lines of a vector file as lists of fields (comments dropped)."""
    path = VECTORS / name
    if not path.is_file():
        pytest.fail("missing reference vectors %s" % path)
    lines = [text.split() for text in path.read_text().splitlines()
             if text and not text.startswith("#")]
    assert lines, "no data in %s" % path
    return lines


def as_doubles(hex_fields):
    """float64 array with exactly the given bit patterns."""
    return np.array([int(h, 16) for h in hex_fields], dtype=np.uint64).view(np.float64)


def bits(a):
    return np.ascontiguousarray(a, dtype=np.float64).view(np.uint64)


def is_nan_bits(b):
    b = np.asarray(b, dtype=np.uint64)
    return ((b & np.uint64(0x7ff0000000000000)) == np.uint64(0x7ff0000000000000)) & \
        ((b & np.uint64(0x000fffffffffffff)) != 0)


def mismatches(expected_hex, got, exact_nan=False):
    """Indices where `got` breaks the matching rule against the expected bit patterns:
    equal bits, except that any NaN matches a NaN unless exact_nan."""
    expected = np.array([int(h, 16) for h in expected_hex], dtype=np.uint64)
    g = bits(got)
    ok = expected == g
    if not exact_nan:
        ok |= is_nan_bits(expected) & is_nan_bits(g)
    return np.flatnonzero(~ok)
