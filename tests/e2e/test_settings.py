"""Project settings end to end: the catalogue, a project's settings, and changes that the
service accepts or refuses."""

import time

import pytest

from signed_in import MAGIC, run_screen, signed_in  # noqa: F401 (fixture)

# Every test here holds for tuvo.exe too.
pytestmark = pytest.mark.windows

CATALOGUE = (
    "\n"
    "====================== ALLOW_SIGNUPS =======================\n"
    "\n"
    " Type:    boolean\n"
    " Default: true\n"
    "\n"
    "New users can register themselves with the project.\n"
    "\n"
    "\n"
    "======================= DISPLAY_NAME =======================\n"
    "\n"
    " Type:    text\n"
    " Default: \n"
    "\n"
    "The project's name as its users see it.\n"
    "\n"
    "\n"
    "==================== EMAIL_VERIFICATION ====================\n"
    "\n"
    " Type:    boolean\n"
    " Default: true\n"
    "\n"
    "New users must confirm their e-mail address before they can sign\n"
    "in.\n"
    "\n"
    "\n"
    "========================== LOCALE ==========================\n"
    "\n"
    " Type:    text\n"
    " Default: en\n"
    "\n"
    "Language of the mails the project sends to its users.\n"
    "\n"
    "\n"
    "========================== PUBLIC ==========================\n"
    "\n"
    " Type:    boolean\n"
    " Default: false\n"
    "\n"
    "Anyone can read the project's public page.\n"
    "\n"
    "\n"
    "==================== REGION *READ ONLY* ====================\n"
    "\n"
    " Type:    text\n"
    "\n"
    "Data centre that stores the project's data.\n"
    "\n"
    "\n"
    "====================== SUPPORT_EMAIL =======================\n"
    "\n"
    " Type:    text\n"
    " Default: \n"
    "\n"
    "Address that users can write to for help.\n"
    "\n"
    "\n"
    "======================= WEBHOOK_URL ========================\n"
    "\n"
    " Type:    text\n"
    " Default: \n"
    "\n"
    "Address notified of the project's events.\n"
    "\n"
)

TITLE = "\n======================= WEB SETTINGS =======================\n\n"


def listing(public="false", display_name=""):
    return (
        MAGIC + TITLE + "allow_signups:       true\n"
        f"display_name:        {display_name}\n"
        "email_verification:  true\n"
        "locale:              en\n"
        f"public:              {public}\n"
        "region:              eu-west\n"
        "support_email:       \n"
        "webhook_url:         \n"
        "\n"
    )


def error(message):
    return (MAGIC + f"\nOops there was an error: {message}\n\n", "", 0)


def test_describe(tuvo, signed_in, service):
    # A key pair in the file and a token in the environment: the catalogue asks for neither.
    tuvo.env["TOKEN"] = "a-token-that-must-not-be-sent"
    before = len(service.log_text().splitlines())
    assert run_screen(tuvo, "projects", "settings", "describe") == (MAGIC + CATALOGUE, "", 0)
    # The service logs a request once its reply is sent, so the line may trail the client.
    for _ in range(100):
        catalogue_requests = [line for line in service.log_text().splitlines()[before:]
                              if " GET /v1/settings_describe " in line]
        if catalogue_requests:
            break
        time.sleep(0.02)
    assert len(catalogue_requests) == 1
    assert catalogue_requests[0].endswith("ms anonymous")


def test_get_and_set(tuvo, signed_in):
    run_screen(tuvo, "projects", "create", "web")
    assert run_screen(tuvo, "projects", "settings", "get", "web") == (listing(), "", 0)
    assert run_screen(tuvo, "projects", "settings", "get", "web", "locale") == (
        MAGIC + TITLE + "locale:              en\n\n",
        "",
        0,
    )
    assert run_screen(tuvo, "projects", "settings", "get", "web", "Locale") == error(
        "That isn't a valid setting."
    )

    assert run_screen(tuvo, "projects", "settings", "set", "web", "public", "true") == (
        listing(public="true"),
        "",
        0,
    )
    assert run_screen(
        tuvo, "projects", "settings", "set", "web", "display_name", "My Forum", "ignored"
    ) == (listing(public="true", display_name="My Forum"), "", 0)
    assert run_screen(tuvo, "projects", "settings", "get", "web") == (
        listing(public="true", display_name="My Forum"),
        "",
        0,
    )


def test_refusals(tuvo, signed_in):
    run_screen(tuvo, "projects", "create", "web")
    refusals = [
        (["colour", "red"], "Unknown setting: colour"),
        (["region", "us"], "Setting region is read-only"),
        (["public", "maybe"], "Setting public takes true or false"),
    ]
    for args, message in refusals:
        assert run_screen(tuvo, "projects", "settings", "set", "web", *args) == error(message)
    assert run_screen(tuvo, "projects", "settings", "get", "web") == (listing(), "", 0)

    missing = [
        ([], "Oops: You must specify a project. Use --help to see usage info"),
        (["web"], "Oops: You must specify a setting to set. Use --help to see usage info"),
        (["web", "public"], "Oops: You must specify a value. Use --help to see usage info"),
    ]
    for args, message in missing:
        assert run_screen(tuvo, "projects", "settings", "set", *args) == (f"\n{message}\n\n", "", 0)
    assert run_screen(tuvo, "projects", "settings", "get") == (f"\n{missing[0][1]}\n\n", "", 0)
