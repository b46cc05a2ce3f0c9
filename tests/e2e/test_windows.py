"""What tuvo.exe alone does: it runs on a bare Windows, and started from the desktop (its parent
is explorer.exe) a command line ends with a notice to use cmd.exe, after a pause long enough to
read it, while a first run starts the wizard as it does from a console."""

import re
import subprocess

import pytest

from harness import WINE_PREFIX
from test_wizard import start

pytestmark = pytest.mark.windows_only

NOTICE = "This is a command line tool\n\nYou need to open cmd.exe and run it from there.\n"


def test_tuvo_exe_needs_no_dll_beside_those_of_windows(tuvo):
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", tuvo.program], capture_output=True,
                          text=True, check=True).stdout
    imported = re.findall(r"DLL Name: (\S+)", dump)
    # A fresh Wine prefix's system folder holds the DLLs that come with Windows.
    system = WINE_PREFIX / "drive_c" / "windows" / "system32"
    assert "KERNEL32.dll" in imported
    assert [dll for dll in imported if not (system / dll.lower()).exists()] == []


def launcher_report(result):
    """The output before the launcher's closing line, and what that line tells: tuvo.exe's exit
    status and the whole seconds it ran. The launcher writes through the C runtime's text mode,
    which ends its line with CR LF."""
    before, status, seconds = re.fullmatch(r"(.*)exit (\d+) after (\d+) s\r\n", result.stdout,
                                           re.DOTALL).groups()
    return before, int(status), int(seconds)


def test_a_command_started_from_the_desktop_shows_the_notice_and_waits(tuvo):
    tuvo.write_config("company: acme\nkey: k\nsecret: s\n")
    result = tuvo.run_from_the_desktop("keys", "list")
    before, status, seconds = launcher_report(result)
    assert (before, result.stderr, status, result.status) == ("", NOTICE, 1, 0)
    assert 5 <= seconds < 10


def test_a_first_run_started_from_the_desktop_starts_the_wizard(tuvo):
    result = tuvo.run_from_the_desktop("keys", "list")
    # The wizard's first question meets the end of the (empty) input and ends the run.
    before, status, seconds = launcher_report(result)
    assert (before, result.stderr, status, result.status) == (
        start(tuvo.shown_config_path), "", 0, 0)
    assert seconds < 5
    assert not tuvo.config_path.exists()
