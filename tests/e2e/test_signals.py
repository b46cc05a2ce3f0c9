"""A signal while a request is under way leaves the terminal in its original mode.

The service is held still (SIGSTOP) so that the request waits on its connection with the progress
indicator running; the signal then reaches tuvo mid-request. A shell around tuvo prints the
terminal mode (`stty -g`) before and after, and tuvo's exit status.
"""

import contextlib
import os
import re
import signal
from pathlib import Path

import pexpect
import pytest

from signed_in import signed_in  # noqa: F401 (a fixture)

IN_SHELL = ["-c", 'stty -g; "$@"; echo "status $?"; stty -g', "sh"]
MODE = re.compile(rb"([0-9a-f]+(?::[0-9a-f]+)+)\r\n")


@contextlib.contextmanager
def service_held_still(service):
    """The service process stopped: connections queue up, nothing is answered."""
    pid = service._process.pid  # the fixture owns the process; only paused here, never ended
    os.kill(pid, signal.SIGSTOP)
    try:
        yield
    finally:
        os.kill(pid, signal.SIGCONT)


def child_of(pid):
    children = Path(f"/proc/{pid}/task/{pid}/children").read_text().split()
    assert len(children) == 1, f"the shell runs one program, not {children}"
    return int(children[0])


@pytest.mark.parametrize("signal_number", [signal.SIGINT, signal.SIGTERM, signal.SIGHUP],
                         ids=["SIGINT", "SIGTERM", "SIGHUP"])
def test_a_signal_during_a_request_restores_the_terminal(tuvo, service, signed_in, signal_number):
    with service_held_still(service):
        shell = pexpect.spawn("/bin/sh", IN_SHELL + tuvo.command(["keys", "list"]),
                              env=tuvo.environment(), cwd=str(tuvo.home), dimensions=(24, 80),
                              timeout=15)
        shell.expect(MODE)
        before = shell.match.group(1)
        shell.expect_exact(b"Performing magic ")
        os.kill(child_of(shell.pid), signal_number)
        shell.expect(rb"status (\d+)\r\n")
        assert int(shell.match.group(1)) == 128 + signal_number
        shell.expect(MODE)
        assert shell.match.group(1) == before
        shell.expect(pexpect.EOF)
