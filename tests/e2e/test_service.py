"""tuvo-server's guarantees: who may call, who may sign up, how settings change, and that
nothing is lost across a restart or under parallel writes."""

import base64
import concurrent.futures
import hashlib
import hmac
import json
import sqlite3
import time

# Every route that needs an account, with a body where the route reads one.
ACCOUNT_ROUTES = [
    ("GET", "/{c}/ping", None),
    ("GET", "/{c}/status", None),
    ("POST", "/{c}/keys", {"description": "x"}),
    ("GET", "/{c}/keys", None),
    ("DELETE", "/{c}/keys/NOSUCHKEY", None),
    ("GET", "/{c}/projects", None),
    ("POST", "/{c}/projects/web", None),
    ("DELETE", "/{c}/projects/web", None),
    ("GET", "/{c}/projects/web/settings", None),
    ("PUT", "/{c}/projects/web/settings", {"settings": {"public": "true"}}),
]


def login(service, login_text, password=None):
    status, reply = service.request("POST", "/account/login", body={
        "login": login_text, "password": password or service.password})
    assert status == 200, reply
    return reply["jwt"]


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def make_token(secret, claims, header=None):
    signed = (b64url(json.dumps(header or {"alg": "HS256", "typ": "JWT"}).encode()) + "." +
              b64url(json.dumps(claims).encode()))
    signature = hmac.new(secret.encode(), signed.encode(), hashlib.sha256).digest()
    return signed + "." + b64url(signature)


def service_token_secret(service):
    with sqlite3.connect(service.db) as db:
        return db.execute(
            "SELECT value FROM service_secrets WHERE name = 'token_signing'").fetchone()[0]


def test_only_valid_credentials_of_the_company_pass(service):
    acme, other = service.new_account(), service.new_account()
    now = int(time.time())
    secret = service_token_secret(service)
    token = login(service, acme.company)
    cases = [
        ("good signature", service.sign(acme.key, acme.secret), 200, None),
        ("signature 290 s old", service.sign(acme.key, acme.secret, now - 290), 200, None),
        ("good token", {"x-tuvo-token": token}, 200, None),
        ("signature and token: the signature counts",
         {**service.sign(acme.key, "0" * 64), "x-tuvo-token": token}, 401, "invalid_signature"),
        ("wrong secret", service.sign(acme.key, "0" * 64), 401, "invalid_signature"),
        ("unknown key", service.sign("NOSUCHKEY234567890AB", acme.secret), 401, "unknown_key"),
        ("key of another company", service.sign(other.key, other.secret), 401, "unknown_key"),
        ("timestamp 301 s old", service.sign(acme.key, acme.secret, now - 301), 401,
         "stale_timestamp"),
        ("timestamp 400 s ahead", service.sign(acme.key, acme.secret, now + 400), 401,
         "stale_timestamp"),
        ("timestamp not a number", {**service.sign(acme.key, acme.secret),
                                    "x-tuvo-timestamp": "12ab"}, 401, "invalid_timestamp"),
        ("signature missing", {"x-tuvo-key": acme.key, "x-tuvo-timestamp": str(now)}, 401,
         "missing_credentials"),
        ("token of another company", {"x-tuvo-token": login(service, other.company)}, 401,
         "invalid_token"),
        ("token past its expiry",
         {"x-tuvo-token": make_token(secret, {"sub": acme.company, "iat": now - 3601,
                                              "exp": now - 1})}, 401, "token_expired"),
        ("token signed with another secret",
         {"x-tuvo-token": make_token("not-the-secret", {"sub": acme.company, "iat": now,
                                                        "exp": now + 3600})}, 401,
         "invalid_token"),
        ("token with alg none",
         {"x-tuvo-token": make_token(secret, {"sub": acme.company, "iat": now, "exp": now + 60},
                                     {"alg": "none"})}, 401, "invalid_token"),
        ("token cut short", {"x-tuvo-token": token.rsplit(".", 1)[0]}, 401, "invalid_token"),
        ("no credentials", {}, 401, "missing_credentials"),
    ]
    for name, headers, status, reason in cases:
        got_status, reply = service.request("GET", f"/{acme.company}/ping", headers)
        assert got_status == status, (name, reply)
        assert reply == ({"company": acme.company} if status == 200 else {"error": reason}), name


def test_every_account_route_needs_credentials(service):
    acme = service.new_account()
    for method, path, body in ACCOUNT_ROUTES:
        status, reply = service.request(method, path.format(c=acme.company), body=body)
        assert (status, reply) == (401, {"error": "missing_credentials"}), (method, path)


