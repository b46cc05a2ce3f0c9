"""The Windows Installer package under Wine, as a Windows user meets it: installed silently for all
users, tuvo is found through the system PATH by a new cmd.exe; a package of a later version
replaces it in place, one of an earlier version is refused, and the uninstall leaves neither the
folder nor the PATH entry behind.

The packages are those of the Windows build TUVO_WINDOWS_BUILD (build/windows): its
tuvo-<version>-win64.msi, and one of the next patch version made by packaging/windows/msi.cmake
from the same staged files. Everything runs in a Wine prefix of this test's own, made afresh."""

import hashlib
import os
import re
import shutil
import subprocess
from dataclasses import dataclass
from pathlib import Path

import pytest

SOURCE_DIR = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("TUVO_WINDOWS_BUILD", SOURCE_DIR / "build" / "windows")).absolute()
PREFIX = BUILD / "installer-wine"
WINE_RUN = str(SOURCE_DIR / "scripts" / "wine-run.sh")

FOLDER = "C:\\Program Files\\Tuvo IO\\"
FOLDER_ON_DISK = PREFIX / "drive_c" / "Program Files" / "Tuvo IO"
ENVIRONMENT_KEY = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
# What msiexec ends with when a launch condition fails (here: a later version is installed).
ERROR_INSTALL_FAILURE = 1603


def wine(*command, check=True):
    return subprocess.run([WINE_RUN, str(PREFIX), *command], capture_output=True, text=True,
                          env={"PATH": "/usr/local/bin:/usr/bin:/bin", "LANG": "C.UTF-8"},
                          timeout=300, check=check)


def msiexec(option, package):
    """Runs msiexec without a user interface and gives its exit status. Wine hands a Unix parent
    the low eight bits of it only, so the test launcher reports the whole status."""
    report = wine(str(BUILD / "tests" / "launch.exe"), "msiexec", option, "Z:" + str(package),
                  "/qn").stdout
    return int(re.fullmatch(r"exit (\d+) after \d+ s\n", report)[1])


def registry(key, *options):
    """The keys that `reg query KEY OPTIONS` lists, each with its values: {key: {name: data}}."""
    keys, values = {}, None
    for line in wine("reg", "query", key, *options).stdout.splitlines():
        if line.startswith("HKEY_"):
            values = keys.setdefault(line, {})
        elif match := re.fullmatch(r"    (.+?)    REG_\w+    (.*)", line):
            values[match[1]] = match[2]
    return keys


@dataclass
class State:
    """What an installation changes: the installed programs (name, version, publisher), the
    entries of the system PATH and the files in the installation folder (None when there is no
    folder)."""
    programs: list
    path: list
    folder: dict | None


def files(folder):
    return {entry.name: hashlib.sha256(entry.read_bytes()).hexdigest()
            for entry in sorted(folder.iterdir())}


def state():
    programs = sorted((values["DisplayName"], values["DisplayVersion"], values["Publisher"])
                      for values in registry(UNINSTALL_KEY, "/s").values()
                      if "DisplayName" in values)
    [environment] = registry(ENVIRONMENT_KEY, "/v", "PATH").values()
    # Wine's Windows Installer takes its entry out of PATH on uninstall but leaves the separator
    # it added: an empty entry, which names no folder.
    path = [entry for entry in environment["PATH"].split(";") if entry]
    folder = files(FOLDER_ON_DISK) if FOLDER_ON_DISK.exists() else None
    return State(programs, path, folder)


def installed(before, version):
    """The state after tuvo VERSION was installed on a system in state BEFORE."""
    return State(sorted(before.programs + [("tuvo", version, "Tuvo IO")]), before.path + [FOLDER],
                 files(BUILD / "msi"))


def next_patch(version):
    major, minor, patch = version.split(".")
    return f"{major}.{minor}.{int(patch) + 1}"


@pytest.fixture(scope="module")
def packages(tmp_path_factory):
    """The build's package and one of the next version: (version, path) each."""
    cache = (BUILD / "CMakeCache.txt").read_text()
    version = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.MULTILINE)[1]
    later = next_patch(version)
    later_package = tmp_path_factory.mktemp("msi") / f"tuvo-{later}-win64.msi"
    subprocess.run(["cmake", f"-Dversion={later}", f"-Dstaged={BUILD / 'msi'}",
                    f"-Doutput={later_package}", "-P",
                    str(SOURCE_DIR / "packaging" / "windows" / "msi.cmake")], check=True)
    return (version, BUILD / f"tuvo-{version}-win64.msi"), (later, later_package)


@pytest.fixture(scope="module")
def fresh_prefix():
    if PREFIX.exists():
        subprocess.run(["wineserver", "-k"], env={**os.environ, "WINEPREFIX": str(PREFIX)})
        shutil.rmtree(PREFIX)
    PREFIX.mkdir(parents=True)
    yield
    # The wineserver of the prefix would otherwise stay up for a minute after the last program.
    subprocess.run(["wineserver", "-k"], env={**os.environ, "WINEPREFIX": str(PREFIX)})


def test_install_upgrade_refused_downgrade_and_uninstall(packages, fresh_prefix):
    (version, package), (later, later_package) = packages
    # The help page that the build's tuvo.exe writes when a configuration file is there (without
    # one it starts the wizard), and the system as Wine makes it.
    wine("cmd", "/c", "type nul > %USERPROFILE%\\.tuvo-io.yaml")
    help_page = wine(str(BUILD / "msi" / "tuvo.exe"), "--help").stdout
    assert help_page.endswith('for more information about a command.\n\n')
    before = state()
    assert before.folder is None

    assert msiexec("/i", package) == 0
    assert state() == installed(before, version)
    # A new command prompt finds tuvo through the system PATH.
    found = wine("cmd", "/c", "tuvo --help", check=False)
    assert (found.returncode, found.stdout, found.stderr) == (0, help_page, "")

    # The later version replaces the installed one: one entry, one PATH entry, its files.
    assert msiexec("/i", later_package) == 0
    assert state() == installed(before, later)

    # The earlier version does not install over the later one, and changes nothing.
    assert msiexec("/i", package) == ERROR_INSTALL_FAILURE
    assert state() == installed(before, later)

    assert msiexec("/x", later_package) == 0
    assert state() == before
