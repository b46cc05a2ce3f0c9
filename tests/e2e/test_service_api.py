"""tuvo-server's API calls one by one: keys, projects, sign-in and reset, usage counting and
limits, the reply format and the request log."""

import concurrent.futures
import re
import socket
import sqlite3
import ssl
import time

from test_service import login, retry_when_rate_limited


def test_key_pairs_are_created_listed_and_deleted(service):
    acme, other = service.new_account(), service.new_account()
    status, pair = service.signed("POST", f"/{acme.company}/keys", acme, {"description": "ci"})
    assert status == 200
    assert re.fullmatch(r"[A-Z2-9]{20}", pair["public_key"])
    assert re.fullmatch(r"[0-9a-f]{64}", pair["secret_key"])
    # An empty body creates a key without a description.
    status, bare = service.signed("POST", f"/{acme.company}/keys", acme)
    assert status == 200

    status, reply = service.request("GET", f"/{acme.company}/keys",
                                    service.sign(pair["public_key"], pair["secret_key"]))
    assert status == 200
    keys = reply["keys"]
    assert [(k["key"], k["description"]) for k in keys] == [
        (acme.key, "First key"), (pair["public_key"], "ci"), (bare["public_key"], "")]
    assert all(isinstance(k["created"], int) for k in keys)
    assert [k["created"] for k in keys] == sorted(k["created"] for k in keys)
    assert abs(keys[-1]["created"] - time.time()) < 60

    path = f"/{acme.company}/keys/{pair['public_key']}"
    assert service.signed("DELETE", path, acme) == (200, {})
    assert service.signed("DELETE", path, acme) == (404, {"error": "No such key"})
    assert service.request("GET", f"/{acme.company}/ping",
                           service.sign(pair["public_key"], pair["secret_key"])) == (
        401, {"error": "unknown_key"})
    # Another company's key cannot be deleted through this company.
    assert service.signed("DELETE", f"/{acme.company}/keys/{other.key}", acme)[0] == 404
    assert service.signed("GET", f"/{other.company}/ping", other)[0] == 200
    # An encoded slash stays inside its segment.
    assert service.signed("DELETE", f"/{acme.company}/keys/A%2FB", acme) == (
        404, {"error": "No such key"})

    for body, error in (({"description": 7}, "The key description must be a text"),
                        ({"description": "x" * 201},
                         "Key descriptions are up to 200 characters without control characters")):
        assert service.signed("POST", f"/{acme.company}/keys", acme, body) == (400, {"error": error})


def test_keys_stop_at_the_plans_bound(service):
    acme = service.new_account(plan="io.trial")
    service.add_keys(acme, 48)  # with the first key, one short of the trial's 50

    def call(method, path, body=None):  # more calls than the trial's 10 a second
        return retry_when_rate_limited(lambda: service.signed(method, f"/{acme.company}{path}",
                                                              acme, body))

    status, last = call("POST", "/keys", {"description": "the 50th"})
    assert status == 200
    refused = (403, {"error": "Key limit reached: the io.trial plan allows 50 API keys; "
                              "delete one to create another"})
    assert call("POST", "/keys", {"description": "the 51st"}) == refused
    keys = call("GET", "/keys")[1]["keys"]
    assert len(keys) == 50 and keys[-1]["key"] == last["public_key"]
    assert call("DELETE", f"/keys/{last['public_key']}") == (200, {})
    assert call("POST", "/keys")[0] == 200
    assert call("POST", "/keys") == refused


