"""tuvo-server's administration commands and what it keeps on disk."""

import os
import re
import sqlite3
import stat
import subprocess

from service import TUVO_SERVER_BIN


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def test_help_names_every_command():
    completed = subprocess.run([TUVO_SERVER_BIN, "--help"], capture_output=True, text=True)
    assert completed.returncode == 0
    for command in ("serve", "invite", "create-account", "set-trial-end", "outbox"):
        assert re.search(rf"^  {command} --", completed.stdout, re.M), command
    assert "--pbkdf2-iterations" in completed.stdout
    assert ("--password shows it to other users of this machine in the\n"
            "      process list: prefer the others.") in completed.stdout


def test_usage_mistakes_are_reported(service):
    cases = [
        (["frobnicate"], 'unknown command "frobnicate"'),
        (["invite", "--email", "a@b.test"], "missing flag --name"),
        (["invite", "--email", "a@b.test", "--name", "A", "--colour", "red"], "unknown flag --colour"),
        (["invite", "--email", "not-an-address", "--name", "A"], "--email needs an e-mail address"),
        (["create-account", "--company", "Bad Name", "--email", "a@b.test", "--password",
          "long enough"], "Company names are 3 to 20 characters"),
        (["create-account", "--company", "okname", "--email", "a@b.test", "--password",
          "long enough", "--plan", "io.gold"], "--plan takes io.trial or io.pro"),
        (["set-trial-end", "--company", "x", "--at", "soon"], "--at takes a whole number"),
    ]
    for args, message in cases:
        completed = service.admin(*args, check=False)
        assert completed.returncode == 2, args
        assert message in completed.stderr, (args, completed.stderr)


def test_refusals_on_the_data_fail_with_status_1(service):
    acme = service.new_account()
    taken = service.admin("create-account", "--company", acme.company, "--email", "new@b.test",
                          "--password", "long enough", check=False)
    assert (taken.returncode, taken.stderr) == (1, "tuvo-server: username_taken\n")
    unknown = service.admin("set-trial-end", "--company", "nobody-here", "--at", "0", check=False)
    assert (unknown.returncode, unknown.stderr) == (1, "tuvo-server: no company named nobody-here\n")


def test_create_account_sets_plan_and_trial(service):
    company = service.unique_company()
    key, secret = service.admin("create-account", "--company", company, "--email",
                                f"{company}@example.test", "--password", "long enough",
                                "--plan", "io.trial", "--trial-ends", "4102444800").split()
    status, reply = service.request("GET", f"/{company}/status", service.sign(key, secret))
    assert status == 200
    assert reply["subscription"]["type"] == "io.trial"
    assert reply["limits"] == {"projects": 3, "monthly": 10000, "rate": 10}


def test_create_account_takes_the_password_off_the_command_line(service):
    """Standard input or the environment keep the password out of the process list."""
    def create(company, password_env=None, stdin=""):
        env = {**os.environ, "TUVO_SERVER_PBKDF2_ITERATIONS": "1000"}
        env.pop("TUVO_SERVER_PASSWORD", None)
        if password_env is not None:
            env["TUVO_SERVER_PASSWORD"] = password_env
        return subprocess.run([TUVO_SERVER_BIN, "create-account", "--db", service.db,
                               "--company", company, "--email", f"{company}@example.test"],
                              input=stdin, env=env, capture_output=True, text=True)

    ways = [("standard input", None, "from stdin 1\n", "from stdin 1"),
            ("standard input, CRLF", None, "from stdin 2\r\nrest\n", "from stdin 2"),
            ("environment", "from env var", "ignored\n", "from env var")]
    for name, password_env, stdin, password in ways:
        company = service.unique_company()
        completed = create(company, password_env, stdin)
        assert completed.returncode == 0, (name, completed.stderr)
        status, _ = service.request("POST", "/account/login",
                                    body={"login": company, "password": password})
        assert status == 200, name

    for stdin, message in (("", "tuvo-server: no password: give it on standard input, in "
                                "TUVO_SERVER_PASSWORD or with --password\n"),
                           ("short\n", "tuvo-server: Passwords need at least 8 characters\n")):
        completed = create(service.unique_company(), stdin=stdin)
        assert (completed.returncode, completed.stdout) == (2, ""), stdin
        assert completed.stderr == message + 'Run "tuvo-server --help" for usage.\n'


def test_invitations_reach_the_outbox(service):
    code = service.invite("eve@example.test", "Eve Example")
    assert re.fullmatch(r"[A-Z2-9]{10}", code)
    listing = service.admin("outbox")
    message = listing.split("==> ")[-1]
    assert re.match(r"\S+-verification\.txt <==\n", message)
    assert "To: Eve Example <eve@example.test>\n" in message
    assert f"\n    {code}\n" in message
    for path in os.listdir(service.outbox):
        assert mode(os.path.join(service.outbox, path)) == 0o600


def test_secrets_stay_out_of_reach(service):
    acme = service.new_account()
    code = service.invite("fay@example.test", "Fay")
    assert mode(service.db) == 0o600
    with sqlite3.connect(service.db) as db:
        assert db.execute("PRAGMA user_version").fetchone() == (4,)
        assert db.execute("PRAGMA journal_mode").fetchone() == ("wal",)
        stored_hash = db.execute("SELECT password_hash FROM companies WHERE name = ?",
                                 (acme.company,)).fetchone()[0]
        codes = [row[0] for row in db.execute("SELECT code_hash FROM invitations")]
    assert re.fullmatch(r"pbkdf2-sha256\$1000\$[A-Za-z0-9_-]{22}\$[A-Za-z0-9_-]{43}", stored_hash)
    assert service.password not in stored_hash
    assert code not in codes
