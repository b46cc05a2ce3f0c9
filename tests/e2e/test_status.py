"""The account status report end to end, for a trial and for a paid account."""

import time

import pytest

from signed_in import MAGIC, configure, run_screen

# Every test here holds for tuvo.exe too.
pytestmark = pytest.mark.windows


def status_reply(service, account):
    status, reply = service.signed("GET", f"/{account.company}/status", account)
    assert status == 200
    return reply


def report(account, reply, subscription, limits):
    """The whole report. `reply` is the status read just before the command ran, so the
    command's own request adds one to each usage count."""
    signed_up = time.strftime("%a %b %e %H:%M:%S UTC %Y", time.gmtime(reply["account"]["signed_up"]))
    month = reply["usage"]["this_month"]["used"] + 1
    today = reply["usage"]["today"]["used"] + 1
    return (
        MAGIC + "\n"
        "======================= ACCOUNT INFO =======================\n"
        "\n"
        f"Company:   {account.company}\n"
        f"Email:     {account.company}@example.test\n"
        f"Signed up: {signed_up}\n"
        "\n"
        "=================== SUBSCRIPTION STATUS ====================\n"
        "\n" + subscription + "\n"
        "====================== ACCOUNT LIMITS ======================\n"
        "\n" + limits + "\n"
        "====================== CURRENT USAGE =======================\n"
        "\n"
        f"API usage month: {month}\n"
        f"API usage today: {today}\n"
        "\n"
    )


def test_trial_account(service, tuvo):
    account = service.new_account(plan="io.trial", trial_ends=int(time.time()) + 3 * 86400 + 3600)
    configure(tuvo, service, account)
    reply = status_reply(service, account)
    trial = (
        "Status:      Trial\n"
        "Expires in:  3 days from now\n"
        "\n"
        "Visit https://app.tuvo.io to upgrade\n"
    )
    limits = "Projects: 3 0% used\nAPI Hits: 10000 0% used\nAPI Rate: 10\n"
    assert run_screen(tuvo, "status") == (report(account, reply, trial, limits), "", 0)


def test_paid_account_with_a_project(service, tuvo):
    account = service.new_account(plan="io.pro")
    configure(tuvo, service, account)
    assert service.signed("POST", f"/{account.company}/projects/forum", account)[0] == 200
    reply = status_reply(service, account)
    limits = "Projects: 50 2% used\nAPI Hits: 1000000 0% used\nAPI Rate: 100\n"
    assert run_screen(tuvo, "status", "ignored") == (report(account, reply, "", limits), "", 0)