def test_projects_follow_the_name_rules_and_the_plan(service):
    acme = service.new_account(plan="io.trial")

    def call(method, path):  # more calls than the trial's 10 a second
        return retry_when_rate_limited(lambda: service.signed(method, f"/{acme.company}{path}",
                                                              acme))

    for name in ("web", "a", "x" * 40):
        status, reply = call("POST", f"/projects/{name}")
        assert status == 200
        assert reply["name"] == name and abs(reply["created"] - time.time()) < 60

    assert call("POST", "/projects/more") == (
        403, {"error": "Project limit reached: the io.trial plan allows 3 projects"})
    assert call("POST", "/projects/web") == (409, {"error": "A project named web already exists"})
    rule = {"error": "Project names are 1 to 40 characters of a-z, 0-9 and -"}
    for name in ("x" * 41, "Web", "my_app", "a%2Fb", "a%20b", "caf%C3%A9"):
        assert call("POST", f"/projects/{name}") == (400, rule), name

    status, reply = call("GET", "/projects")
    assert [p["name"] for p in reply["projects"]] == ["web", "a", "x" * 40]
    assert call("DELETE", "/projects/a") == (200, {})
    assert call("DELETE", "/projects/a") == (404, {"error": "No such project: a"})
    assert call("POST", "/projects/more")[0] == 200
    assert call("GET", "/status")[1]["projects"] == {"used": 3}


def test_login_by_company_or_email(service):
    acme = service.new_account()
    email = f"{acme.company}@example.test"
    for typed in (acme.company, acme.company.upper(), email, email.upper()):
        status, reply = service.request("POST", "/account/login",
                                        body={"login": typed, "password": service.password})
        assert status == 200, typed
        assert reply["company"] == acme.company
        assert service.request("GET", f"/{acme.company}/ping", {"x-tuvo-token": reply["jwt"]})[0] == 200

    refused = (401, {"error": "Wrong company, e-mail or password"})
    for typed, password in ((acme.company, "wrong password"), ("nobody-here", service.password),
                            (acme.company, "")):
        assert service.request("POST", "/account/login",
                               body={"login": typed, "password": password}) == refused


def test_password_guessing_is_refused_after_ten_failures(service):
    """Even the right password is refused then from that address, before any hashing; other
    accounts are not."""
    acme, globex = service.new_account(), service.new_account()
    wrong = (401, {"error": "Wrong company, e-mail or password"})
    for _ in range(10):
        assert service.request("POST", "/account/login", body={
            "login": acme.company, "password": "a guess"}) == wrong
    throttled = (429, {"error": "Too many failed logins; try again later"})
    for password in ("a guess", service.password):
        assert service.request("POST", "/account/login", body={
            "login": f"{acme.company}@example.test", "password": password}) == throttled
    assert login(service, globex.company)


def test_password_reset_mails_a_one_time_link(service):
    acme = service.new_account()
    email = f"{acme.company}@example.test"
    # The answer tells nobody whether an account exists.
    assert service.request("POST", "/account/reset", body={"user": "nobody-here"}) == (200, {})

    session = login(service, acme.company, service.password)
    assert service.request("POST", "/account/reset", body={"user": email}) == (200, {})
    mail = next(m for m in reversed(service.mails()) if f"<{email}>" in m)
    assert "Subject: Reset your Tuvo IO password" in mail
    token = re.search(r"reset\?token=([A-Za-z0-9_-]+)", mail).group(1)

    assert service.request("POST", f"/account/reset/{token}", body={"password": "short"}) == (
        400, {"error": "Passwords need at least 8 characters"})
    assert service.request("POST", f"/account/reset/{token}",
                           body={"password": "a new password"}) == (200, {})
    new_session = login(service, acme.company, "a new password")
    assert service.request("POST", "/account/login", body={
        "login": acme.company, "password": service.password})[0] == 401
    # The new password ends the session of the old one, however soon after it was opened.
    ping = f"/{acme.company}/ping"
    assert service.request("GET", ping, {"x-tuvo-token": session}) == (
        401, {"error": "token_revoked"})
    assert service.request("GET", ping, {"x-tuvo-token": new_session})[0] == 200
    assert service.request("POST", f"/account/reset/{token}", body={"password": "another one"}) == (
        400, {"error": "This reset link is unknown, used or expired"})


