"""The command line as a user sees it: help pages, parser errors and exit statuses, byte for byte."""

import os

import pexpect
import pytest

from harness import BANNER

# A configuration file that cannot be parsed: help pages and parser errors never read it.
BROKEN_CONFIG = "company: [unclosed\n\tkey: {\n"
GOOD_CONFIG = "company: acme\nkey: k\nsecret: s\n"

CONFIG_FLAG = "      --config string   config file (default is $HOME/.tuvo-io.yaml)\n"

ROOT_USAGE = (
    "Usage:\n"
    "  tuvo [command]\n"
    "\n"
    "Available Commands:\n"
    "  keys        Manage API key\n"
    "  projects    Manage Projects\n"
    "  status      Show account status\n"
    "\n"
    "Flags:\n"
    + CONFIG_FLAG
    + "  -h, --help            help for tuvo\n"
    "\n"
    "Additional help topics:\n"
    "  tuvo account  Account information\n"
    "\n"
    'Use "tuvo [command] --help" for more information about a command.\n'
)

ROOT_PAGE = (
    BANNER
    + "\n"
    "This CLI is used to manage your IO account, create and manage new\n"
    "projects, as well as manage your authentication credentials.\n"
    "\n"
    "If you have any questions you can check out https://tuvo.io/help\n"
    "for some more information on the CLI\n"
    "\n" + ROOT_USAGE + "\n"
)

ACCOUNT_PAGE = BANNER + "\nAccount information\n\n\n"

ACCOUNT_USAGE = (
    "Flags:\n"
    "  -h, --help   help for account\n"
    "\n"
    "Global Flags:\n" + CONFIG_FLAG
)


@pytest.fixture
def configured(tuvo):
    """A home whose configuration file exists but does not parse."""
    tuvo.write_config(BROKEN_CONFIG)
    return tuvo


def args_id(value):
    """Test ids named after the command line alone, not the long expected texts."""
    return " ".join(value) or "no arguments" if isinstance(value, list) else "-"


def expect(result, stdout, stderr, status):
    assert (result.stdout, result.stderr, result.status) == (stdout, stderr, status)


@pytest.mark.arm64
@pytest.mark.windows
@pytest.mark.parametrize(
    "args, page",
    [
        ([], ROOT_PAGE),
        (["-h"], ROOT_PAGE),
        (["--help"], ROOT_PAGE),
        (["account"], ACCOUNT_PAGE),
        (["account", "status"], ACCOUNT_PAGE),
        (["account", "--help"], ACCOUNT_PAGE),
        # --config is accepted anywhere, but a help page does not load the file it names.
        (["--config", "missing.yaml", "account"], ACCOUNT_PAGE),
        (["account", "status", "--config=missing.yaml"], ACCOUNT_PAGE),
    ],
    ids=args_id,
)
def test_help_pages_never_read_the_configuration(configured, args, page):
    expect(configured.run(*args), page, "", 0)


def test_help_page_at_a_terminal(configured):
    child = configured.spawn("account", "status")
    child.expect(pexpect.EOF)
    child.close()
    assert (child.before, child.exitstatus) == (ACCOUNT_PAGE.replace("\n", "\r\n"), 0)


@pytest.mark.windows
def test_unknown_command_is_reported_on_both_streams(configured):
    message = 'unknown command "nosuch" for "tuvo"'
    expect(
        configured.run("nosuch"),
        message + "\n",
        "Error: " + message + "\nRun 'tuvo --help' for usage.\n",
        255,
    )


@pytest.mark.windows
def test_unknown_command_suggests_commands_it_resembles(configured):
    message = 'unknown command "stauts" for "tuvo"\n\nDid you mean this?\n\tstatus\n'
    expect(
        configured.run("stauts"),
        message + "\n",
        "Error: " + message + "\nRun 'tuvo --help' for usage.\n",
        255,
    )


@pytest.mark.windows
@pytest.mark.parametrize(
    "args, message, usage",
    [
        (["--bogus"], "unknown flag: --bogus", ROOT_USAGE),
        (["account", "--bogus"], "unknown flag: --bogus", ACCOUNT_USAGE),
        (["account", "--config"], "flag needs an argument: --config", ACCOUNT_USAGE),
        (["-x"], "unknown shorthand flag: 'x' in -x", ROOT_USAGE),
    ],
    ids=args_id,
)
def test_flag_errors_show_the_usage_of_the_command(configured, args, message, usage):
    expect(configured.run(*args), message + "\n", "Error: " + message + "\n" + usage, 255)


def test_arguments_that_are_huge_or_not_utf8_are_reported_not_fatal(configured):
    huge = "x" * 100000
    result = configured.run(huge)
    assert (result.stdout, result.status) == (f'unknown command "{huge}" for "tuvo"\n', 255)

    not_utf8 = os.fsdecode(b"st\xffatus")
    result = configured.run(not_utf8)
    message = 'unknown command "st\\xffatus" for "tuvo"\n\nDid you mean this?\n\tstatus\n'
    expect(result, message + "\n", "Error: " + message + "\nRun 'tuvo --help' for usage.\n", 255)


@pytest.mark.windows
def test_help_command_loads_the_configuration_first(tuvo):
    tuvo.write_config(GOOD_CONFIG)
    expect(tuvo.run("help"), ROOT_PAGE, "", 0)
    expect(tuvo.run("help", "account"), ACCOUNT_PAGE, "", 0)
    expect(tuvo.run("help", "nosuch"), "", "Unknown help topic [`nosuch`]." + ROOT_USAGE, 0)

    tuvo.write_config(BROKEN_CONFIG)
    expect(tuvo.run("help", "account"), "Missing config\n", "", 0)
