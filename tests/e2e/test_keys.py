"""API keys end to end: create, list with the current key marked, the refusal to delete the key
in use, and deletion of another."""

import re

import pytest

from harness import golden
from signed_in import (  # noqa: F401 (signed_in is a fixture)
    MAGIC,
    command_usage,
    group_usage,
    help_page,
    key_table,
    run_screen,
    signed_in,
)

# Every test here holds for tuvo.exe too.
pytestmark = pytest.mark.windows


def new_key_report(key, secret):
    return golden("new_key_report.txt", key=key, secret=secret)


REFUSAL = (
    "\n"
    "Ok so you are trying to delete the API key you are currently using. \n"
    "Sorry but I cannot allow that. You need to create a new API key, update \n"
    "your CLI config (at ~/.tuvo-io.yaml) to use that key if you want to \n"
    "delete this one. \n"
    "\n"
    "So I'm sorry but I'm going to have to let you consider \n"
    "the err of your ways now.\n"
    "\n"
    "Sincererly,\n"
    "The CLI\n"
    "\n"
)

DELETED = MAGIC + " " * 36 + "\nKey successfully deleted\n\n"


def created_pair(stdout):
    key = re.search(r"API Access Key: (\S+)\n", stdout).group(1)
    secret = re.search(r"API Secret Key: (\S+)\n", stdout).group(1)
    return key, secret


@pytest.mark.arm64
def test_create_list_and_delete(tuvo, signed_in):
    out, err, status = run_screen(tuvo, "keys", "create", "ci", "robot")
    key, secret = created_pair(out)
    assert (out, err, status) == (MAGIC + new_key_report(key, secret), "", 0)

    current = (signed_in.key, "First key", True)
    listing = key_table([current, (key, "ci robot", False)])
    assert run_screen(tuvo, "keys", "list") == (listing, "", 0)

    assert run_screen(tuvo, "keys", "delete", signed_in.key) == (REFUSAL, "", 0)
    assert run_screen(tuvo, "keys", "list") == (listing, "", 0)

    assert run_screen(tuvo, "keys", "delete", key) == (DELETED, "", 0)
    assert run_screen(tuvo, "keys", "list") == (key_table([current]), "", 0)


def test_create_asks_for_a_description(tuvo, signed_in):
    out, err, status = run_screen(tuvo, "keys", "create", input="YES\nfrom the prompt\n")
    key, secret = created_pair(out)
    assert (out, err, status) == (
        "Do you want to add a description? ?(y/n)Description: "
        + MAGIC
        + new_key_report(key, secret),
        "",
        0,
    )
    rows = [(signed_in.key, "First key", True), (key, "from the prompt", False)]
    assert run_screen(tuvo, "keys", "list") == (key_table(rows, 15), "", 0)


def test_delete_asks_for_the_key_and_reports_the_service_refusal(tuvo, signed_in):
    assert run_screen(tuvo, "keys", "delete", input=f"{signed_in.key}\n") == (
        "Key to delete: " + REFUSAL,
        "",
        0,
    )
    assert run_screen(tuvo, "keys", "delete", "NOSUCHKEY") == (
        MAGIC + "\nOops there was an error: No such key\n\n",
        "",
        0,
    )


def test_create_past_the_plans_bound_shows_the_service_refusal(tuvo, signed_in, service):
    service.add_keys(signed_in, 499)  # with the first key, the 500 that io.pro allows
    assert run_screen(tuvo, "keys", "create", "one", "more") == (
        MAGIC
        + "\nOops there was an error: Key limit reached: the io.pro plan allows 500 API keys; "
        "delete one to create another\n\n",
        "",
        0,
    )


DELETE_DESCRIPTION = (
    "So you don't need one of your API keys anymore?\n"
    "\n"
    "Well you are in luck! If you act now not only can you delete \n"
    "your API key using this command but you'll also get the warm \n"
    "sense of satisfaction for having made your account more secure \n"
    "by removing unused API keys!\n"
    "\n"
    "Just run this command with the API key you wish to get rid of \n"
    "and, as if by magic, it'll be banished from your account."
)


@pytest.mark.parametrize(
    "args, page",
    [
        (
            ["keys"],
            help_page(
                "Manage API key",
                group_usage(
                    "keys",
                    [
                        ("create", "Creates a new API key"),
                        ("delete", "Deletes an API key"),
                        ("list", "List all available API keys"),
                    ],
                ),
            ),
        ),
        (
            ["keys", "delete", "--help"],
            help_page(DELETE_DESCRIPTION, command_usage("keys delete", "[api key to delete]")),
        ),
        (
            ["keys", "create", "-h"],
            help_page(
                "Creates a new API key",
                command_usage("keys create", "[description to save for the key]"),
            ),
        ),
    ],
    ids=" ".join,
)
def test_help_pages(tuvo, args, page):
    tuvo.write_config("company: acme\nkey: k\nsecret: s\n")
    assert run_screen(tuvo, *args) == (page, "", 0)