def status_of(service, account):
    status, reply = service.signed("GET", f"/{account.company}/status", account)
    assert status == 200, reply
    return reply


def test_status_reports_plan_and_usage(service):
    acme = service.new_account()
    for _ in range(3):
        service.signed("GET", f"/{acme.company}/ping", acme)
    assert service.signed("GET", f"/{acme.company}/ping", acme._replace(secret="0" * 64))[0] == 401
    reply = status_of(service, acme)
    assert reply["account"]["company"] == acme.company
    assert reply["account"]["email"] == f"{acme.company}@example.test"
    assert abs(reply["account"]["signed_up"] - time.time()) < 60
    assert reply["subscription"] == {"type": "io.pro", "trial_left": 0, "level": 2}
    assert reply["limits"] == {"projects": 50, "monthly": 1_000_000, "rate": 100}
    # Three pings and the status call itself; the refused signature does not count.
    counts = {"used": 4, "rate_limited": 0, "use_limited": 0}
    assert reply["usage"] == {"today": counts, "this_month": counts}


def test_calls_over_the_rate_are_refused_and_counted(service):
    acme = service.new_account(plan="io.trial")  # 10 a second
    statuses = []
    with concurrent.futures.ThreadPoolExecutor(12) as pool:
        for _ in range(5):  # bursts of 40 until one outruns the rate
            statuses += pool.map(lambda _: service.signed("GET", f"/{acme.company}/ping", acme)[0],
                                 range(40))
            if 429 in statuses:
                break
    assert set(statuses) == {200, 429}
    time.sleep(1.1)
    usage = status_of(service, acme)["usage"]["today"]
    assert usage == {"used": statuses.count(200) + 1, "rate_limited": statuses.count(429),
                     "use_limited": 0}


def stored_usage(service, account):
    with sqlite3.connect(service.db) as db:
        return db.execute("SELECT SUM(used), SUM(rate_limited), SUM(use_limited) FROM usage "
                          "WHERE company_id = "
                          "(SELECT id FROM companies WHERE name = ?)",
                          (account.company,)).fetchone()


def test_calls_over_the_monthly_allowance_are_refused(service):
    acme = service.new_account(plan="io.trial")  # 10,000 a month
    # The month's earlier use, as stored before this service counted any call of the account.
    with sqlite3.connect(service.db) as db:
        db.execute("INSERT INTO usage (company_id, day, used) SELECT id, ?, 9999 FROM companies "
                   "WHERE name = ?", (int(time.strftime("%Y%m01", time.gmtime())), acme.company))
    assert service.signed("GET", f"/{acme.company}/ping", acme)[0] == 200
    assert service.signed("GET", f"/{acme.company}/ping", acme) == (
        429, {"error": "Monthly limit reached: 10000 requests a month"})
    # Counts reach the database within a second.
    deadline = time.monotonic() + 5
    while stored_usage(service, acme) != (10000, 0, 1) and time.monotonic() < deadline:
        time.sleep(0.1)
    assert stored_usage(service, acme) == (10000, 0, 1)


def test_usage_counts_survive_a_restart(service):
    acme = service.new_account()
    for _ in range(3):
        assert service.signed("GET", f"/{acme.company}/ping", acme)[0] == 200
    service.restart()
    assert status_of(service, acme)["usage"]["today"]["used"] == 4


