"""Builds vrqwuerf._ufuncs against the kernel of the surrounding checkout.

The kernel is not compiled here: CMake builds the project's static,
position-independent libraries (vrqwuerf_kernel, and vrqwuerf_batch with
vrqwuerf_rounded when the checkout has the array library) in the build folder with the project's
floating-point flags, and the extension links them.  The extension's own
source is compiled with the same rules: no contraction into fused
multiply-adds, no fast math.

The checkout is the folder above this one, or VRQWUERF_SOURCE_DIR.
"""

import glob
import os
import shutil
import subprocess
import sys

import numpy
from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.environ.get("VRQWUERF_SOURCE_DIR", os.path.join(HERE, "..")))

FP_FLAGS = ["-ffp-contract=off", "-fno-fast-math"]


def has_array_library():
    return os.path.isfile(os.path.join(SOURCE, "include", "vrqwuerf", "batch.h")) and \
        os.path.isfile(os.path.join(SOURCE, "batch", "CMakeLists.txt"))


def cache_value(build_dir, name):
    """The value of a variable in the CMake cache of build_dir, or None."""
    with open(os.path.join(build_dir, "CMakeCache.txt")) as cache:
        for line in cache:
            key, _, value = line.rstrip("\n").partition("=")
            if key.split(":")[0] == name:
                return value
    return None


def find_library(build_dir, name):
    hits = sorted(glob.glob(os.path.join(build_dir, "**", "lib%s.a" % name), recursive=True))
    if not hits:
        sys.exit("vrqwuerf: CMake built no lib%s.a under %s" % (name, build_dir))
    return hits[0]


class BuildWithKernel(build_ext):
    """build_ext that first has CMake build the kernel's static libraries."""

    def run(self):
        if not os.path.isfile(os.path.join(SOURCE, "include", "vrqwuerf", "kernel.h")):
            sys.exit("vrqwuerf: no kernel sources at %s (set VRQWUERF_SOURCE_DIR)" % SOURCE)
        build_dir = os.path.join(os.path.abspath(self.build_temp), "kernel")
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.check_call(
            ["cmake", "-S", SOURCE, "-B", build_dir, *generator,
             "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_POSITION_INDEPENDENT_CODE=ON",
             "-DVRQWUERF_BUILD_TESTS=OFF", "-DVRQWUERF_BUILD_TOOL=OFF",
             "-DVRQWUERF_BUILD_BENCH=OFF", "-DVRQWUERF_BUILD_FUZZ=OFF"],
            stdout=subprocess.DEVNULL)
        targets = ["vrqwuerf_kernel"]
        batch = has_array_library()
        if batch:
            # The array library's correctly rounded forms call into
            # vrqwuerf_rounded.
            targets[0:0] = ["vrqwuerf_batch", "vrqwuerf_rounded"]
        jobs = os.environ.get("VRQ_JOBS", "2")
        subprocess.check_call(["cmake", "--build", build_dir, "-j", jobs,
                               "--target", *targets])
        for ext in self.extensions:
            # The array library calls into the kernel, so it comes first.
            ext.extra_objects = [find_library(build_dir, t) for t in targets]
            ext.depends = ext.depends + ext.extra_objects  # relink when the kernel changes
            if batch:
                ext.define_macros.append(("VRQWUERF_HAVE_BATCH", "1"))
                # The vector targets are built on Highway, a shared library.
                if (cache_value(build_dir, "VRQWUERF_BATCH_SIMD") or "").upper() in ("ON", "1", "TRUE"):
                    ext.libraries.append("hwy")
            ext.libraries.append("m")
        super().run()


setup(
    ext_modules=[
        Extension(
            "vrqwuerf._ufuncs",
            sources=["src/ufuncs.c"],
            include_dirs=[os.path.join(SOURCE, "include"), SOURCE, numpy.get_include()],
            extra_compile_args=["-std=c11", *FP_FLAGS],
            depends=["src/docstrings.h"],
        )
    ],
    cmdclass={"build_ext": BuildWithKernel},
)
