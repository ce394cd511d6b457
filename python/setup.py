"""Builds vrqwuerf._ufuncs against the kernel's C and C++ sources.

The kernel is not compiled here: CMake builds the project's static,
position-independent libraries (vrqwuerf_kernel, and vrqwuerf_batch with
vrqwuerf_rounded when the sources have the array library) in the build
folder with the project's floating-point flags, and the extension links
them.  The extension's own
source is compiled with the same rules: no contraction into fused
multiply-adds, no fast math.

The sources are VRQWUERF_SOURCE_DIR when it is set, else csrc/ beside this
file (in a source distribution, which `setup.py sdist` fills from the
checkout), else the checkout above this folder.

Everything the build writes goes into one build folder: VRQWUERF_BUILD_DIR
when set, else the checkout's build/python when it can be written, else
build/ beside this file when that can be, else a new temporary folder, so a
read-only checkout installs.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile

import numpy
from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKOUT = os.path.abspath(os.path.join(HERE, ".."))
BUNDLED = os.path.join(HERE, "csrc")


def kernel_sources():
    """The folder that holds the kernel's sources (include/vrqwuerf/kernel.h)."""
    if os.environ.get("VRQWUERF_SOURCE_DIR"):
        return os.path.abspath(os.environ["VRQWUERF_SOURCE_DIR"])
    if os.path.isfile(os.path.join(BUNDLED, "include", "vrqwuerf", "kernel.h")):
        return BUNDLED
    return CHECKOUT


SOURCE = kernel_sources()

# What a source distribution carries from the checkout into csrc/: the
# CMake project's files the libraries' configuration reads (the module and
# the host emulation are configured, not built), and beside setup.py the
# licence and the README.
BUNDLE_FOLDERS = ["cmake", "include", "platform", "normal", "inverse_gaussian", "mixture",
                  "batch", "rounded", "library", "module", os.path.join("tools", "host")]
BUNDLE_FILES = ["CMakeLists.txt", "LICENSE", "README.md"]
TOP_FILES = ["LICENSE", "README.md"]


def writable_folder(path):
    """path (created if needed) when this process can write there, else None."""
    try:
        os.makedirs(path, exist_ok=True)
        probe = tempfile.NamedTemporaryFile(dir=path)
        probe.close()
        return path
    except OSError:
        return None


def build_folder():
    if os.environ.get("VRQWUERF_BUILD_DIR"):
        return os.path.abspath(os.environ["VRQWUERF_BUILD_DIR"])
    if SOURCE == CHECKOUT:
        found = writable_folder(os.path.join(CHECKOUT, "build", "python"))
        if found:
            return found
    found = writable_folder(os.path.join(HERE, "build"))
    return found or tempfile.mkdtemp(prefix="vrqwuerf-build-")


BUILD = build_folder()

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


class SdistWithKernel(sdist):
    """sdist that carries the kernel's sources (csrc/), the licence and the README."""

    def check_readme(self):
        """The README is copied from the sources by make_release_tree."""

    def make_release_tree(self, base_dir, files):
        # The egg-info lives in the build folder, outside this one: the
        # archive carries PKG-INFO at its top instead.
        files = [f for f in files if not os.path.normpath(f).startswith("..")]
        super().make_release_tree(base_dir, files)
        for folder in BUNDLE_FOLDERS:
            shutil.copytree(os.path.join(SOURCE, folder), os.path.join(base_dir, "csrc", folder),
                            ignore=shutil.ignore_patterns("__pycache__", "*.pyc"))
        for name in BUNDLE_FILES:
            shutil.copy2(os.path.join(SOURCE, name), os.path.join(base_dir, "csrc", name))
        for name in TOP_FILES:
            shutil.copy2(os.path.join(SOURCE, name), os.path.join(base_dir, name))


def read_text(name):
    with open(os.path.join(SOURCE, name), encoding="utf-8") as f:
        return f.read()


setup(
    long_description=read_text("README.md"),
    long_description_content_type="text/markdown",
    license_files=[name for name in ["LICENSE"] if os.path.isfile(os.path.join(HERE, name))],
    options={
        "build": {"build_base": os.path.join(BUILD, "setuptools")},
        "egg_info": {"egg_base": BUILD},
    },
    ext_modules=[
        Extension(
            "vrqwuerf._ufuncs",
            sources=["src/ufuncs.c"],
            include_dirs=[os.path.join(SOURCE, "include"), SOURCE, numpy.get_include()],
            extra_compile_args=["-std=c11", *FP_FLAGS],
            depends=["src/docstrings.h"],
        )
    ],
    cmdclass={"build_ext": BuildWithKernel, "sdist": SdistWithKernel},
)
