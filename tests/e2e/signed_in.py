"""A client signed in to the running service, and the progress indicator as it shows in output.

`signed_in` is a fixture: a fresh account on the service, and a home whose configuration file
holds the account's company and first key pair, with the service's authority trusted.
"""

import time

import pytest

from harness import BANNER, one_frame

# What the request runner leaves on the line around a request that answers within one frame.
MAGIC = "Performing magic (*---------) \r" + " " * 42

def screen(stdout):
    """The output with every indicator run written as its first frame, so goldens hold MAGIC
    wherever a request was made, however long it took."""
    return one_frame(stdout)


def configure(tuvo, service, account):
    tuvo.env.update(service.client_env)
    tuvo.write_config(
        f"company: {account.company}\nkey: {account.key}\nsecret: {account.secret}\n"
    )


@pytest.fixture
def signed_in(service, tuvo):
    account = service.new_account()
    configure(tuvo, service, account)
    return account


def run_screen(tuvo, *args, input=None):
    """Runs tuvo and gives (screen of stdout, stderr, status)."""
    result = tuvo.run(*args, input=input)
    return screen(result.stdout), result.stderr, result.status


GLOBAL_FLAGS = (
    "Global Flags:\n      --config string   config file (default is $HOME/.tuvo-io.yaml)\n"
)


def help_page(description, usage):
    """A help page below the root: banner, description, usage block, closing line end."""
    return BANNER + "\n" + description + "\n\n" + usage + "\n"


def group_usage(path, commands):
    """The usage block of a group listing (name, short description) sub-commands."""
    listed = "".join(f"  {name:<11} {short}\n" for name, short in commands)
    return (
        f"Usage:\n  tuvo {path} [command]\n\n"
        f"Available Commands:\n{listed}\n"
        f"Flags:\n  -h, --help   help for {path.split()[-1]}\n\n"
        + GLOBAL_FLAGS
        + f'\nUse "tuvo {path} [command] --help" for more information about a command.\n'
    )


def command_usage(path, use_words):
    return (
        f"Usage:\n  tuvo {path} {use_words} [flags]\n\n"
        f"Flags:\n  -h, --help   help for {path.split()[-1]}\n\n" + GLOBAL_FLAGS
    )


# The mark of the configured key in the key table.
MARK = "\u00a0<\u00a0CURRENT"


def key_table(rows, description_width=11):
    """The key table of (key, description, current[, created date]) rows, created today unless
    a date is given. Keys are 20 characters, 30 columns with the current-key mark."""
    border = "+" + "-" * 32 + "+" + "-" * (description_width + 2) + "+------------+\n"
    header = (
        "|           ACCESS KEY           | "
        + "DESCRIPTION".center(description_width)
        + " |  CREATED   |\n"
    )
    lines = [
        f"| {key + (MARK if current else ' ' * len(MARK))} "
        f"| {description.ljust(description_width)} | {created[0] if created else today()} |\n"
        for key, description, current, *created in rows
    ]
    return MAGIC + "\n" + border + header + border + "".join(lines) + border


def today():
    return time.strftime("%Y-%m-%d", time.gmtime())
