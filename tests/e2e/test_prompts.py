"""The terminal prompts at a real pseudo-terminal, through the prompt driver.

The driver asks the prompts named on its command line and prints each outcome on a line of its
own. Each test compares the whole transcript the terminal received: the prompt, the editor's
echo and cursor moves in raw mode, then the driver's outcome line after the terminal is back in
its normal mode (where a line feed is shown as CR LF).
"""

import io
import os
import re
import signal
import subprocess

import pexpect
import pytest

from harness import BUILD_DIR

DRIVER = str(BUILD_DIR / "tests" / "support" / "prompt_driver")

LEFT, RIGHT, HOME, END = b"\x1b[D", b"\x1b[C", b"\x1b[H", b"\x1b[F"
DELETE, BACKSPACE, CTRL_C, CTRL_D = b"\x1b[3~", b"\x7f", b"\x03", b"\x04"


@pytest.fixture(scope="module", autouse=True)
def driver_is_built():
    assert os.access(DRIVER, os.X_OK), f"{DRIVER} is missing: build the prompt_driver target"


def spawn(command, args):
    """Starts a program in an 80x24 pseudo-terminal, without pexpect's pauses around sending."""
    child = pexpect.spawn(command, list(args), dimensions=(24, 80), timeout=15)
    child.delaybeforesend = None
    child.delayafterclose = 0
    child.ptyproc.delayafterclose = 0
    return child


def converse(args, steps, command=DRIVER):
    """Runs the driver; for each (prompt, keys) step waits until the prompt is shown, then types
    the keys. Gives the whole transcript and the exit status."""
    child = spawn(command, args)
    child.logfile_read = io.BytesIO()
    for prompt, keys in steps:
        child.expect_exact(prompt)
        child.send(keys)
    child.expect(pexpect.EOF)
    child.close()
    return child.logfile_read.getvalue(), child.exitstatus


EDITING_CASES = [
    ("Left", b"ac" + LEFT + b"b\r", "abc",
     b"Name: ac\x1b[1D\x1b[Jbc\x1b[1D\x1b[1C\r\n"),
    ("Left as SS3", b"ac\x1bODb\r", "abc", b"Name: ac\x1b[1D\x1b[Jbc\x1b[1D\x1b[1C\r\n"),
    ("Left as Ctrl+B", b"ac\x02b\r", "abc", b"Name: ac\x1b[1D\x1b[Jbc\x1b[1D\x1b[1C\r\n"),
    ("Left then Right", b"ac" + LEFT + RIGHT + b"d\r", "acd", b"Name: ac\x1b[1D\x1b[1Cd\r\n"),
    ("Home", b"bc" + HOME + b"a\r", "abc", b"Name: bc\x1b[2D\x1b[Jabc\x1b[2D\x1b[2C\r\n"),
    ("Home as SS3", b"bc\x1bOHa\r", "abc", b"Name: bc\x1b[2D\x1b[Jabc\x1b[2D\x1b[2C\r\n"),
    ("Home as ESC [1~", b"bc\x1b[1~a\r", "abc", b"Name: bc\x1b[2D\x1b[Jabc\x1b[2D\x1b[2C\r\n"),
    ("Home as Ctrl+A", b"bc\x01a\r", "abc", b"Name: bc\x1b[2D\x1b[Jabc\x1b[2D\x1b[2C\r\n"),
    ("End", b"ab" + HOME + END + b"c\r", "abc", b"Name: ab\x1b[2D\x1b[2Cc\r\n"),
    ("End as SS3", b"ab" + HOME + b"\x1bOFc\r", "abc", b"Name: ab\x1b[2D\x1b[2Cc\r\n"),
    ("End as ESC [4~", b"ab" + HOME + b"\x1b[4~c\r", "abc", b"Name: ab\x1b[2D\x1b[2Cc\r\n"),
    ("End as Ctrl+E", b"ab" + HOME + b"\x05c\r", "abc", b"Name: ab\x1b[2D\x1b[2Cc\r\n"),
    ("Backspace", b"abx" + BACKSPACE + b"c\r", "abc", b"Name: abx\x1b[1D\x1b[Jc\r\n"),
    ("Backspace as Ctrl+H", b"abx\x08c\r", "abc", b"Name: abx\x1b[1D\x1b[Jc\r\n"),
    ("Delete", b"xabc" + HOME + DELETE + b"\r", "abc",
     b"Name: xabc\x1b[4D\x1b[Jabc\x1b[3D\x1b[3C\r\n"),
    ("wide characters", "日本".encode() + LEFT + b"x\r", "日x本",
     "Name: 日本\x1b[2D\x1b[Jx本\x1b[2D\x1b[2C\r\n".encode()),
    ("a combining mark moves with its letter", "e\u0301".encode() + LEFT + b"x\r", "xe\u0301",
     "Name: e\x1b[1D\x1b[Je\u0301\x1b[1D\x1b[Jxe\u0301\x1b[1D\x1b[1C\r\n".encode()),
    ("Backspace takes a letter with its mark", "ae\u0301".encode() + BACKSPACE + b"\r", "a",
     "Name: ae\x1b[1D\x1b[Je\u0301\x1b[1D\x1b[J\r\n".encode()),
    ("spaces are kept as typed", b"  a b  \r", "  a b  ", b"Name:   a b  \r\n"),
]


@pytest.mark.parametrize("keys, answer, screen",
                         [case[1:] for case in EDITING_CASES],
                         ids=[case[0] for case in EDITING_CASES])
def test_line_editing_keys(keys, answer, screen):
    transcript, status = converse(["line:Name: "], [(b"Name: ", keys)])
    assert transcript == screen + f"answer: [{answer}]\r\n".encode()
    assert status == 0


