"""Runs the built tuvo binary in a throwaway home directory.

Every run gets a fresh temporary home through HOME and, via nss_wrapper, through the account
record of the current user, so neither the configuration search nor the default configuration
path can reach the real home directory. The environment is otherwise clean: nothing leaks in from
the caller but the variables a test or another fixture asks for.
"""

import glob
import os
import re
import subprocess
from dataclasses import dataclass
from pathlib import Path

import pexpect
import pytest

SOURCE_DIR = Path(os.environ.get("TUVO_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ.get("TUVO_BUILD_DIR", SOURCE_DIR / "build" / "dev"))
TUVO_BIN = os.environ.get("TUVO_BIN", str(BUILD_DIR / "tuvo"))
TUVO_SERVER_BIN = os.environ.get("TUVO_SERVER_BIN", str(BUILD_DIR / "server" / "tuvo-server"))

GOLDEN_DIR = SOURCE_DIR / "tests" / "golden"


def golden(name, **fields):
    """A screen shared with the unit tests, with each {field} filled in."""
    text = (GOLDEN_DIR / name).read_text(encoding="utf-8")
    for field, value in fields.items():
        text = text.replace("{" + field + "}", value)
    return text


# The banner that heads every help page, each line ending in a line feed.
BANNER = golden("banner.txt")

# Each progress animation shown as its first frame: how many frames a request draws depends on
# how long it takes.
_ANIMATION = re.compile(r"(Performing magic |Checking API access )\([-*]{10}\) "
                        r"(?:\x08+(?:(?:Performing magic |Checking API access )\([-*]{10}\) )?)*")


def one_frame(text):
    return _ANIMATION.sub(r"\1(*---------) ", text)


# Sanitizer settings that must hold with nss_wrapper preloaded ahead of the ASan runtime.
SANITIZER_DEFAULTS = {"ASAN_OPTIONS": "verify_asan_link_order=0"}


def _nss_wrapper_library():
    for pattern in ("/usr/lib/*/libnss_wrapper.so", "/usr/lib/libnss_wrapper.so"):
        found = sorted(glob.glob(pattern))
        if found:
            return found[0]
    raise RuntimeError("libnss_wrapper.so not found: install libnss-wrapper")


def _decode(data):
    return data.decode("utf-8", "surrogateescape")


@dataclass
class Result:
    stdout: str
    stderr: str
    status: int


class Tuvo:
    """One test's view of the program: its home directory and ways to run the binary there."""

    def __init__(self, root):
        self.home = root / "home"
        self.home.mkdir()
        self._nss = root / "nss"
        self._nss.mkdir()
        self._passwd = self._nss / "passwd"
        self._group = self._nss / "group"
        self._write_account_record()
        # Variables every run of this test gets; another fixture (the service) may add to it.
        self.env = {}
        # The binary that runs: the build's, unless a test runs an installed copy.
        self.program = TUVO_BIN

    def _write_account_record(self):
        uid, gid = os.getuid(), os.getgid()
        self._passwd.write_text(f"tuvo-test:x:{uid}:{gid}:Tuvo Test:{self.home}:/bin/sh\n")
        self._group.write_text(f"tuvo-test:x:{gid}:\n")

    def environment(self, env=None):
        """The complete environment of a run: a clean base, this test's additions, then `env`."""
        result = {
            "HOME": str(self.home),
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "TZ": "UTC",
            "LANG": "C.UTF-8",
            "NSS_WRAPPER_PASSWD": str(self._passwd),
            "NSS_WRAPPER_GROUP": str(self._group),
            "LD_PRELOAD": _nss_wrapper_library(),
            # nss_wrapper opens the system's NSS modules with RTLD_DEEPBIND (for host look-ups),
            # which AddressSanitizer refuses; the flag only matters for symbol clashes we do not have.
            "NSS_WRAPPER_DISABLE_DEEPBIND": "1",
        }
        for name, default in SANITIZER_DEFAULTS.items():
            result[name] = ":".join(filter(None, [default, os.environ.get(name)]))
        for name in ("UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                result[name] = os.environ[name]
        result.update(self.env)
        result.update(env or {})
        return result

    def run(self, *args, input=None, env=None, timeout=30):
        """Runs tuvo with redirected standard streams; standard input is empty unless given."""
        if isinstance(input, str):
            input = input.encode("utf-8", "surrogateescape")
        completed = subprocess.run(
            [self.program, *args],
            input=input,
            stdin=subprocess.DEVNULL if input is None else None,
            capture_output=True,
            env=self.environment(env),
            cwd=self.home,
            timeout=timeout,
        )
        return Result(_decode(completed.stdout), _decode(completed.stderr), completed.returncode)

    def spawn(self, *args, env=None, timeout=30):
        """Starts tuvo in a pseudo-terminal of 80 by 24 and gives the pexpect child."""
        return pexpect.spawn(
            self.program,
            list(args),
            env=self.environment(env),
            cwd=str(self.home),
            encoding="utf-8",
            codec_errors="surrogateescape",
            dimensions=(24, 80),
            timeout=timeout,
        )

    def write_config(self, text, name=".tuvo-io.yaml"):
        """Writes a file (by default the configuration file) into the home directory."""
        path = self.home / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        return path


@pytest.fixture
def tuvo(tmp_path):
    return Tuvo(tmp_path)
