"""Runs the built tuvo binary in a throwaway home directory.

Every run gets a fresh temporary home through HOME and, via nss_wrapper, through the account
record of the current user, so neither the configuration search nor the default configuration
path can reach the real home directory. The environment is otherwise clean: nothing leaks in from
the caller but the variables a test or another fixture asks for.

With TUVO_WINDOWS_EXE set, the same tests (those marked `windows`) run tuvo.exe instead, through
Wine in the prefix TUVO_WINE_PREFIX. Its home is the Wine user's profile directory, which
tuvo.exe finds through the account's profile and through USERPROFILE, HOMEDRIVE and HOMEPATH; it
is emptied of everything but Wine's own folders before each test, and the tests run one at a
time. Variables that name files are given as Wine paths, on drive Z:.

With TUVO_EMULATOR set, TUVO_BIN is a program of another architecture that the emulator runs
(qemu-aarch64 for the arm64 build): every run of it is the emulator's, with the program and the
arguments after it.

With TUVO_STATIC set, TUVO_BIN is a static program, which reads /etc/passwd itself where
nss_wrapper cannot reach it: every run of it is in a mount namespace of its own, with the account
record file (NSS_WRAPPER_PASSWD, as for the other builds) bound over /etc/passwd.
"""

import glob
import os
import re
import shlex
import shutil
import subprocess
import sysconfig
from dataclasses import dataclass
from pathlib import Path

import pexpect
import pytest