def test_required_line_asks_again_after_an_empty_line():
    transcript, _ = converse(["line:Name: "], [(b"Name: ", b"\r"), (b"Name: ", b"acme\r")])
    assert transcript == b"Name: \r\nName: acme\r\nanswer: [acme]\r\n"


def test_optional_line_takes_an_empty_line():
    transcript, _ = converse(["optional:Name: "], [(b"Name: ", b"\r")])
    assert transcript == b"Name: \r\nanswer: []\r\n"


YES_NO_CASES = [
    ([b"y\r"], b"Continue?(y/n)y\r\nyes\r\n"),
    ([b"Y\r"], b"Continue?(y/n)Y\r\nyes\r\n"),
    ([b"YES\r"], b"Continue?(y/n)YES\r\nyes\r\n"),
    ([b"no\r"], b"Continue?(y/n)no\r\nno\r\n"),
    ([b"yes \r"], b"Continue?(y/n)yes \r\nno\r\n"),
    ([b"\r", b"y\r"], b"Continue?(y/n)\r\nContinue?(y/n)y\r\nyes\r\n"),
]


@pytest.mark.parametrize("answers, screen", YES_NO_CASES,
                         ids=["y", "Y", "YES", "no", "yes-blank", "empty-then-y"])
def test_yes_no_answers(answers, screen):
    steps = [(b"Continue?(y/n)", keys) for keys in answers]
    transcript, _ = converse(["yesno:Continue"], steps)
    assert transcript == screen


def test_password_is_not_shown_and_an_empty_entry_asks_again():
    transcript, _ = converse(
        ["password:Password: "],
        [(b"Password: ", b"\r"), (b"Password: ", b"s3cret" + BACKSPACE + b"T" + LEFT + b"\r")])
    assert transcript == b"Password: \r\nPassword: \r\nanswer: [s3creT]\r\n"


def test_consecutive_prompts_each_take_their_own_keys():
    transcript, _ = converse(
        ["line:Company: ", "yesno:Sure", "password:Secret: "],
        [(b"Company: ", b"acme\r"), (b"Sure?(y/n)", b"n\r"), (b"Secret: ", b"pw\r")])
    assert transcript == (b"Company: acme\r\nanswer: [acme]\r\n"
                          b"Sure?(y/n)n\r\nno\r\n"
                          b"Secret: \r\nanswer: [pw]\r\n")


# The terminal mode before and after, printed by `stty -g` in the same terminal.
IN_SHELL = ["-c", 'stty -g; "$0" "$@"; echo "status $?"; stty -g', DRIVER]
MODE = re.compile(rb"([0-9a-f]+(?::[0-9a-f]+)+)\r\n")

PROMPT_KINDS = [
    ("line:Name: ", b"Name: ", b"Name: ab"),
    ("password:Password: ", b"Password: ", b"Password: "),
    ("yesno:Continue", b"Continue?(y/n)", b"Continue?(y/n)ab"),
]


@pytest.mark.parametrize("key, error", [(CTRL_C, "Interrupted (CTRL+C)"),
                                        (CTRL_D, "EOF (CTRL+D)")], ids=["ctrl-c", "ctrl-d"])
@pytest.mark.parametrize("step, prompt, shown", PROMPT_KINDS, ids=["line", "password", "yesno"])
def test_ctrl_c_and_ctrl_d_end_each_prompt_and_restore_the_terminal(step, prompt, shown, key,
                                                                    error):
    # Typed with the cursor moved back into the entry: the key ends the prompt all the same.
    transcript, status = converse(IN_SHELL + [step], [(prompt, b"ab" + LEFT + key)],
                                  command="/bin/sh")
    before, after = MODE.findall(transcript)
    assert after == before
    assert status == 0
    body = transcript.split(b"\r\n", 1)[1].rsplit(before, 1)[0]
    # The cursor goes back to the end of the entry before the line end.
    echo = shown + (b"\x1b[1D\x1b[1C\r\n" if shown != prompt else b"\r\n")
    assert body == echo + f"error: {error}\r\nstatus 0\r\n".encode()


@pytest.mark.parametrize("signal_number", [signal.SIGINT, signal.SIGTERM, signal.SIGHUP],
                         ids=["SIGINT", "SIGTERM", "SIGHUP"])
@pytest.mark.parametrize("step, prompt, shown", PROMPT_KINDS, ids=["line", "password", "yesno"])
def test_a_signal_during_a_prompt_restores_the_terminal(step, prompt, shown, signal_number):
    child = spawn("/bin/sh", IN_SHELL + ["--print-pid", step])
    child.expect(MODE)
    before = child.match.group(1)
    child.expect(rb"pid (\d+)\r\n")
    pid = int(child.match.group(1))
    child.expect_exact(prompt)
    child.send(b"ab")
    child.expect_exact(shown[len(prompt):])
    os.kill(pid, signal_number)
    child.expect(rb"status (\d+)\r\n")
    assert int(child.match.group(1)) == 128 + signal_number
    child.expect(MODE)
    assert child.match.group(1) == before
    child.expect(pexpect.EOF)


def test_redirected_prompts_read_consecutive_lines():
    result = subprocess.run(
        [DRIVER, "line:Company: ", "yesno:Sure", "password:Secret: ", "line:More: "],
        input=b"  acme corp \r\n\n YES\nsecret\n", capture_output=True, timeout=15, check=True)
    assert result.stdout == (b"Company: answer: [acme corp]\n"
                             b"Sure?(y/n)Sure?(y/n)yes\n"
                             b"Secret: answer: [secret]\n"
                             b"More: error: EOF\n")