def test_ended_trial_refuses_every_authenticated_call(service):
    acme = service.new_account(plan="io.trial")
    token = login(service, acme.company)
    assert service.signed("GET", f"/{acme.company}/ping", acme)[0] == 200

    service.admin("set-trial-end", "--company", acme.company, "--at", str(int(time.time()) - 1))
    for credentials in (service.sign(acme.key, acme.secret), {"x-tuvo-token": token}):
        for method, path, body in ACCOUNT_ROUTES:
            status, reply = service.request(method, path.format(c=acme.company), credentials,
                                            body)
            assert (status, reply) == (403, {"error": "Trial expired"}), (method, path)
    # Calls without an account, and bad credentials, are not about the trial.
    assert service.request("GET", "/settings_describe")[0] == 200
    assert service.request("GET", f"/{acme.company}/ping")[0] == 401

    service.admin("set-trial-end", "--company", acme.company, "--at", str(int(time.time()) + 600))
    status, reply = service.signed("GET", f"/{acme.company}/status", acme)
    assert status == 200
    assert 0 < reply["subscription"]["trial_left"] <= 600
    # A paid plan has no trial to end.
    pro = service.new_account(plan="io.pro", trial_ends=0)
    assert service.signed("GET", f"/{pro.company}/ping", pro)[0] == 200


def test_signup_with_an_invitation(service):
    email = f"{service.unique_company()}@example.test"
    code = service.invite(email, "Ann Example")
    assert any(code in mail and email in mail for mail in service.mails())

    for typed in (code, code.lower()):
        status, reply = service.request("GET", f"/account/signup_code/{typed}")
        assert (status, reply) == (200, {"user": {"email": email, "name": "Ann Example"}})

    company = service.unique_company()
    status, reply = service.request("POST", "/account/signup", body={
        "code": code, "company": company, "password": "long enough"})
    assert status == 200, reply
    status, reply = service.request("GET", f"/{company}/status", {"x-tuvo-token": reply["jwt"]})
    assert status == 200
    assert reply["account"]["email"] == email
    assert reply["subscription"]["type"] == "io.trial"
    assert 14 * 86400 - 60 < reply["subscription"]["trial_left"] <= 14 * 86400
    assert login(service, company, "long enough")

    used = (410, {"error": "This verification code has already been used"})
    assert service.request("GET", f"/account/signup_code/{code}") == used
    assert service.request("POST", "/account/signup", body={
        "code": code, "company": service.unique_company(), "password": "long enough"}) == used


def test_signup_refusals_leave_the_code_usable(service):
    taken = service.new_account().company
    code = service.invite(f"{service.unique_company()}@example.test", "Bea")
    rule = "Company names are 3 to 20 characters of a-z, 0-9, _ and -"
    cases = [
        ("taken name", {"company": taken}, 409, "username_taken"),
        ("too short", {"company": "ab"}, 400, rule),
        ("too long", {"company": "a" * 21}, 400, rule),
        ("capital letter", {"company": "Acme"}, 400, rule),
        ("blank", {"company": "ac me"}, 400, rule),
        ("dot", {"company": "ac.me"}, 400, rule),
        ("short password", {"password": "short"}, 400, "Passwords need at least 8 characters"),
        ("unknown code", {"code": "NOTACODE23"}, 404, "Unknown verification code"),
        ("company missing", {"company": None}, 400, 'The request needs "company" as a text'),
    ]
    for name, change, status, error in cases:
        body = {"code": code, "company": service.unique_company(), "password": "long enough"}
        body.update(change)
        body = {k: v for k, v in body.items() if v is not None}
        assert service.request("POST", "/account/signup", body=body) == (status, {"error": error}), name

    good = {"code": code, "company": "ok_name-" + service.unique_company()[-6:],
            "password": "long enough"}
    assert service.request("POST", "/account/signup", body=good)[0] == 200
    assert service.request("GET", "/account/signup_code/NOTACODE23") == (
        404, {"error": "Unknown verification code"})


def test_racing_signups_with_one_code_make_one_account(service):
    code = service.invite(f"{service.unique_company()}@example.test", "Cy")
    companies = [service.unique_company() for _ in range(8)]
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        statuses = list(pool.map(lambda company: service.request(
            "POST", "/account/signup",
            body={"code": code, "company": company, "password": "long enough"})[0], companies))
    assert sorted(statuses) == [200] + [410] * 7


def settings_of(service, account, project):
    status, reply = service.signed("GET", f"/{account.company}/projects/{project}/settings",
                                   account)
    assert status == 200, reply
    return reply["settings"]


def test_settings_catalogue_and_changes(service):
    status, reply = service.request("GET", "/settings_describe")
    assert status == 200
    catalogue = reply["settings_info"]
    assert len(catalogue) >= 8
    assert {info["type"] for info in catalogue.values()} == {"boolean", "text"}
    assert any(info["read_only"] for info in catalogue.values())
    for info in catalogue.values():
        assert isinstance(info["default"], bool) == (info["type"] == "boolean")
        assert info["description"]

    acme = service.new_account()
    assert service.signed("POST", f"/{acme.company}/projects/web", acme)[0] == 200
    defaults = {name: info["default"] for name, info in catalogue.items()}
    assert settings_of(service, acme, "web") == defaults

    change = {"public": "true", "allow_signups": "false", "locale": "de"}
    status, reply = service.signed("PUT", f"/{acme.company}/projects/web/settings", acme,
                                   {"settings": change})
    expected = {**defaults, "public": True, "allow_signups": False, "locale": "de"}
    assert (status, reply) == (200, {"settings": expected})
    assert settings_of(service, acme, "web") == expected


