"""The build backend of the Python package (PEP 517), kept in the tree so
that `pip install .` and `pip wheel .` need nothing from a package index:
no build requirement is declared, and the build uses what the project's own
build uses, CMake, a C++20 compiler and pybind11's headers and CMake files
(Debian: cmake g++ pybind11-dev), for the interpreter that runs pip.

build_wheel configures the project in a temporary folder for that
interpreter, builds the extension alone, installs the package component
(the extension stripped, the pure-Python files, the stub, py.typed and the
dist-info, exactly as `cmake --install` lays them out) into a staging
folder, and zips it with WHEEL and RECORD into a wheel tagged for this
interpreter and platform. build_sdist packs the tracked source files.
build_editable (pip install -e .) builds in the checkout's build/editable
and puts that on sys.path; nothing else is written into the source tree.
Builds run on as many jobs as the processors the process may use.
"""

import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def _version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        found = re.search(r"project\(kordavin VERSION ([0-9.]+)", f.read())
    if not found:
        raise RuntimeError("kordavin: no version in CMakeLists.txt")
    return found.group(1)


def _tag():
    if sys.implementation.name != "cpython":
        raise RuntimeError("kordavin: the extension is built for CPython only, not " + sys.implementation.name)
    python = "cp%d%d" % sys.version_info[:2]
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return "%s-%s%s-%s" % (python, python, sys.abiflags, platform)


def _run(command):
    print("kordavin:", " ".join(command), file=sys.stderr, flush=True)
    try:
        subprocess.run(command, check=True, stdout=sys.stderr)
    except FileNotFoundError:
        raise RuntimeError(
            "kordavin: %s is not found; building the package needs CMake 3.25, a C++20 compiler and pybind11 "
            "(Debian: apt-get install cmake g++ pybind11-dev)" % command[0]
        ) from None


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def _metadata(version):
    with open(os.path.join(ROOT, "packaging", "python", "METADATA.in")) as f:
        return f.read().replace("@PROJECT_VERSION@", version)


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    version = _version()
    dist_info = "kordavin-%s.dist-info" % version
    os.makedirs(os.path.join(metadata_directory, dist_info))
    with open(os.path.join(metadata_directory, dist_info, "METADATA"), "w") as f:
        f.write(_metadata(version))
    return dist_info


def _jobs():
    """The processors this process may run on (its affinity), not the machine's."""
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 2


def _configure_and_build(build, stage):
    _run([
        "cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
        "-DKORDAVIN_PYTHON=ON", "-DKORDAVIN_TESTS=OFF", "-DKORDAVIN_PICTURES=OFF",
        "-DPython3_EXECUTABLE=" + sys.executable, "-DKORDAVIN_PYTHON_DIR=" + stage,
    ])
    _run(["cmake", "--build", build, "--target", "kordavin_python", "docs", "-j", str(_jobs())])


def _zip_wheel(stage, dist_info, wheel_directory):
    """The wheel of the files under `stage`, with WHEEL, LICENSE and RECORD."""
    name = "kordavin-%s-%s.whl" % (_version(), _tag())
    with open(os.path.join(stage, dist_info, "WHEEL"), "w") as f:
        f.write("Wheel-Version: 1.0\nGenerator: kordavin_build\nRoot-Is-Purelib: false\nTag: %s\n" % _tag())
    shutil.copy(os.path.join(ROOT, "LICENSE"), os.path.join(stage, dist_info, "LICENSE"))
    records = []
    with zipfile.ZipFile(os.path.join(wheel_directory, name), "w", zipfile.ZIP_DEFLATED) as z:
        for folder, _, files in sorted(os.walk(stage)):
            for file in sorted(files):
                path = os.path.join(folder, file)
                arcname = os.path.relpath(path, stage).replace(os.sep, "/")
                with open(path, "rb") as f:
                    data = f.read()
                digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
                records.append("%s,sha256=%s,%d" % (arcname, digest, len(data)))
                z.write(path, arcname)
        records.append(dist_info + "/RECORD,,")
        z.writestr(dist_info + "/RECORD", "\n".join(records) + "\n")
    return name


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    with tempfile.TemporaryDirectory(prefix="kordavin-wheel-") as scratch:
        build, stage, prefix = (os.path.join(scratch, d) for d in ("build", "stage", "prefix"))
        _configure_and_build(build, stage)
        _run(["cmake", "--install", build, "--component", "python", "--prefix", prefix, "--strip"])
        return _zip_wheel(stage, "kordavin-%s.dist-info" % _version(), wheel_directory)


# pip install -e . (PEP 660): the package is built in the checkout's
# build/editable/TAG, which a .pth file of the wheel puts on sys.path; a
# rebuild there (cmake --build build/editable/TAG, or pip install -e . again)
# takes any change of the sources, the Python files included, without a
# reinstall. The one thing this backend writes into the checkout, under
# build/, which git ignores.
def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    build = os.path.join(ROOT, "build", "editable", _tag())
    _configure_and_build(build, os.path.join(build, "unused-install-dir"))
    with tempfile.TemporaryDirectory(prefix="kordavin-editable-") as stage:
        dist_info = "kordavin-%s.dist-info" % _version()
        os.makedirs(os.path.join(stage, dist_info))
        with open(os.path.join(stage, dist_info, "METADATA"), "w") as f:
            f.write(_metadata(_version()))
        with open(os.path.join(stage, "kordavin_editable.pth"), "w") as f:
            f.write(os.path.join(build, "python") + "\n")
        return _zip_wheel(stage, dist_info, wheel_directory)


def get_requires_for_build_editable(config_settings=None):
    return []


def prepare_metadata_for_build_editable(metadata_directory, config_settings=None):
    return prepare_metadata_for_build_wheel(metadata_directory, config_settings)


def build_sdist(sdist_directory, config_settings=None):
    version = _version()
    base = "kordavin-%s" % version
    try:
        listed = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], check=True, capture_output=True).stdout
        files = [f for f in listed.decode().split("\0") if f and os.path.isfile(os.path.join(ROOT, f))]
    except (OSError, subprocess.CalledProcessError):  # not a checkout: everything but builds
        files = []
        for folder, dirs, names in os.walk(ROOT):
            dirs[:] = [d for d in dirs if not (d.startswith("build") or d.startswith("."))]
            files += [os.path.relpath(os.path.join(folder, n), ROOT) for n in names]
    name = base + ".tar.gz"
    with tarfile.open(os.path.join(sdist_directory, name), "w:gz", format=tarfile.PAX_FORMAT) as tar:
        for f in sorted(files):
            tar.add(os.path.join(ROOT, f), arcname=base + "/" + f, recursive=False)
        info = _metadata(version).encode()
        with tempfile.NamedTemporaryFile() as pkg_info:
            pkg_info.write(info)
            pkg_info.flush()
            tar.add(pkg_info.name, arcname=base + "/PKG-INFO")
    return name
