"""Projects end to end: create with a lower-cased name, list, and delete only after the exact
confirmation sentence."""

import time

import pytest

from signed_in import (  # noqa: F401 (signed_in is a fixture)
    MAGIC,
    command_usage,
    group_usage,
    help_page,
    run_screen,
    signed_in,
)

# Every test here holds for tuvo.exe too.
pytestmark = pytest.mark.windows


def details(name):
    return (
        MAGIC + "\n"
        "===================== PROJECT DETAILS ======================\n"
        "\n"
        f"Name: {name}\n"
        f"Url:  https://tuvo.io/{name}\n"
        "\n"
        "You can manage your project settings via the cli or head\n"
        "to https://app.tuvo.io/settings and login using your\n"
        "company login credentials. You can also learn more about\n"
        "how to embed this project by perusing the client docs here:\n"
        "https://tuvo.io/docs/client.\n"
        "\n"
    )


def confirmation(name):
    return (
        "\n"
        "We need to be very sure you want to delete this project.\n"
        "There is no coming back from this\n"
        "\n"
        "To permanently delete the project type this exactly at the prompt:\n"
        f"DELETE {name} PERMANENTLY\n"
        " >> "
    )


EMPTY_TABLE = (
    MAGIC + "\n"
    "+------+---------+\n"
    "| NAME | CREATED |\n"
    "+------+---------+\n"
    "+------+---------+\n"
    "\n"
)


def myforum_table():
    today = time.strftime("%Y-%m-%d", time.gmtime())
    return (
        MAGIC + "\n"
        "+---------+------------+\n"
        "|  NAME   |  CREATED   |\n"
        "+---------+------------+\n"
        f"| myforum | {today} |\n"
        "+---------+------------+\n"
        "\n"
    )


def test_create_list_and_delete(tuvo, signed_in):
    assert run_screen(tuvo, "projects", "list") == (EMPTY_TABLE, "", 0)
    assert run_screen(tuvo, "projects", "create", "MyForum") == (details("myforum"), "", 0)
    assert run_screen(tuvo, "projects", "list") == (myforum_table(), "", 0)

    refused = "You didn't enter the string exactly so we're not going to delete it\n"
    for typed in ("DELETE MyForum PERMANENTLY", "DELETE  myforum PERMANENTLY", "delete"):
        assert run_screen(tuvo, "projects", "delete", "myforum", input=typed + "\n") == (
            confirmation("myforum") + refused,
            "",
            0,
        )
    assert run_screen(tuvo, "projects", "list") == (myforum_table(), "", 0)

    assert run_screen(
        tuvo, "projects", "delete", input="myforum\nDELETE myforum PERMANENTLY\n"
    ) == (
        "Project to delete: "
        + confirmation("myforum")
        + MAGIC
        + " " * 36
        + "\nProject successfully deleted\n\n",
        "",
        0,
    )
    assert run_screen(tuvo, "projects", "list") == (EMPTY_TABLE, "", 0)


def test_service_refusals_end_the_command(tuvo, signed_in):
    assert run_screen(tuvo, "projects", "create", "forum") == (details("forum"), "", 0)
    assert run_screen(tuvo, "projects", "create", "Forum") == (
        MAGIC
        + "\nOops there was an error: Could not create project. "
        + "A project named forum already exists\n\n",
        "",
        0,
    )

    assert run_screen(
        tuvo, "projects", "delete", "nothing", input="DELETE nothing PERMANENTLY\n"
    ) == (
        confirmation("nothing") + MAGIC + "\nOops there was an error: No such project: nothing\n\n",
        "",
        0,
    )


@pytest.mark.parametrize(
    "args, page",
    [
        (
            ["projects"],
            help_page(
                "Manage Projects",
                group_usage(
                    "projects",
                    [
                        ("create", "Creates a new project"),
                        ("delete", "Deletes a project"),
                        ("list", "Lists all available projects"),
                        ("settings", "Settings commands"),
                    ],
                ),
            ),
        ),
        (
            ["projects", "delete", "--help"],
            help_page(
                "Irreversibly delete a project.\n\nThat bares mentioning again:\n\n"
                "*Irreversibly delete a project**",
                command_usage("projects delete", "[project to delete]"),
            ),
        ),
        (
            ["projects", "settings"],
            help_page(
                "Settings commands",
                group_usage(
                    "projects settings",
                    [
                        ("describe", "Describe settings"),
                        ("get", "Get project setting"),
                        ("set", "Set project setting"),
                    ],
                ),
            ),
        ),
        (
            ["projects", "settings", "get", "-h"],
            help_page(
                "Get project settings. If a setting is specified only that setting is \n"
                "returned, otherwise all project settings are retrieved and displayed.",
                command_usage("projects settings get", "[project] [setting]"),
            ),
        ),
    ],
    ids=" ".join,
)
def test_help_pages(tuvo, args, page):
    tuvo.write_config("company: acme\nkey: k\nsecret: s\n")
    assert run_screen(tuvo, *args) == (page, "", 0)