def test_every_reply_is_json(service):
    acme = service.new_account()
    cases = [
        ("GET", "/nowhere", None, 404, "Not found"),
        ("GET", "", None, 404, "Not found"),
        ("PATCH", f"/{acme.company}/ping", None, 405, "Method not allowed"),
        ("GET", "/account/login", None, 405, "Method not allowed"),
        ("GET", f"/{acme.company}/projects/%zz/settings", None, 400,
         "Malformed percent escape in the path"),
        ("POST", "/account/login", "{not json", 400, "The request body is not valid JSON"),
        ("POST", "/account/login", "[1, 2]", 400, "The request body must be a JSON object"),
        ("POST", "/account/login", "[" * 100 + "]" * 100, 400, "The request body is nested too deeply"),
        ("POST", "/account/login", {"login": 5, "password": "x"}, 400,
         'The request needs "login" as a text'),
        ("POST", "/account/login", "x" * 70000, 413, "Request body too large"),
    ]
    for method, path, body, status, error in cases:
        assert service.request(method, path, service.sign(acme.key, acme.secret), body) == (
            status, {"error": error}), (method, path)


def test_a_post_without_length_is_answered_at_once(service):
    raw = socket.create_connection(("127.0.0.1", service.port), timeout=3)
    tls = ssl.create_default_context(cafile=service.ca_file).wrap_socket(
        raw, server_hostname="localhost")
    tls.sendall(b"POST /v1/account/login HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n")
    reply = b""
    while chunk := tls.recv(4096):
        reply += chunk
    tls.close()
    assert reply.startswith(b"HTTP/1.1 400")
    assert reply.endswith(b'{"error":"The request needs \\"login\\" as a text"}')


def test_the_log_has_one_line_per_request_and_no_secrets(service):
    email = f"{service.unique_company()}@example.test"
    code = service.invite(email, "Dee")
    company = service.unique_company()
    secret_password = "pw-" + company
    assert service.request("GET", f"/account/signup_code/{code}")[0] == 200
    jwt = service.request("POST", "/account/signup", body={
        "code": code, "company": company, "password": secret_password})[1]["jwt"]
    status, pair = service.request("POST", f"/{company}/keys", {"x-tuvo-token": jwt})
    headers = service.sign(pair["public_key"], pair["secret_key"])
    assert service.request("GET", f"/{company}/ping", headers)[0] == 200
    assert service.request("POST", "/account/reset", body={"user": company})[0] == 200
    mail = next(m for m in reversed(service.mails()) if "Subject: Reset" in m and email in m)
    token = re.search(r"token=([A-Za-z0-9_-]+)", mail).group(1)
    assert service.request("POST", f"/account/reset/{token}",
                           body={"password": "pw2-" + company})[0] == 200
    # Paths a little off the secret routes are refused, and logged without their secret part.
    near_misses = [("POST", f"/account/reset/{token}/", 404),
                   ("GET", f"/account/signup_code/{code}/x", 404),
                   ("GET", f"/account/reset/{token}", 405),
                   ("POST", f"//account/reset/{token}", 404),
                   ("POST", f"/account/%72eset/{token}", 404),
                   ("GET", f"//account/signup_code/{code}", 404)]
    for method, path, status in near_misses:
        assert service.request(method, path)[0] == status, path

    log = service.log_text()
    for secret in (code, secret_password, jwt, pair["secret_key"], headers["x-tuvo-signature"],
                   token):
        assert secret not in log
    assert re.search(r"^\S+ GET /v1/account/signup_code/\{code\} 200 \d+\.\d{3}ms anonymous$",
                     log, re.M)
    assert re.search(rf"^\S+ POST /v1/{company}/keys 200 \d+\.\d{{3}}ms token$", log, re.M)
    assert re.search(rf"^\S+ GET /v1/{company}/ping 200 \d+\.\d{{3}}ms signed$", log, re.M)
    for method, pattern, status in (("POST", "reset/{token}", 200), ("POST", "reset/{token}", 404),
                                    ("GET", "signup_code/{code}", 404),
                                    ("GET", "reset/{token}", 405)):
        assert re.search(rf"^\S+ {method} /v1/account/{re.escape(pattern)} {status} "
                         r"\d+\.\d{3}ms anonymous$", log, re.M), (method, pattern, status)
    assert re.search(rf"^\S+ mail to {re.escape(email)} \"Reset your Tuvo IO password\" in \S+$",
                     log, re.M)
