"""The installed program: `cmake --install` of this build into a fresh prefix puts tuvo,
tuvo-server, the manual page and the shell completion scripts in their standard places; the
installed tuvo works on its own, the shells complete its command line from the installed scripts,
and `man` shows the installed page."""

import os
import subprocess

import pexpect
import pytest

from harness import BUILD_DIR, golden
from signed_in import key_table, run_screen, signed_in  # noqa: F401 (signed_in is a fixture)

CMAKE = os.environ.get("TUVO_CMAKE", "cmake")
VERSION = os.environ.get("TUVO_VERSION", "")
RELEASE_DATE = os.environ.get("TUVO_RELEASE_DATE", "")

# The service is installed where the build made it (the static program's builds do not).
PROGRAMS = ["bin/tuvo", "bin/tuvo-server"] if (BUILD_DIR / "server" / "tuvo-server").exists() \
    else ["bin/tuvo"]
INSTALLED = [
    *PROGRAMS,
    "share/bash-completion/completions/tuvo",
    "share/fish/vendor_completions.d/tuvo.fish",
    "share/man/man1/tuvo.1",
    "share/zsh/vendor-completions/_tuvo",
]
MANUAL_PAGE = "share/man/man1/tuvo.1"


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    prefix = tmp_path_factory.mktemp("prefix")
    completed = subprocess.run([CMAKE, "--install", str(BUILD_DIR), "--prefix", str(prefix)],
                               capture_output=True, text=True)
    assert completed.returncode == 0, completed.stdout + completed.stderr
    return prefix


def test_installs_into_the_standard_places(prefix):
    files = sorted(str(p.relative_to(prefix)) for p in prefix.rglob("*") if not p.is_dir())
    assert files == INSTALLED
    for program in PROGRAMS:
        assert os.access(prefix / program, os.X_OK)
        # Nothing in the installed program points back into the build tree.
        dynamic = subprocess.run(["readelf", "-d", str(prefix / program)], capture_output=True,
                                 text=True, check=True).stdout
        assert str(BUILD_DIR) not in dynamic


def test_installed_tuvo_lists_keys(prefix, tuvo, signed_in):
    tuvo.program = str(prefix / "bin" / "tuvo")
    listing = key_table([(signed_in.key, "First key", True)])
    assert run_screen(tuvo, "keys", "list") == (listing, "", 0)


# Command lines typed up to the cursor, and what the line holds after one TAB. A value of
# --config completes as a file name, in both of its forms; once a word names no command, the
# words after it are arguments, as the parser takes them, and are not completed.
LINES = [
    ("tuvo pro", "tuvo projects "),
    ("tuvo projects settings d", "tuvo projects settings describe "),
    ("tuvo --config cfg/tu", "tuvo --config cfg/tuvo.yaml "),
    ("tuvo keys list --config=cfg/tu", "tuvo keys list --config=cfg/tuvo.yaml "),
    ("tuvo --config cfg/tuvo.yaml ke", "tuvo --config cfg/tuvo.yaml keys "),
    ("tuvo keys --he", "tuvo keys --help "),
    ("tuvo help projects s", "tuvo help projects settings "),
    ("tuvo keys nosuch li", "tuvo keys nosuch li"),
]

# Each shell: how it starts, and the set-up that loads the installed script and binds Ctrl+T to
# print the line being edited between << and >>.
SHELLS = {
    "bash": (["bash", "--norc", "--noprofile"],
             "source {prefix}/share/bash-completion/completions/tuvo; "
             "bind -x '\"\\C-t\": printf \"<<%s>>\\n\" \"$READLINE_LINE\"'"),
    "zsh": (["zsh", "-f"],
            "fpath=({prefix}/share/zsh/vendor-completions $fpath); autoload -Uz compinit; "
            "compinit -u -D; show-line() {{ zle -I; print -r -- \"<<$BUFFER>>\"; }}; "
            "zle -N show-line; bindkey '^T' show-line"),
}


@pytest.fixture
def workdir(tmp_path):
    (tmp_path / "cfg").mkdir()
    (tmp_path / "cfg" / "tuvo.yaml").write_text("company: acme\n")
    return tmp_path


def shell_environment(prefix, home):
    return {"PATH": f"{prefix}/bin:/usr/bin:/bin", "HOME": str(home), "TERM": "dumb",
            "LANG": "C.UTF-8", "INPUTRC": "/dev/null"}