def test_a_bad_name_or_value_rejects_the_whole_change(service):
    acme = service.new_account()
    assert service.signed("POST", f"/{acme.company}/projects/web", acme)[0] == 200
    before = settings_of(service, acme, "web")
    cases = [
        ({"public": "true", "no_such_setting": "x"}, "Unknown setting: no_such_setting"),
        ({"public": "true", "region": "us-east"}, "Setting region is read-only"),
        ({"locale": "fr", "public": "yes"}, "Setting public takes true or false"),
        ({"locale": "fr", "display_name": 5},
         "Setting display_name takes a text of up to 1000 characters"),
    ]
    for change, error in cases:
        status, reply = service.signed("PUT", f"/{acme.company}/projects/web/settings", acme,
                                       {"settings": change})
        assert (status, reply) == (400, {"error": error}), change
        assert settings_of(service, acme, "web") == before, change

    for body in ({}, {"settings": ["public"]}):
        status, reply = service.signed("PUT", f"/{acme.company}/projects/web/settings", acme,
                                       body)
        assert (status, reply) == (400, {"error": 'The request needs "settings" as an object'})
    status, reply = service.signed("GET", f"/{acme.company}/projects/nope/settings", acme)
    assert (status, reply) == (404, {"error": "No such project: nope"})


def test_restart_keeps_everything(service):
    acme = service.new_account()
    token = login(service, acme.company)
    status, new_key = service.signed("POST", f"/{acme.company}/keys", acme, {"description": "ci"})
    assert status == 200
    assert service.signed("POST", f"/{acme.company}/projects/web", acme)[0] == 200
    assert service.signed("PUT", f"/{acme.company}/projects/web/settings", acme,
                          {"settings": {"locale": "sv"}})[0] == 200
    before = {path: service.signed("GET", f"/{acme.company}/{path}", acme)[1]
              for path in ("keys", "projects", "projects/web/settings")}

    service.restart()

    for path, reply in before.items():
        assert service.signed("GET", f"/{acme.company}/{path}", acme) == (200, reply), path
    # The token signing secret and the new key's secret survive too.
    assert service.request("GET", f"/{acme.company}/ping", {"x-tuvo-token": token})[0] == 200
    assert service.request("GET", f"/{acme.company}/ping",
                           service.sign(new_key["public_key"], new_key["secret_key"]))[0] == 200


def retry_when_rate_limited(call, attempts=50):
    for _ in range(attempts):
        status, reply = call()
        if status != 429:
            break
        time.sleep(0.2)
    return status, reply


def test_parallel_creates_lose_nothing(service):
    acme = service.new_account()
    keys, projects = 120, 60  # the io.pro plan allows 50 projects

    def create_key(i):
        return retry_when_rate_limited(lambda: service.signed(
            "POST", f"/{acme.company}/keys", acme, {"description": f"key {i}"}))[0]

    def create_project(i):
        return retry_when_rate_limited(lambda: service.signed(
            "POST", f"/{acme.company}/projects/p{i}", acme))[0]

    with concurrent.futures.ThreadPoolExecutor(16) as pool:
        key_statuses = list(pool.map(create_key, range(keys)))
        project_statuses = list(pool.map(create_project, range(projects)))

    assert key_statuses == [200] * keys
    assert sorted(project_statuses) == [200] * 50 + [403] * 10
    # The burst has used this second's rate, so the reads may be told to wait too.
    status, listed = retry_when_rate_limited(
        lambda: service.signed("GET", f"/{acme.company}/keys", acme))
    assert status == 200
    assert len(listed["keys"]) == keys + 1
    assert {k["description"] for k in listed["keys"]} == {"First key"} | {
        f"key {i}" for i in range(keys)}
    status, listed = retry_when_rate_limited(
        lambda: service.signed("GET", f"/{acme.company}/projects", acme))
    assert (status, len(listed["projects"])) == (200, 50)
    with sqlite3.connect(service.db) as db:
        company_id = db.execute("SELECT id FROM companies WHERE name = ?",
                                (acme.company,)).fetchone()[0]
        assert db.execute("SELECT COUNT(*) FROM api_keys WHERE company_id = ?",
                          (company_id,)).fetchone()[0] == keys + 1
        assert db.execute("SELECT COUNT(*) FROM projects WHERE company_id = ?",
                          (company_id,)).fetchone()[0] == 50
