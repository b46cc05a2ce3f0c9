"""Which configuration file a runnable command loads, and "Missing config" when it cannot.

`tuvo help` is the runnable command here: it loads the configuration like every other one and
then prints a page, so success shows without a service. A file always stays at the default path
so that the run is a command-line run, not a first run.
"""

import os
import subprocess
import sys

import pytest

from test_cli import BROKEN_CONFIG, GOOD_CONFIG, ROOT_PAGE

MISSING = ("Missing config\n", "", 0)


def outcome(result):
    return (result.stdout, result.stderr, result.status)


def test_the_home_directory_is_a_throwaway_one(tuvo):
    """The program sees the temporary home both through HOME and through the account record."""
    probe = "import os, pwd; print(os.environ['HOME']); print(pwd.getpwuid(os.getuid()).pw_dir)"
    seen = subprocess.run(
        [sys.executable, "-c", probe], env=tuvo.environment(), capture_output=True, text=True
    )
    assert seen.stdout == f"{tuvo.home}\n{tuvo.home}\n"

    tuvo.write_config(GOOD_CONFIG)
    assert outcome(tuvo.run("help")) == (ROOT_PAGE, "", 0)


@pytest.mark.parametrize(
    "name, content",
    [
        ("good.json", '{"company": "acme"}'),
        ("good.toml", 'company = "acme"\n'),
        ("good.yml", GOOD_CONFIG),
        ("good.properties", "company=acme\n"),
    ],
)
def test_a_config_flag_file_is_read_instead_of_the_home_one(tuvo, name, content):
    tuvo.write_config(BROKEN_CONFIG)
    path = tuvo.write_config(content, name)
    assert outcome(tuvo.run("help", "--config", str(path))) == (ROOT_PAGE, "", 0)
    assert outcome(tuvo.run(f"--config={name}", "help")) == (ROOT_PAGE, "", 0)


def test_a_config_flag_file_that_fails_is_not_replaced_by_the_home_one(tuvo):
    tuvo.write_config(GOOD_CONFIG)
    broken = tuvo.write_config(BROKEN_CONFIG, "broken.yaml")
    assert outcome(tuvo.run("help", "--config", str(broken))) == MISSING


@pytest.mark.parametrize(
    "config_args, files",
    [
        # No file where --config points.
        (["--config", "absent.yaml"], {}),
        # A path that cannot be read as a file, whatever the user's rights.
        (["--config", "folder.yaml"], {"folder.yaml/inner": "x: y\n"}),
        # Valid YAML behind an extension outside the eight, in any letter case.
        (["--config", "conf.txt"], {"conf.txt": GOOD_CONFIG}),
        (["--config", "conf.YAML"], {"conf.YAML": GOOD_CONFIG}),
        (["--config", "conf"], {"conf": GOOD_CONFIG}),
        # Broken YAML at the default path.
        ([], {}),
    ],
    ids=["absent", "directory", "txt", "upper-case YAML", "no extension", "broken YAML"],
)
def test_missing_config(tuvo, config_args, files):
    tuvo.write_config(BROKEN_CONFIG)
    for name, content in files.items():
        tuvo.write_config(content, name)
    assert outcome(tuvo.run("help", *config_args)) == MISSING


def test_no_file_in_the_home_directory_the_environment_names(tuvo):
    tuvo.write_config(GOOD_CONFIG)
    empty_home = tuvo.home / "empty"
    empty_home.mkdir()
    assert outcome(tuvo.run("help", env={"HOME": str(empty_home)})) == MISSING


@pytest.mark.parametrize("config_args", [[], ["--config", ".tuvo-io.yaml"]],
                         ids=["found by the search", "named by --config"])
def test_a_fifo_in_place_of_the_file_is_missing_config_at_once(tuvo, config_args):
    """A FIFO nobody writes to would block a plain open until a writer came."""
    os.mkfifo(tuvo.home / ".tuvo-io.yaml")
    assert outcome(tuvo.run("help", *config_args, timeout=5)) == MISSING
