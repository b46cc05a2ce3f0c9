"""The first-run setup wizard end to end, against tuvo-server.

With no configuration file at the default path, any command line starts the wizard. These tests
answer it through redirected input (the prompts are then written without the answers, as a user
piping answers would see them) and through a pseudo-terminal for Ctrl+C, compare the whole
screen, and check that the file written works for the commands that follow.
"""

import os
import stat

import pexpect
import pytest

from console import Console, render
from harness import (BANNER, WINDOWS, WINDOWS_LEGACY_CONSOLE_EXE, golden, one_frame,
                     windows_path)

SIGNUP_SITE = "https://tuvo.io/signup"
PASSWORD = "long enough pw"


@pytest.fixture
def client(tuvo, service):
    """The program in a throwaway home, trusting the local service's certificate authority."""
    tuvo.env.update(service.client_env)
    return tuvo


# The screens, byte for byte.


def start(path):
    return (BANNER + "\n" + ruler("SETUP WIZARD") + "\n\nNo Tuvo IO config exists at:\n"
            f"{path}\n\nAre you creating a new account?(y/n)")


def ruler(title):
    text = f" {title} "
    gap = 60 - len(text)
    return "=" * (gap // 2) + text + "=" * (gap - gap // 2)


def titled(title):
    return "\n" + ruler(title) + "\n\n"


MENU = ("\n" + titled("PICK A LOGIN/CONFIG OPTION") + "\n"
        " 1) Enter API keys\n"
        " 2) Enter login/password and create new a new set of API keys\n"
        " 3) Send a password reset link so I can try (2)\n\n >> ")

INPUT_API_KEYS_INTRO = (titled("INPUT API KEYS")
                        + "So you have your API keys. Awesome! We just need you to share\n"
                          "them and we will set up your account\n\n")
INPUT_API_KEYS = INPUT_API_KEYS_INTRO + "Company name: API Key: Secret Key: "

ACCESS_CHECKED = ("Checking API access (*---------) \r" + " " * 36 + "\n"
                  "API Authentication Success!" + " " * 18 + "\n\n"
                  "It looks like you are ready to go!\n")

ACCOUNT_LOGIN = (titled("ACCOUNT LOGIN")
                 + "Enter your company name/email and password and we'll create new\n"
                   "API keys for the CLI.\n\nCompany (or email): Password: ")

PASSWORD_RESET = (titled("REQUEST PASSWORD RESET LINK")
                  + "If for whatever reason you can't seem to figure out your password\n"
                    "we'll be happy to email you a link that you can use to reset your\n"
                    "password. Just enter your email or company name below, check your\n"
                    "email, click the link and follow the instructions.\n\n"
                    "Email or Company: ")

VERIFICATION_CODE = (titled("VERIFICATION CODE")
                     + "We emailed you a verification code to the email address you\n"
                       "entered on our site. We need it to make sure we know you. I mean,\n"
                       "you could be anybody right? If you don't have a code you can get\n"
                       f"one by heading to {SIGNUP_SITE}\n\n"
                       "Please enter that code now: ")

INVALID_CODE = ("\nThat code isn't valid :( \n\n"
                "We're going to need you to enter that again. Or go get one by\n"
                f"entering your email address at {SIGNUP_SITE} and we'll\n"
                "email you a new one.\n\nValidation code: ")

ORGANIZATION_NAME = (titled("ORGANIZATION NAME")
                     + "We need a name for your organization. All projects you create\n"
                       "will belong to this organization. The organization name must\n"
                       "be between 3 and 20 characters and only a-z 0-9 underscore and\n"
                       "hyphen characters allowed. This name is not visible to your\n"
                       "users, it's merely used to manage your account with us, and to\n"
                       "identify yourself for API calls.\n\nOrganization name: ")

NAME_TAKEN = ("\nThat company name is not available. Let's give that another shot!\n\n"
              "Organization name: ")

PASSWORD_TITLE = titled("PASSWORD")
CHOOSE_PASSWORD = PASSWORD_TITLE + "Enter a password: Confirm password: "

# One request through the runner: its first frame, then the line blanked.
REQUEST = "Performing magic (*---------) \r" + " " * 42


def registering(email):
    return (f"\nRegistering for email address: {email}\n\n"
            "Continue registering this address?(y/n)")


def new_key_report(key, secret):
    return golden("new_key_report.txt", key=key, secret=secret)


def wrote(path):
    return f"\nWrote configuration to: {path}\n\n"


def answers(*lines):
    return "".join(line + "\n" for line in lines)


def config_of(client):
    path = client.config_path
    # Wine shows the file's owner-only access list as mode bits of its own choosing; tuvo.exe's
    # unit tests check the list itself.
    if not WINDOWS:
        assert stat.S_IMODE(path.stat().st_mode) == 0o600
    lines = path.read_text().splitlines()
    assert [line.split(": ", 1)[0] for line in lines] == ["company", "key", "secret"]
    return dict(line.split(": ", 1) for line in lines)


def key_row(listing, key):
    """The table row of the key in a `keys list` screen, cells trimmed."""
    for line in listing.splitlines():
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        if cells and cells[0].startswith(key):
            return cells
    raise AssertionError(f"{key} is not listed:\n{listing}")


CURRENT = "\u00a0<\u00a0CURRENT"


# Registration and sign-in.


@pytest.mark.windows
def test_registration_retries_a_wrong_code_and_a_taken_name_then_writes_a_working_file(
        client, service):
    email = f"{service.unique_company()}@example.test"
    code = service.invite(email, "New User")
    taken = service.new_account().company
    company = service.unique_company()
    path = client.shown_config_path

    run = client.run(input=answers("y", "NOTACODE23", code, "y", taken, PASSWORD, PASSWORD,
                                   company))

    config = config_of(client)
    assert config["company"] == company
    assert (one_frame(run.stdout), run.stderr, run.status) == (
        start(path) + VERIFICATION_CODE + REQUEST + INVALID_CODE + REQUEST + registering(email)
        + ORGANIZATION_NAME + CHOOSE_PASSWORD + REQUEST + NAME_TAKEN + REQUEST + REQUEST
        + new_key_report(config["key"], config["secret"]) + wrote(path), "", 0)

    listing = client.run("keys", "list")
    assert listing.status == 0, listing
    assert key_row(listing.stdout, config["key"])[:2] == [config["key"] + CURRENT,
                                                          "CLI generated key"]


@pytest.mark.arm64
@pytest.mark.windows
def test_api_keys_are_checked_and_the_company_is_stored_in_lower_case(client, service):
    account = service.new_account()
    path = client.shown_config_path

    run = client.run(input=answers("n", "1", account.company.upper(), account.key,
                                   account.secret))

    assert (one_frame(run.stdout), run.stderr, run.status) == (
        start(path) + MENU + INPUT_API_KEYS + ACCESS_CHECKED + wrote(path), "", 0)
    assert config_of(client) == {"company": account.company, "key": account.key,
                                 "secret": account.secret}
    listing = client.run("keys", "list")
    assert key_row(listing.stdout, account.key)[0] == account.key + CURRENT


@pytest.mark.windows
def test_a_login_with_the_email_stores_the_company_and_a_new_key_pair(client, service):
    account = service.new_account()
    path = client.shown_config_path

    run = client.run(input=answers("n", "2", f"{account.company}@example.test",
                                   service.password))

    config = config_of(client)
    assert config["company"] == account.company
    assert config["key"] != account.key
    assert (one_frame(run.stdout), run.stderr, run.status) == (
        start(path) + MENU + ACCOUNT_LOGIN + REQUEST + REQUEST
        + new_key_report(config["key"], config["secret"]) + wrote(path), "", 0)
    listing = client.run("keys", "list")
    assert key_row(listing.stdout, config["key"])[0] == config["key"] + CURRENT
    assert key_row(listing.stdout, account.key)[0] == account.key


@pytest.mark.windows
def test_a_refused_login_shows_the_reason_and_writes_nothing(client, service):
    account = service.new_account()
    path = client.shown_config_path

    run = client.run(input=answers("n", "2", account.company, "not the password"))

    assert (one_frame(run.stdout), run.stderr, run.status) == (
        start(path) + MENU + ACCOUNT_LOGIN + REQUEST
        + "\nCouldn't log you in: Wrong company, e-mail or password\n\n", "", 0)
    assert not client.config_path.exists()


INVALID_OPTION = ("\nUh, that's not a valid option. You have to enter 1 2 or 3 only\n\n"
                  " >> ")


def access_refused(message):
    return ("Checking API access (*---------) \r" + " " * 36 + "\n"
            f"ERROR: {message}\n\n\n"
            "Check your internet connection or reconfigure your API keys\n\n"
            "Unfortunately we couldn't verify the API keys you entered..\n")


@pytest.mark.windows
def test_redirected_answers_lose_their_outer_blanks_but_keep_their_tabs(client, service):
    """A tab is part of an answer: "\ty" is a no, "\t1" is no option of the menu, and a
    company typed between tabs keeps them (so the service knows no such company)."""
    account = service.new_account()
    path = client.shown_config_path

    run = client.run(input=answers("\ty", "\t1", "  1  ", f"\t{account.company.upper()}\t",
                                   account.key, account.secret))

    assert (one_frame(run.stdout), run.stderr, run.status) == (
        start(path) + MENU + INVALID_OPTION + INPUT_API_KEYS + access_refused("unknown_key"),
        "", 0)
    assert not client.config_path.exists()


@pytest.mark.windows
@pytest.mark.parametrize("known", [True, False], ids=["known", "unknown"])
def test_a_command_without_configuration_runs_the_wizard_instead(client, service, known):
    """The service answers a reset request alike for known and unknown names, so the screen is
    the same; only a known name gets a mail."""
    user = f"{service.new_account().company}@example.test" if known else "nobody@example.test"
    path = client.shown_config_path
    verdict = "We found your account and sent you a reset email!"

    run = client.run("keys", "list", input=answers("n", "3", user))

    # The screen ends with the wizard: the command named on the line never runs.
    assert (one_frame(run.stdout), run.stderr, run.status) == (
        start(path) + MENU + PASSWORD_RESET + REQUEST + "\r" + " " * 32 + "\n" + verdict
        + "\n\n", "", 0)
    assert not client.config_path.exists()
    assert any(f"<{user}>" in mail for mail in service.mails()) == known


def test_an_unwritable_home_ends_with_the_reason_on_standard_error(client, service, tmp_path):
    account = service.new_account()
    gone = tmp_path / "no-such-home"
    passwd = tmp_path / "passwd"
    passwd.write_text(f"tuvo-test:x:{os.getuid()}:{os.getgid()}:Tuvo Test:{gone}:/bin/sh\n")
    path = gone / ".tuvo-io.yaml"

    run = client.run(input=answers("n", "1", account.company, account.key, account.secret),
                     env={"HOME": str(gone), "NSS_WRAPPER_PASSWD": str(passwd)})

    assert (one_frame(run.stdout), run.stderr, run.status) == (
        start(path) + MENU + INPUT_API_KEYS + ACCESS_CHECKED,
        f"Couldn't write the configuration file: {path}: No such file or directory\n", 1)
    assert not gone.exists()


def test_a_linked_configuration_file_is_written_where_the_link_leads(client, service, tmp_path):
    """Dotfile managers leave the file as a link, dangling until the first write."""
    account = service.new_account()
    (tmp_path / "dotfiles").mkdir()
    client.config_path.symlink_to("../dotfiles/tuvo-io.yaml")
    path = client.shown_config_path

    run = client.run(input=answers("n", "1", account.company, account.key, account.secret))

    assert (one_frame(run.stdout), run.stderr, run.status) == (
        start(path) + MENU + INPUT_API_KEYS + ACCESS_CHECKED + wrote(path), "", 0)
    assert os.readlink(client.config_path) == "../dotfiles/tuvo-io.yaml"
    assert config_of(client) == {"company": account.company, "key": account.key,
                                 "secret": account.secret}
    assert sorted(os.listdir(tmp_path / "dotfiles")) == ["tuvo-io.yaml"]


# The same paths at a console: the screen as drawn, answers echoed as typed (secrets not shown).


def converse(client, steps):
    """Runs the wizard at a console, typing each answer once its question shows. Gives the
    screen drawn and the exit status."""
    console = Console(client.spawn())
    for prompt, keys in steps:
        console.answer(prompt, keys)
    return console.finish()


@pytest.mark.windows
def test_registration_at_a_console(client, service):
    email = f"{service.unique_company()}@example.test"
    code = service.invite(email, "New User")
    company = service.unique_company()
    path = client.shown_config_path

    screen, status = converse(client, [
        ("?(y/n)", "y"), ("Please enter that code now: ", code), ("?(y/n)", "y"),
        ("Organization name: ", company), ("Enter a password: ", PASSWORD),
        ("Confirm password: ", PASSWORD)])

    config = config_of(client)
    assert config["company"] == company
    assert (screen, status) == (render(
        start(path) + "y\n" + VERIFICATION_CODE + code + "\n" + REQUEST + registering(email)
        + "y\n" + ORGANIZATION_NAME + company + "\n" + PASSWORD_TITLE + "Enter a password: \n"
        + "Confirm password: \n" + REQUEST + REQUEST
        + new_key_report(config["key"], config["secret"]) + wrote(path)), 0)


HOME, END, BACKSPACE, CTRL_U = "\x1b[H", "\x1b[F", "\x7f", "\x15"


# The console tuvo.exe meets may refuse virtual-terminal sequences (the legacy console, Windows
# before 10): its prompts then draw through the Console API, and the screen is the same.
@pytest.mark.arm64
@pytest.mark.windows
@pytest.mark.parametrize("legacy_console", [
    False, pytest.param(True, marks=pytest.mark.windows_only)],
    ids=["terminal", "console without virtual-terminal sequences"])
def test_api_keys_at_a_console(client, service, legacy_console, tmp_path):
    console_screen = tmp_path / "console-screen.txt"
    if legacy_console:
        client.program = WINDOWS_LEGACY_CONSOLE_EXE
        client.env["TUVO_CONSOLE_SCREEN_FILE"] = windows_path(console_screen)
    account = service.new_account()
    path = client.shown_config_path
    company = account.company.upper()
    # The company name is typed with corrections: a line that fills the row to its last column,
    # taken back whole; then the name without its first letter, a slip taken back, and the first
    # letter put in front.
    edited = ("x" * (80 - len("Company name: ")) + CTRL_U + company[1:] + "X" + BACKSPACE + HOME
              + company[0] + END)

    screen, status = converse(client, [
        ("?(y/n)", "n"), (" >> ", "1"), ("Company name: ", edited),
        ("API Key: ", account.key), ("Secret Key: ", account.secret)])

    expected = render(
        start(path) + "n\n" + MENU + "1\n" + INPUT_API_KEYS_INTRO
        + f"Company name: {company}\nAPI Key: {account.key}\nSecret Key: \n"
        + ACCESS_CHECKED + wrote(path))
    assert (screen, status) == (expected, 0)
    if legacy_console:
        # The console's own screen buffer, whose height may keep only the last rows.
        held = console_screen.read_text(encoding="utf-8").rstrip("\n").split("\n")
        assert len(held) >= 20
        assert held == expected.rstrip("\n").split("\n")[-len(held):]
    assert config_of(client) == {"company": account.company, "key": account.key,
                                 "secret": account.secret}


# Ctrl+C at a console.

# (the questions answered before, with their answers; the question interrupted, as shown)
INTERRUPTIONS = [
    ([], "Are you creating a new account?(y/n)"),
    ([("?(y/n)", "n")], " >> "),
    ([("?(y/n)", "n"), (" >> ", "1"), ("Company name: ", "acme"), ("API Key: ", "key")],
     "Secret Key: "),
    ([("?(y/n)", "n"), (" >> ", "2"), ("Company (or email): ", "acme")], "Password: "),
    ([("?(y/n)", "y")], "Please enter that code now: "),
]


HIDDEN_QUESTIONS = {"Secret Key: ", "Password: "}


# Ctrl+D ends a question also when something is already typed.
@pytest.mark.parametrize("typed, key", [("", "\x03"), ("ab", "\x04")],
                         ids=["ctrl-c", "ctrl-d after typing"])
@pytest.mark.parametrize("answered, question", INTERRUPTIONS,
                         ids=["new account", "menu", "secret key", "password", "code"])
def test_ctrl_c_or_ctrl_d_at_a_question_ends_quietly_and_restores_the_terminal(
        client, answered, question, typed, key):
    # A shell around the program reads the terminal settings before and after it.
    shell = pexpect.spawn(
        "/bin/sh", ["-c", 'stty -g; "$@"; echo "status=$?"; stty -g', "sh", *client.command([])],
        env=client.environment(), cwd=str(client.home), encoding="utf-8",
        dimensions=(24, 80), timeout=30)
    shell.expect(r"(\S+)\r\n")
    before = shell.match.group(1)
    for prompt, answer in answered:
        shell.expect_exact(prompt)
        shell.send(answer + "\r")
    shell.expect_exact(question)
    shell.send(typed + key)
    shell.expect(r"status=(\d+)\r\n(\S+)\r\n")
    echo = "" if question in HIDDEN_QUESTIONS else typed
    assert shell.before == echo + "\r\n", "nothing is printed after the interrupted question"
    assert shell.match.group(1) == "0"
    assert shell.match.group(2) == before
    shell.expect(pexpect.EOF)
    assert not (client.home / ".tuvo-io.yaml").exists()