@pytest.mark.parametrize("shell", sorted(SHELLS))
def test_shell_completes_the_command_line(prefix, workdir, shell):
    command, setup = SHELLS[shell]
    child = pexpect.spawn(command[0], command[1:], env=shell_environment(prefix, workdir),
                          cwd=str(workdir), encoding="utf-8", dimensions=(24, 200), timeout=10)
    prompt = "tuvo-test> "
    child.sendline(setup.format(prefix=prefix) + "; PS1='tuvo-test''> '")
    child.expect_exact(prompt)
    completed = []
    for typed, _ in LINES:
        child.send(typed + "\t")
        child.sendcontrol("t")
        child.expect(r"<<(.*)>>\r\n")
        completed.append((typed, child.match.group(1)))
        # The line is emptied for the next one with the editor's own key: an interrupt would make
        # the shell drop what is typed before it reads again.
        child.sendcontrol("u")
        child.sendcontrol("t")
        child.expect_exact("<<>>\r\n")
    child.sendline("exit")
    child.expect(pexpect.EOF)
    assert completed == LINES


# What fish offers (word, tab, description) for a line typed up to the cursor.
FISH_CANDIDATES = [
    ("tuvo pro", "projects\tManage Projects\n"),
    ("tuvo ", "account\tAccount information\nhelp\tHelp about any command\n"
              "keys\tManage API key\nprojects\tManage Projects\nstatus\tShow account status\n"),
    ("tuvo projects settings ", "describe\tDescribe settings\nget\tGet project setting\n"
                                "set\tSet project setting\n"),
    ("tuvo --config cfg/tuvo.yaml keys ", "create\tCreates a new API key\n"
                                          "delete\tDeletes an API key\n"
                                          "list\tList all available API keys\n"),
    ("tuvo keys list -", "-h\thelp for list\n"
                         "--config\tconfig file (default is $HOME/.tuvo-io.yaml)\n"
                         "--help\thelp for list\n"),
    ("tuvo --config cfg/", "cfg/tuvo.yaml\n"),
    ("tuvo --config=cfg/", "--config=cfg/tuvo.yaml\n"),
    ("tuvo help projects ", "create\tCreates a new project\ndelete\tDeletes a project\n"
                            "list\tLists all available projects\nsettings\tSettings commands\n"),
    ("tuvo keys nosuch ", ""),
    ("tuvo -- ", ""),
]


def test_fish_offers_commands_flags_and_files(prefix, workdir):
    script = prefix / "share" / "fish" / "vendor_completions.d" / "tuvo.fish"
    offered = []
    for typed, _ in FISH_CANDIDATES:
        completed = subprocess.run(
            ["fish", "--no-config", "-c", f"source {script}; complete -C '{typed}'"],
            env=shell_environment(prefix, workdir), cwd=workdir, capture_output=True,
            text=True, timeout=30)
        offered.append((typed, completed.stdout + completed.stderr))
    assert offered == FISH_CANDIDATES


def test_man_shows_the_installed_page(prefix, tmp_path):
    page = str(prefix / MANUAL_PAGE)
    env = {"PATH": "/usr/bin:/bin", "HOME": str(tmp_path), "LANG": "C.UTF-8", "MANWIDTH": "80",
           "MANPAGER": "cat"}
    shown = subprocess.run(["man", "--warnings", "-l", page], env=env, capture_output=True,
                           text=True, timeout=60)
    body, footer = shown.stdout.removesuffix("\n").rsplit("\n", 1)
    assert (body + "\n", shown.stderr, shown.returncode) == (golden("manual_page.txt"), "", 0)
    # The footer, which centres the release date between the version and the page's name.
    assert footer.split() == ["tuvo", VERSION, RELEASE_DATE, "TUVO(1)"]
    # The page is clean for mandoc's checker too, and its NAME line is what whatis shows.
    lint = subprocess.run(["mandoc", "-T", "lint", "-W", "style", page], capture_output=True,
                          text=True)
    assert (lint.stdout + lint.stderr, lint.returncode) == ("", 0)
    whatis = subprocess.run(["lexgrog", page], capture_output=True, text=True)
    assert whatis.stdout == f'{page}: "tuvo - Use the Tuvo.IO cli to manage your IO account"\n'