SOURCE_DIR = Path(os.environ.get("TUVO_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ.get("TUVO_BUILD_DIR", SOURCE_DIR / "build" / "dev"))
TUVO_BIN = os.environ.get("TUVO_BIN", str(BUILD_DIR / "tuvo"))
TUVO_SERVER_BIN = os.environ.get("TUVO_SERVER_BIN", str(BUILD_DIR / "server" / "tuvo-server"))
# The command that runs TUVO_BIN when it is built for another architecture.
EMULATOR = shlex.split(os.environ.get("TUVO_EMULATOR", ""))


def unshare():
    """A new mount namespace: as root directly; otherwise inside a user namespace where this user
    is root (the program then finds no account record of its own and takes HOME)."""
    if os.geteuid() == 0:
        return ["unshare", "--mount", "--propagation", "private"]
    return ["unshare", "--user", "--map-root-user", "--mount", "--propagation", "private"]


# What runs a static TUVO_BIN with the test's account record as the system's.
IN_ACCOUNT_NAMESPACE = ([*unshare(), "sh", "-c", 'mount --bind "$NSS_WRAPPER_PASSWD" /etc/passwd '
                         '&& exec "$@"', "sh"] if os.environ.get("TUVO_STATIC") else [])

GOLDEN_DIR = SOURCE_DIR / "tests" / "golden"

# The Windows leg: tuvo.exe under Wine, when TUVO_WINDOWS_EXE names it.
WINDOWS = bool(os.environ.get("TUVO_WINDOWS_EXE"))
WINDOWS_EXE = os.path.abspath(os.environ["TUVO_WINDOWS_EXE"]) if WINDOWS else None
WINDOWS_BUILD_DIR = SOURCE_DIR / "build" / "windows"
WINE_PREFIX = Path(os.environ.get("TUVO_WINE_PREFIX", WINDOWS_BUILD_DIR / "e2e-wine")).absolute()
WINE_RUN = str(SOURCE_DIR / "scripts" / "wine-run.sh")
# The launcher that starts a program as the desktop shell does.
WINDOWS_EXPLORER = os.path.abspath(
    os.environ.get("TUVO_WINDOWS_EXPLORER", WINDOWS_BUILD_DIR / "tests" / "explorer.exe"))
# tuvo.exe built to play a console that refuses virtual-terminal sequences.
WINDOWS_LEGACY_CONSOLE_EXE = os.path.abspath(os.environ.get(
    "TUVO_WINDOWS_LEGACY_CONSOLE_EXE", WINDOWS_BUILD_DIR / "tests" / "tuvo_legacy_console.exe"))
# The tool that adds certificates to Windows' trusted roots and removes them again.
WINDOWS_ROOT_STORE = os.path.abspath(
    os.environ.get("TUVO_WINDOWS_ROOT_STORE", WINDOWS_BUILD_DIR / "tests" / "root_store.exe"))

# Variables that name a file or a list of directories (":"-separated, as on Linux), handed to
# tuvo.exe as Wine paths (a list ";"-separated, as on Windows).
PATH_VARIABLES = ("SSL_CERT_FILE", "SSL_CERT_DIR")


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
    """The host's nss_wrapper: with other architectures' libraries installed beside it (for a
    cross build), only the one of this machine's architecture can be preloaded."""
    multiarch = sysconfig.get_config_var("MULTIARCH") or "*"
    for pattern in (f"/usr/lib/{multiarch}/libnss_wrapper.so", "/usr/lib/libnss_wrapper.so"):
        found = sorted(glob.glob(pattern))
        if found:
            return found[0]
    raise RuntimeError("libnss_wrapper.so not found: install libnss-wrapper")


def _decode(data):
    return data.decode("utf-8", "surrogateescape")


def windows_path(path):
    """A Unix path as Windows programs under Wine name it: on drive Z:."""
    return "Z:" + str(path)


class WineProfile:
    """The Wine user's profile directory in the prefix, and the folders Wine keeps there.

    The prefix is made on first use; the names of the folders Wine put in the fresh profile are
    kept beside it, so that everything else can be cleared before each test."""

    def __init__(self, prefix):
        fresh = not prefix.exists()
        shown = wine(prefix, "cmd", "/c", "echo %USERPROFILE%").strip()
        drive, rest = shown.split(":", 1)
        # Wine's drive C: is the prefix's dosdevices/c: link.
        folder = rest.replace("\\", "/").lstrip("/")
        self.directory = prefix / "dosdevices" / (drive.lower() + ":") / folder
        self.shown = shown
        self._wine_folders = prefix / "tuvo-e2e-profile.txt"
        if fresh:
            self._wine_folders.write_text("".join(n + "\n" for n in sorted(self._names())))
        elif not self._wine_folders.exists():
            raise RuntimeError(f"{prefix} was not made by the end-to-end tests: remove it")

    def _names(self):
        return {entry.name for entry in self.directory.iterdir()}

    def clear(self):
        """Removes every file and folder the program or a test left in the profile."""
        kept = set(self._wine_folders.read_text().split("\n"))
        for name in self._names() - kept:
            path = self.directory / name
            if path.is_dir() and not path.is_symlink():
                shutil.rmtree(path)
            else:
                path.unlink()


def wine(prefix, *command):
    """Runs a Windows program under Wine in the prefix and gives its standard output."""
    completed = subprocess.run([WINE_RUN, str(prefix), *command], capture_output=True,
                               text=True, env=_base_environment(), timeout=300, check=True)
    return completed.stdout


def _base_environment():
    return {"PATH": "/usr/local/bin:/usr/bin:/bin", "TZ": "UTC", "LANG": "C.UTF-8"}


@dataclass
class Result:
    stdout: str
    stderr: str
    status: int


class Tuvo:
    """One test's view of the program: its home directory and ways to run the binary there."""

    # How long a run or a question may take.
    timeout = 30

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

    @property
    def config_path(self):
        """The configuration file at the default path."""
        return self.home / ".tuvo-io.yaml"

    @property
    def shown_config_path(self):
        """The default configuration path as the program shows it."""
        return str(self.config_path)

    def command(self, args):
        """The command line that runs the program with the arguments."""
        return [*IN_ACCOUNT_NAMESPACE, *EMULATOR, self.program, *args]

    def _write_account_record(self):
        uid, gid = os.getuid(), os.getgid()
        self._passwd.write_text(f"tuvo-test:x:{uid}:{gid}:Tuvo Test:{self.home}:/bin/sh\n")
        self._group.write_text(f"tuvo-test:x:{gid}:\n")

    def environment(self, env=None):
        """The complete environment of a run: a clean base, this test's additions, then `env`."""
        result = {
            **_base_environment(),
            "HOME": str(self.home),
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

    def run(self, *args, input=None, env=None, timeout=None):
        """Runs tuvo with redirected standard streams; standard input is empty unless given."""
        return self.run_command(self.command(args), input, env, timeout)

    def run_command(self, command, input=None, env=None, timeout=None):
        """Runs a command line in tuvo's environment, as `run` runs tuvo."""
        if isinstance(input, str):
            input = input.encode("utf-8", "surrogateescape")
        completed = subprocess.run(
            command,
            input=input,
            stdin=subprocess.DEVNULL if input is None else None,
            capture_output=True,
            env=self.environment(env),
            cwd=self.home,
            timeout=timeout or self.timeout,
        )
        return Result(_decode(completed.stdout), _decode(completed.stderr), completed.returncode)

    def spawn(self, *args, env=None, timeout=None):
        """Starts tuvo in a pseudo-terminal of 80 by 24 and gives the pexpect child."""
        command = self.command(args)
        return pexpect.spawn(
            command[0],
            command[1:],
            env=self.environment(env),
            cwd=str(self.home),
            encoding="utf-8",
            codec_errors="surrogateescape",
            dimensions=(24, 80),
            timeout=timeout or self.timeout,
        )

    def write_config(self, text, name=".tuvo-io.yaml"):
        """Writes a file (by default the configuration file) into the home directory."""
        path = self.home / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        return path


class WindowsTuvo(Tuvo):
    """tuvo.exe under Wine, at home in the Wine user's profile directory."""

    timeout = 90

    def __init__(self, profile):
        profile.clear()
        self.home = profile.directory
        self._shown_home = profile.shown
        self.env = {}
        self.program = WINDOWS_EXE

    @property
    def shown_config_path(self):
        return self._shown_home + "/.tuvo-io.yaml"

    def command(self, args):
        return [WINE_RUN, str(WINE_PREFIX), self.program, *args]

    def run_from_the_desktop(self, *args, input=None):
        """Runs tuvo.exe as a program started from the desktop: explorer.exe starts it. The
        launcher's report of how it ended ("exit <status> after <n> s") ends standard output."""
        return self.run_command(
            [WINE_RUN, str(WINE_PREFIX), WINDOWS_EXPLORER, windows_path(self.program), *args],
            input)

    def environment(self, env=None):
        result = {**_base_environment(), **self.env, **(env or {})}
        for name in PATH_VARIABLES:
            if name in result:
                result[name] = ";".join(windows_path(path) for path in result[name].split(":"))
        return result


@pytest.fixture(scope="session")
def wine_profile():
    return WineProfile(WINE_PREFIX)


@pytest.fixture
def tuvo(request, tmp_path):
    if WINDOWS:
        return WindowsTuvo(request.getfixturevalue("wine_profile"))
    return Tuvo(tmp_path)
