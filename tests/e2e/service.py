"""Starts tuvo-server once per test session, with fresh certificates and a fresh database.

The `service` fixture listens on the port of the client's build-time endpoint
(TUVO_ENDPOINT_SERVER, "localhost:18443" in the dev preset), so the development client reaches
it once it trusts the local authority: `tuvo.env.update(service.client_env)`.
"""

import hashlib
import hmac
import http.client
import itertools
import json
import os
import signal
import socket
import sqlite3
import ssl
import subprocess
import time
from pathlib import Path
from typing import NamedTuple

import pytest

SOURCE_DIR = Path(os.environ.get("TUVO_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ.get("TUVO_BUILD_DIR", SOURCE_DIR / "build" / "dev"))
TUVO_SERVER_BIN = os.environ.get("TUVO_SERVER_BIN", str(BUILD_DIR / "server" / "tuvo-server"))
ENDPOINT = os.environ.get("TUVO_ENDPOINT_SERVER", "localhost:18443")

# Password hashing is a production-strength setting; tests keep it cheap.
PBKDF2_ITERATIONS = "1000"
START_TIMEOUT = 15
STOP_TIMEOUT = 15


class Account(NamedTuple):
    company: str
    key: str
    secret: str


class Service:
    """A running tuvo-server and the ways tests talk to it and administer it."""

    # Every account made by new_account() has this password and the e-mail
    # "<company>@example.test".
    password = "correct-horse-9"

    def __init__(self, root):
        if not os.access(TUVO_SERVER_BIN, os.X_OK):
            pytest.fail(f"no tuvo-server at {TUVO_SERVER_BIN}: build it, or set TUVO_SERVER_BIN")
        self.root = root
        self.host, port = ENDPOINT.rsplit(":", 1)
        self.port = int(port)
        certs = root / "certs"
        subprocess.run([str(SOURCE_DIR / "scripts" / "make-certs.sh"), str(certs)], check=True,
                       capture_output=True)
        self.ca_file = str(certs / "ca.pem")
        # The service's certificate and key, which a test's own server may show in its place.
        self.certificate = str(certs / "server.pem")
        self.private_key = str(certs / "server.key")
        self.db = str(root / "service.db")
        self.outbox = str(root / "outbox")
        self.log_path = root / "service.log"
        self.client_env = {"SSL_CERT_FILE": self.ca_file}
        self._tls = ssl.create_default_context(cafile=self.ca_file)
        self._names = itertools.count(1)
        self._process = None

    # Process control.

    def start(self, pbkdf2_iterations=PBKDF2_ITERATIONS):
        """Starts the service; a test of password hashing under load may make it slow."""
        self._require_free_port()
        log = open(self.log_path, "ab")
        self._process = subprocess.Popen(
            [TUVO_SERVER_BIN, "serve", "--listen", f"127.0.0.1:{self.port}", "--db", self.db,
             "--cert", self.certificate, "--key", self.private_key, "--outbox", self.outbox],
            stdout=log, stderr=log, env=self._env(pbkdf2_iterations))
        log.close()
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            if self._process.poll() is not None:
                pytest.fail(f"tuvo-server exited with status {self._process.returncode}:\n"
                            + self.log_text())
            try:
                if self.request("GET", "/settings_describe")[0] == 200:
                    return
            except OSError:
                time.sleep(0.05)
        self.stop()
        pytest.fail(f"tuvo-server did not answer within {START_TIMEOUT} s:\n" + self.log_text())

    def stop(self):
        if self._process is None:
            return
        self._process.send_signal(signal.SIGTERM)
        try:
            status = self._process.wait(STOP_TIMEOUT)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
            pytest.fail(f"tuvo-server did not stop within {STOP_TIMEOUT} s")
        self._process = None
        assert status == 0, f"tuvo-server ended with status {status}:\n" + self.log_text()

    @property
    def pid(self):
        """The process id of the running service (for pausing it with SIGSTOP, say)."""
        return self._process.pid

    def restart(self):
        self.stop()
        self.start()

    def _require_free_port(self):
        try:
            socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
        except OSError:
            return
        pytest.fail(f"port {self.port} of TUVO_ENDPOINT_SERVER={ENDPOINT} is taken: stop whatever"
                    " listens there, or build the client with another endpoint")

    @staticmethod
    def _env(pbkdf2_iterations=PBKDF2_ITERATIONS):
        return {**os.environ, "TUVO_SERVER_PBKDF2_ITERATIONS": str(pbkdf2_iterations)}

    def log_text(self):
        return self.log_path.read_text(errors="replace") if self.log_path.exists() else ""

    # Administration.

    def admin(self, *args, check=True):
        """Runs `tuvo-server <args>`, adding --db (and --outbox for invite) when not given;
        gives its standard output. With check=False gives the CompletedProcess instead."""
        args = list(args)
        if args and args[0] != "outbox" and "--db" not in args:
            args += ["--db", self.db]
        if args and args[0] in ("invite", "outbox") and "--outbox" not in args:
            args += ["--outbox", self.outbox]
        completed = subprocess.run([TUVO_SERVER_BIN, *args], capture_output=True, text=True,
                                   env=self._env())
        if not check:
            return completed
        assert completed.returncode == 0, \
            f"tuvo-server {' '.join(args)} failed ({completed.returncode}): {completed.stderr}"
        return completed.stdout

    def unique_company(self):
        return f"co{next(self._names)}-{os.urandom(3).hex()}"

    def new_account(self, plan="io.pro", trial_ends=None):
        """A fresh company with a first key pair: (company, key, secret)."""
        company = self.unique_company()
        args = ["create-account", "--company", company, "--email", f"{company}@example.test",
                "--password", self.password, "--plan", plan]
        if trial_ends is not None:
            args += ["--trial-ends", str(trial_ends)]
        key, secret = self.admin(*args).split()
        return Account(company, key, secret)

    def add_keys(self, account, count):
        """Writes `count` more key pairs of the account straight into the database, as many
        creates through the API would, without their time."""
        with sqlite3.connect(self.db) as db:
            company_id = db.execute("SELECT id FROM companies WHERE name = ?",
                                    (account.company,)).fetchone()[0]
            db.executemany(
                "INSERT INTO api_keys (company_id, public_key, secret, description, created) "
                "VALUES (?, ?, ?, ?, ?)",
                [(company_id, os.urandom(10).hex().upper(), os.urandom(32).hex(), f"added {i}",
                  int(time.time())) for i in range(count)])

    def invite(self, email, name):
        """A new verification code for the e-mail address and name."""
        return self.admin("invite", "--email", email, "--name", name).strip()

    def mails(self):
        """The texts of the outbox messages, oldest first."""
        outbox = Path(self.outbox)
        return [p.read_text() for p in sorted(outbox.glob("*.txt"))] if outbox.exists() else []

    # Talking to the API.

    def request(self, method, path, headers=None, body=None):
        """One HTTPS request to /v1 + path; body is a dict (sent as JSON) or raw text.
        Gives (status, parsed JSON reply)."""
        if isinstance(body, (dict, list)):
            body = json.dumps(body)
        sent_headers = dict(headers or {})
        if body is not None:
            sent_headers.setdefault("Content-Type", "application/json")
        connection = http.client.HTTPSConnection(self.host, self.port, context=self._tls,
                                                 timeout=30)
        try:
            connection.request(method, "/v1" + path, body=body, headers=sent_headers)
            reply = connection.getresponse()
            status, text = reply.status, reply.read().decode()
        finally:
            connection.close()
        return status, json.loads(text)

    @staticmethod
    def sign(key, secret, ts=None):
        """The three signature headers of a request signed with the key pair at time ts."""
        timestamp = str(int(time.time()) if ts is None else ts)
        signature = hmac.new(secret.encode(), f"{key}:{timestamp}".encode(),
                             hashlib.sha256).hexdigest()
        return {"x-tuvo-key": key, "x-tuvo-timestamp": timestamp, "x-tuvo-signature": signature}

    def signed(self, method, path, account, body=None):
        """A request signed with the account's key pair."""
        return self.request(method, path, self.sign(account.key, account.secret), body)


@pytest.fixture(scope="session")
def service(tmp_path_factory):
    running = Service(tmp_path_factory.mktemp("service"))
    running.start()
    yield running
    running.stop()
