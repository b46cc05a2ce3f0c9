"""What a terminal shows: the output of a program at a pseudo-terminal rendered as screen lines.

Programs draw the same screen in different ways. tuvo writes its text with line feeds, carriage
returns and backspaces; Wine's console redraws it from its own screen buffer, wrapping characters
in cursor codes, sending blanks as cursor-forward moves and ending lines with CR CR LF. Rendered,
both come out as the same lines, so a test compares what the user sees, whole, against the screen
the plain text of a golden draws.

The renderer is a small terminal of fixed width and unbounded height with automatic wrap; a line
feed also returns the carriage, as a terminal's output processing does. It knows the cursor and
erase sequences these programs send, ignores mode changes and styles, and refuses anything else,
so that a stray sequence fails the comparison instead of vanishing.
"""

import re

import pexpect

_SEQUENCE = re.compile(r"\x1b\[([?]?)([0-9;]*)([A-Za-z])|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)"
                       r"|[\x00-\x1f]|[^\x00-\x1f]+")
_INCOMPLETE_TAIL = re.compile(r"\x1b(?:\[[?]?[0-9;]*|\][^\x07\x1b]*)?\Z")


class Screen:
    """Screen lines as a terminal of `columns` columns draws them from text sent to it."""

    def __init__(self, columns=80, rows=24):
        self.columns = columns
        self.rows = rows
        self.lines = [[]]
        self.row = 0
        self.column = 0

    def feed(self, text):
        for match in _SEQUENCE.finditer(text):
            token = match.group(0)
            if match.group(3):
                self._control(match.group(1), match.group(2), match.group(3))
            elif token.startswith("\x1b]"):
                continue  # a window title
            elif len(token) == 1 and token < " ":
                self._special(token)
            else:
                for character in token:
                    self._put(character)
        return self

    def text(self):
        """The lines drawn, trailing blanks and trailing empty lines left out, each line ended."""
        lines = ["".join(line).rstrip(" ") for line in self.lines]
        while lines and not lines[-1]:
            lines.pop()
        return "".join(line + "\n" for line in lines)

    def before_cursor(self):
        """The cursor's line up to the cursor, blanks included: where a prompt waits."""
        line = self.lines[self.row]
        return "".join(line[:self.column]).ljust(self.column)

    def _put(self, character):
        if self.column == self.columns:
            self._line_feed()
        line = self.lines[self.row]
        line.extend(" " * (self.column - len(line)))
        if self.column < len(line):
            line[self.column] = character
        else:
            line.append(character)
        self.column += 1

    def _line_feed(self):
        self.row += 1
        self.column = 0
        if self.row == len(self.lines):
            self.lines.append([])

    def _special(self, character):
        if character == "\n":
            self._line_feed()
        elif character == "\r":
            self.column = 0
        elif character == "\b":
            self.column = max(0, self.column - 1)
        elif character == "\t":
            self.column = min(self.columns - 1, (self.column // 8 + 1) * 8)
        elif character != "\x07":
            raise ValueError(f"unexpected control character {character!r}")

    def _control(self, private, parameters, final):
        if private:
            if final not in "hl":
                raise ValueError(f"unexpected sequence ESC[{private}{parameters}{final}")
            return  # cursor visibility and other modes
        numbers = [int(n) if n else 0 for n in parameters.split(";")]
        count = max(1, numbers[0])
        if final == "C":
            self.column = min(self.columns, self.column + count)
        elif final == "D":
            self.column = max(0, self.column - count)
        elif final == "A":
            self.row = max(self._top(), self.row - count)
        elif final == "B":
            self._move_to(self.row + count, self.column)
        elif final in "Hf":
            row, column = (numbers + [0])[:2]
            self._move_to(self._top() + max(1, row) - 1, max(1, column) - 1)
        elif final == "G":
            self.column = count - 1
        elif final == "K":
            self._erase_line(numbers[0])
        elif final == "J" and numbers[0] == 0:
            self._erase_line(0)
            del self.lines[self.row + 1:]
        elif final != "m":
            raise ValueError(f"unexpected sequence ESC[{parameters}{final}")

    def _top(self):
        """The first line of the visible window: the lines above it have scrolled away."""
        return max(0, len(self.lines) - self.rows)

    def _move_to(self, row, column):
        while len(self.lines) <= row:
            self.lines.append([])
        self.row, self.column = row, column

    def _erase_line(self, mode):
        line = self.lines[self.row]
        if mode == 0:
            del line[self.column:]
        elif mode == 1:
            line[:self.column + 1] = " " * min(len(line), self.column + 1)
        else:
            line.clear()


def render(text, columns=80):
    """The screen that `text` draws, as lines."""
    return Screen(columns).feed(text).text()


class Console:
    """A program at a pseudo-terminal, driven as a user would: wait for a question on the
    screen, type the answer. Keeps everything the terminal received."""

    def __init__(self, child):
        self.child = child
        self.received = ""
        self.columns = child.getwinsize()[1]

    def wait_for(self, prompt):
        """Waits until the cursor stands right after `prompt`."""
        while not self._screen().before_cursor().endswith(prompt):
            if not self._receive():
                raise AssertionError(f"the program ended before asking {prompt!r}:\n"
                                     + self._screen().text())

    def answer(self, prompt, keys):
        """Waits for the prompt, then types the keys and Enter (a carriage return)."""
        self.wait_for(prompt)
        self.child.send(keys + "\r")

    def finish(self):
        """Reads to the end and gives (the screen drawn, the exit status)."""
        while self._receive():
            pass
        self.child.close()
        return render(self.received, self.columns), self.child.exitstatus

    def _screen(self):
        # A sequence cut in two by a read is drawn once its end has come.
        return Screen(self.columns).feed(_INCOMPLETE_TAIL.sub("", self.received))

    def _receive(self):
        try:
            self.received += self.child.read_nonblocking(4096, self.child.timeout)
        except pexpect.EOF:
            return False
        except pexpect.TIMEOUT:
            raise AssertionError("the program went quiet; the screen shows:\n"
                                 + self._screen().text()) from None
        return True
