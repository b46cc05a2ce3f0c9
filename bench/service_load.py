#!/usr/bin/env python3
"""Load and abuse figures of one tuvo-server binary, printed as one Markdown table.

    service_load.py SERVER_BINARY [TUVO_BINARY]      (bench/service.sh runs it)
    service_load.py attack PORT COUNT_SLOW COUNT_STALLED SECONDS   (the attacker, run by itself)

Starts the service on a throwaway database and certificate on 127.0.0.1:$TUVO_BENCH_PORT (default
18443, the endpoint of the dev client), makes its accounts, and measures in turn:

  1. wrk, signed GET /v1/{company}/ping, 2 threads x 50 and 2 threads x 200 connections, 10 s each
  2. a fresh `tuvo keys list` during the 2 x 200 run (and on the idle service, for comparison)
  3. a fresh signed GET while 600 slowloris and 600 stalled-handshake connections hold on
  4. SIGTERM with slow logins (600,000 PBKDF2 rounds) and signed GETs in flight
  5. peak memory around a 400 MB chunked upload
  6. a GET with 2,000 ranges, and one with `Range: bytes=0-5`

Every step is bounded in time; every process started here is stopped before the next step. Needs
python3, wrk and openssl; run it in a network namespace of its own (see bench/README.md).
"""

import collections
import hashlib
import hmac
import http.client
import json
import os
import select
import selectors
import shutil
import signal
import socket
import ssl
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
HOST = "127.0.0.1"
PORT = int(os.environ.get("TUVO_BENCH_PORT", "18443"))
# A plan allows 100 signed calls a second per account: wrk's requests go round this many accounts
# so that they are served, not refused with 429 (1,024 of them allow 102,400 a second, twice what
# the service reaches on 15 cores).
WRK_ACCOUNTS = int(os.environ.get("TUVO_BENCH_ACCOUNTS", "1024"))
WRK_SECONDS = 10
PROBES_AT = (5, 10, 15)  # seconds into the attack when a fresh signed GET is sent
PROBE_TIMEOUT = 20
CHEAP_ROUNDS = "1000"  # password hashing for accounts that never log in
SLOW_ROUNDS = "600000"  # password hashing of the SIGTERM step's logins
PASSWORD = "correct-horse-9"
START_TIMEOUT = 15
STOP_TIMEOUT = 30


def sign(key, secret, timestamp):
    signature = hmac.new(secret.encode(), f"{key}:{timestamp}".encode(), hashlib.sha256).hexdigest()
    return {"x-tuvo-key": key, "x-tuvo-timestamp": str(timestamp), "x-tuvo-signature": signature}


def proc_status(pid, field):
    """A field of /proc/PID/status in kB (VmRSS, VmHWM), or None once the process is gone."""
    try:
        for line in Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith(field + ":"):
                return int(line.split()[1])
    except OSError:
        return None
    return None


def mb(kb):
    return "–" if kb is None else f"{kb / 1024:.1f} MB"


def ms(seconds):
    return "–" if seconds is None else f"{seconds * 1000:.0f} ms"


class Service:
    """One run of the service binary, its files in a temporary directory."""

    def __init__(self, binary, root):
        self.binary = binary
        self.root = root
        certs = root / "certs"
        subprocess.run([str(SOURCE_DIR / "scripts" / "make-certs.sh"), str(certs)], check=True,
                       capture_output=True)
        self.ca_file = str(certs / "ca.pem")
        self.cert, self.key = str(certs / "server.pem"), str(certs / "server.key")
        self.db = str(root / "service.db")
        self.tls = ssl.create_default_context(cafile=self.ca_file)
        self.process = None
        self.log = root / "service.log"
        self._names = 0

    def start(self, *extra):
        with open(self.log, "ab") as log:
            self.process = subprocess.Popen(
                [self.binary, "serve", "--listen", f"{HOST}:{PORT}", "--db", self.db, "--cert",
                 self.cert, "--key", self.key, "--outbox", str(self.root / "outbox"), *extra],
                stdout=log, stderr=log, stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                sys.exit(f"tuvo-server exited with status {self.process.returncode}; see "
                         f"{self.log}")
            try:
                if self.request("GET", "/v1/settings_describe", timeout=2)[0] == 200:
                    return
            except OSError:
                time.sleep(0.05)
        sys.exit(f"tuvo-server did not answer within {START_TIMEOUT} s")

    def stop(self):
        if self.process is None:
            return
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(STOP_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process = None

    def restart(self, *extra):
        self.stop()
        self.start(*extra)

    def new_account(self, rounds=CHEAP_ROUNDS):
        """(company, key, secret) of a fresh account hashing its password with `rounds`."""
        self._names += 1
        company = f"bench{self._names}"
        out = subprocess.run(
            [self.binary, "create-account", "--company", company, "--email",
             f"{company}@example.test", "--password", PASSWORD, "--plan", "io.pro", "--db",
             self.db], capture_output=True, text=True, check=True,
            env={**os.environ, "TUVO_SERVER_PBKDF2_ITERATIONS": rounds}).stdout
        key, secret = out.split()
        return company, key, secret

    def request(self, method, path, headers=None, body=None, timeout=30):
        """One request on a fresh connection: (status, body bytes)."""
        connection = http.client.HTTPSConnection("localhost", PORT, context=self.tls,
                                                 timeout=timeout)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            reply = connection.getresponse()
            return reply.status, reply.read()
        finally:
            connection.close()

    def signed_get(self, account, path="ping", timeout=30):
        company, key, secret = account
        return self.request("GET", f"/v1/{company}/{path}", sign(key, secret, int(time.time())),
                            timeout=timeout)

    def timed_signed_get(self, account, timeout=30):
        started = time.monotonic()
        try:
            status = self.signed_get(account, timeout=timeout)[0]
        except (OSError, http.client.HTTPException) as error:
            status = type(error).__name__
        return status, time.monotonic() - started


def finish(process, seconds):
    """The output of a helper process, killing it when it does not end in time."""
    try:
        return process.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        return process.communicate()


# Step 1 and 2: wrk, and the client during it.

WRK_SCRIPT = """
local calls = {%s}
local next_call = 0
request = function()
  next_call = next_call %% #calls + 1
  local call = calls[next_call]
  return wrk.format("GET", call[1], {["Host"] = "localhost:%d", ["x-tuvo-key"] = call[2],
                                     ["x-tuvo-timestamp"] = call[3],
                                     ["x-tuvo-signature"] = call[4]})
end
"""


def write_wrk_script(path, accounts):
    """A wrk script whose requests go round the accounts, each signed now (valid for minutes)."""
    now = int(time.time())
    calls = []
    for company, key, secret in accounts:
        headers = sign(key, secret, now)
        calls.append('{"/v1/%s/ping", "%s", "%s", "%s"}' % (
            company, key, headers["x-tuvo-timestamp"], headers["x-tuvo-signature"]))
    path.write_text(WRK_SCRIPT % (",\n".join(calls), PORT))


def to_ms(text):
    for unit, factor in (("us", 0.001), ("ms", 1), ("s", 1000), ("m", 60000)):
        if text.endswith(unit) and text[:-len(unit)].replace(".", "").isdigit():
            return float(text[:-len(unit)]) * factor
    return None


def parse_wrk(output):
    figures = {"errors": "0", "non2xx": "0"}
    in_distribution = False
    for line in output.splitlines():
        words = line.split()
        if line.startswith("Requests/sec:"):
            figures["rps"] = float(words[1])
        elif "Latency Distribution" in line:
            in_distribution = True
        elif in_distribution and words[:1] in (["50%"], ["99%"]):
            figures[words[0]] = to_ms(words[1])
        elif line.strip().startswith("Socket errors:"):
            counts = [int(w.rstrip(",")) for w in words if w.rstrip(",").isdigit()]
            figures["errors"] = f"{sum(counts)} ({line.split(':', 1)[1].strip()})"
        elif line.strip().startswith("Non-2xx or 3xx responses:"):
            figures["non2xx"] = words[-1]
    return figures


def run_wrk(script, connections, during=None):
    command = ["wrk", "-t2", f"-c{connections}", f"-d{WRK_SECONDS}s", "--latency",
               "--timeout", "10s", "-s", str(script), f"https://{HOST}:{PORT}/"]
    wrk = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    extra = during() if during else None
    output, _ = finish(wrk, WRK_SECONDS + 30)
    return parse_wrk(output), output, extra


class Client:
    """The dev build of tuvo in a home of its own, configured with one account."""

    def __init__(self, binary, root, service, account):
        self.binary = binary
        self.home = root / "client-home"
        self.home.mkdir(exist_ok=True)
        company, key, secret = account
        self.config = self.home / ".tuvo-io.yaml"
        self.config.write_text(f"company: {company}\nkey: {key}\nsecret: {secret}\n")
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.home),
                    "SSL_CERT_FILE": service.ca_file, "TERM": "dumb"}

    def keys_list(self):
        """(wall seconds, exit status) of one `tuvo keys list`."""
        started = time.monotonic()
        try:
            status = subprocess.run([self.binary, "--config", str(self.config), "keys", "list"],
                                    env=self.env, stdin=subprocess.DEVNULL,
                                    capture_output=True, timeout=30).returncode
        except subprocess.TimeoutExpired:
            status = "timeout"
        return time.monotonic() - started, status


# Step 3: slowloris and stalled handshakes, from a process of their own.

def partial_client_hello():
    """The first half of a real ClientHello for localhost."""
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    tls = ssl.create_default_context().wrap_bio(incoming, outgoing, server_hostname="localhost")
    try:
        tls.do_handshake()
    except ssl.SSLWantReadError:
        pass
    hello = outgoing.read()
    return hello[:len(hello) // 2]


SLOW_REQUEST = b"GET /v1/settings_describe HTTP/1.1\r\nHost: localhost\r\n"


class Slot:
    """One attacking connection, opened again one second after the service closes it."""

    def __init__(self, kind, index):
        self.kind = kind  # "slow": TLS, then one byte a second; "stalled": no handshake finished
        self.index = index
        self.sock = None
        self.state = "idle"
        self.sent = 0
        self.reopen_at = 0.0
        self.next_byte = 0.0


class Attack:
    def __init__(self, port, slow, stalled):
        self.port = port
        self.selector = selectors.DefaultSelector()
        self.tls = ssl.create_default_context()
        self.tls.check_hostname = False
        self.tls.verify_mode = ssl.CERT_NONE
        self.hello = partial_client_hello()
        self.slots = [Slot("slow", i) for i in range(slow)] + \
                     [Slot("stalled", i) for i in range(stalled)]
        self.counts = collections.Counter()

    def open(self, slot, now):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setblocking(False)
        sock.connect_ex((HOST, self.port))
        slot.sock, slot.state, slot.sent = sock, "connecting", 0
        self.selector.register(sock, selectors.EVENT_WRITE, slot)
        self.counts[f"{slot.kind} opened"] += 1

    def close(self, slot, now):
        self.selector.unregister(slot.sock)
        slot.sock.close()
        slot.sock, slot.state, slot.reopen_at = None, "idle", now + 1.0
        self.counts[f"{slot.kind} closed by the service"] += 1

    def handle(self, slot, now):
        try:
            if slot.state == "connecting":
                if slot.sock.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR):
                    return self.close(slot, now)
                if slot.kind == "stalled":
                    # Every other one sends half a ClientHello, the rest nothing at all.
                    if slot.index % 2:
                        slot.sock.send(self.hello)
                    slot.state = "stalled"
                    self.selector.modify(slot.sock, selectors.EVENT_READ, slot)
                    return
                self.selector.unregister(slot.sock)
                slot.sock = self.tls.wrap_socket(slot.sock, server_hostname="localhost",
                                                 do_handshake_on_connect=False)
                self.selector.register(slot.sock, selectors.EVENT_READ, slot)
                slot.state = "handshake"
            if slot.state == "handshake":
                try:
                    slot.sock.do_handshake()
                except ssl.SSLWantReadError:
                    return self.selector.modify(slot.sock, selectors.EVENT_READ, slot)
                except ssl.SSLWantWriteError:
                    return self.selector.modify(slot.sock, selectors.EVENT_WRITE, slot)
                self.selector.modify(slot.sock, selectors.EVENT_READ, slot)
                slot.state, slot.next_byte = "dripping", now
                self.counts["slow handshakes done"] += 1
                return
            # Dripping or stalled: anything readable is a reply or the end.
            data = slot.sock.recv(4096)
            if not data:
                self.close(slot, now)
        except (ssl.SSLWantReadError, ssl.SSLWantWriteError):
            pass
        except OSError:
            self.close(slot, now)

    def drip(self, now):
        for slot in self.slots:
            if slot.state == "dripping" and now >= slot.next_byte:
                byte = SLOW_REQUEST[slot.sent:slot.sent + 1] or b"X"
                try:
                    slot.sock.send(byte)
                    slot.sent += 1
                    slot.next_byte = now + 1.0
                except (ssl.SSLWantReadError, ssl.SSLWantWriteError):
                    pass
                except OSError:
                    self.close(slot, now)

    def run(self, seconds, stop):
        until = time.monotonic() + seconds
        while (now := time.monotonic()) < until and not stop.is_set():
            for slot in self.slots:
                if slot.state == "idle" and now >= slot.reopen_at:
                    self.open(slot, now)
            for key, _ in self.selector.select(timeout=0.05):
                self.handle(key.data, time.monotonic())
            self.drip(time.monotonic())
        states = collections.Counter(f"{s.kind} {s.state}" for s in self.slots)
        return {**self.counts, **{f"now {k}": v for k, v in states.items()}}


def attack_main(port, slow, stalled, seconds):
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    result = Attack(port, slow, stalled).run(seconds, stop)
    print(json.dumps(result))
    sys.stdout.flush()


def start_attack(slow, stalled, seconds):
    return subprocess.Popen([sys.executable, __file__, "attack", str(PORT), str(slow),
                             str(stalled), str(seconds)], stdout=subprocess.PIPE, text=True)


# Step 4: SIGTERM with slow logins and signed GETs in flight.

class Outcomes:
    """Each request: (started, ended, outcome), outcome a status or how the connection ended."""

    def __init__(self):
        self.lock = threading.Lock()
        self.records = []

    def add(self, started, ended, outcome):
        with self.lock:
            self.records.append((started, ended, outcome))

    def in_flight_at(self, moment):
        return collections.Counter(o for s, e, o in self.records if s < moment <= e)

    def oldest_unanswered_at(self, moment):
        """How long before the moment the earliest request in flight then, and closed without a
        reply, was sent (None when there is none)."""
        sent = [s for s, e, o in self.records if s < moment <= e and not isinstance(o, int)]
        return moment - min(sent) if sent else None

    def before(self, moment):
        return collections.Counter(o for s, e, o in self.records if e < moment)


def outcome_of(call):
    started = time.monotonic()
    try:
        outcome = call()
    except (socket.timeout, TimeoutError):
        outcome = "no answer"
    except (OSError, http.client.HTTPException):
        outcome = "closed"
    return started, time.monotonic(), outcome


def counts_text(counter):
    return ", ".join(f"{k}: {v}" for k, v in sorted(counter.items(), key=str)) or "none"


def sigterm_step(service, login_account, get_accounts, logins=20):
    service.start("--pbkdf2-iterations", SLOW_ROUNDS)
    login_body = json.dumps({"login": login_account[0], "password": PASSWORD})
    login_outcomes, get_outcomes = Outcomes(), Outcomes()
    stop = threading.Event()

    def log_in():
        login_outcomes.add(*outcome_of(lambda: service.request(
            "POST", "/v1/account/login", {"Content-Type": "application/json"}, login_body,
            timeout=STOP_TIMEOUT)[0]))

    def keep_getting(account):
        """Signed GETs one after another on a kept-alive connection, opened before its first
        request is timed: a request in flight is one the service has been sent."""
        company, key, secret = account
        connection = None
        while not stop.is_set():
            if connection is None:
                connection = http.client.HTTPSConnection("localhost", PORT, context=service.tls,
                                                         timeout=STOP_TIMEOUT)
                try:
                    connection.connect()
                except OSError:
                    connection = None
                    time.sleep(0.05)
                    continue

            def get():
                connection.request("GET", f"/v1/{company}/ping",
                                   headers=sign(key, secret, int(time.time())))
                reply = connection.getresponse()
                reply.read()
                return reply.status

            record = outcome_of(get)
            get_outcomes.add(*record)
            if not isinstance(record[2], int) or connection.sock is None:
                connection.close()  # closed by either side: open the next one untimed
                connection = None

    threads = [threading.Thread(target=log_in) for _ in range(logins)] + \
              [threading.Thread(target=keep_getting, args=(a,)) for a in get_accounts]
    for thread in threads:
        thread.start()
    time.sleep(0.5)
    process = service.process
    signalled = time.monotonic()
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(STOP_TIMEOUT)
        exit_after = time.monotonic() - signalled
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        exit_after = None
    stop.set()
    for thread in threads:
        thread.join(STOP_TIMEOUT)
    service.process = None
    return {
        "exit_after": exit_after,
        "exit_status": process.returncode,
        "logins_before": login_outcomes.before(signalled),
        "logins_in_flight": login_outcomes.in_flight_at(signalled),
        "gets_in_flight": get_outcomes.in_flight_at(signalled),
        "gets_unanswered_age": get_outcomes.oldest_unanswered_at(signalled),
    }


# Step 5: a 400 MB chunked upload.

def open_tls(service):
    raw = socket.create_connection((HOST, PORT), timeout=10)
    return service.tls.wrap_socket(raw, server_hostname="localhost")


def upload_step(service, total=400 * 1024 * 1024, limit_seconds=60):
    pid = service.process.pid
    rss_before, hwm_before = proc_status(pid, "VmRSS"), proc_status(pid, "VmHWM")
    tls = open_tls(service)
    tls.sendall(b"POST /v1/account/login HTTP/1.1\r\nHost: localhost\r\n"
                b"Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n")
    chunk = b"10000\r\n" + b" " * 0x10000 + b"\r\n"
    sent, reply = 0, b""
    started = time.monotonic()
    tls.settimeout(2)
    try:
        while sent < total and time.monotonic() - started < limit_seconds:
            if select.select([tls], [], [], 0)[0]:
                reply = read_some(tls)
                if reply:
                    break
            tls.sendall(chunk)
            sent += len(chunk)
    except OSError:
        pass  # the service stopped reading or closed: its reply says why
    answered_after = time.monotonic() - started
    tls.settimeout(5)
    try:
        while b"\r\n" not in reply and (more := tls.recv(65536)):
            reply += more
    except OSError:
        pass
    tls.close()
    time.sleep(0.5)
    status = reply.split(b" ", 2)[1].decode() if reply.startswith(b"HTTP/") else "none"
    return {"status": status, "sent": sent, "seconds": answered_after,
            "rss_before": rss_before, "hwm_before": hwm_before,
            "rss_after": proc_status(pid, "VmRSS"), "hwm_after": proc_status(pid, "VmHWM")}


def read_some(tls):
    tls.setblocking(False)
    try:
        return tls.recv(65536)
    except ssl.SSLWantReadError:
        return b""  # a session ticket, not a reply
    finally:
        tls.settimeout(2)


# Step 6: ranges.

def range_step(service, account):
    company, key, secret = account
    path = f"/v1/{company}/status"

    def get(extra):
        tls = open_tls(service)
        headers = sign(key, secret, int(time.time()))
        lines = [f"GET {path} HTTP/1.1", "Host: localhost", "Connection: close",
                 *[f"{k}: {v}" for k, v in headers.items()], *extra, "", ""]
        request = "\r\n".join(lines).encode()
        tls.sendall(request)
        reply = b""
        deadline = time.monotonic() + 20
        try:
            while time.monotonic() < deadline and len(reply) < 64 * 1024 * 1024:
                more = tls.recv(65536)
                if not more:
                    break
                reply += more
        except OSError:
            pass
        tls.close()
        head, _, body = reply.partition(b"\r\n\r\n")
        status = head.split(b" ", 2)[1].decode() if head.startswith(b"HTTP/") else "none"
        return status, len(reply), body, len(request)

    plain = get([])
    many = get(["Range: bytes=" + ",".join(["0-"] * 2000)])
    first_six = get(["Range: bytes=0-5"])
    return {"plain": plain, "many": many, "six": first_six}


# The whole run.

# The table's rows, step by step: (figure, measured, target).

def wrk_rows(service, root, accounts, client, notes):
    rows = []
    if client:
        idle = [client.keys_list() for _ in range(3)]
        rows.append(("`tuvo keys list`, idle service (median of 3)",
                     f"{ms(statistics.median(t for t, _ in idle))} (exit {idle[-1][1]})", ""))

    def client_runs():
        runs = []
        for _ in range(3):
            time.sleep(2.5)
            runs.append(client.keys_list())
        return runs

    script = root / "signed.lua"
    for connections in (50, 200):
        print(f"wrk 2 x {connections} ...", file=sys.stderr)
        write_wrk_script(script, accounts)
        during = client_runs if connections == 200 and client else None
        figures, output, runs = run_wrk(script, connections, during)
        if "rps" not in figures:
            notes.append(f"wrk 2 x {connections} gave no figures:\n{output}")
            continue
        label = f"wrk signed GET, 2 threads × {connections} connections"
        rows.append((f"{label}: requests/s", f"{figures['rps']:,.0f}", ""))
        rows.append((f"{label}: p50 / p99",
                     f"{figures.get('50%', 0):.1f} ms / {figures.get('99%', 0):.1f} ms", ""))
        rows.append((f"{label}: socket errors / non-2xx",
                     f"{figures['errors']} / {figures['non2xx']}", "0 / 0"))
        if runs:
            rows.append(("`tuvo keys list` during 2 × 200 (3 runs)",
                         ", ".join(f"{ms(t)} (exit {s})" for t, s in runs), ""))
    return rows


def attack_rows(service, probe, notes):
    print("600 slowloris + 600 stalled handshakes ...", file=sys.stderr)
    attacker = start_attack(600, 600, PROBES_AT[-1] + PROBE_TIMEOUT + 5)
    started = time.monotonic()
    probes = [None] * len(PROBES_AT)

    def probe_at(index):
        time.sleep(max(0.0, started + PROBES_AT[index] - time.monotonic()))
        probes[index] = service.timed_signed_get(probe, timeout=PROBE_TIMEOUT)

    probers = [threading.Thread(target=probe_at, args=(i,)) for i in range(len(PROBES_AT))]
    for prober in probers:
        prober.start()
    for prober in probers:
        prober.join()
    attacker.send_signal(signal.SIGTERM)
    attack_counts, _ = finish(attacker, 30)
    try:
        notes.append("attack connections: " + counts_text(json.loads(attack_counts)))
    except ValueError:
        notes.append("the attacker reported nothing")
    return [
        ("fresh signed GET under 600 slowloris + 600 stalled handshakes (started "
         + ", ".join(f"{at} s" for at in PROBES_AT) + " into the attack)",
         ", ".join(f"{ms(t)} ({s})" for s, t in probes), "≤ 2 s each"),
        ("service's peak RSS after the attack", mb(proc_status(service.process.pid, "VmHWM")),
         ""),
    ]


def upload_rows(service):
    print("400 MB chunked upload ...", file=sys.stderr)
    upload = upload_step(service)
    return [
        ("400 MB chunked upload: status, bytes sent before it, seconds",
         f"{upload['status']} after {upload['sent']:,} bytes, {upload['seconds']:.2f} s",
         "413 at once"),
        ("400 MB chunked upload: RSS before → after, peak (VmHWM) after",
         f"{mb(upload['rss_before'])} → {mb(upload['rss_after'])}, peak "
         f"{mb(upload['hwm_after'])}", "flat"),
    ]


def range_rows(service, account):
    print("ranges ...", file=sys.stderr)
    ranges = range_step(service, account)
    plain, many, six = ranges["plain"], ranges["many"], ranges["six"]
    return [
        (f"GET with 2,000 ranges ({many[3]:,}-byte request): status, reply bytes",
         f"{many[0]}, {many[1]:,} bytes (without Range: {plain[0]}, {plain[1]:,} bytes)",
         "the normal reply"),
        ("`Range: bytes=0-5`: status, body", f"{six[0]}, {six[2][:40]!r}",
         "200, the whole body"),
    ]


def sigterm_rows(service, login_account, get_accounts):
    print("SIGTERM with slow logins in flight ...", file=sys.stderr)
    term = sigterm_step(service, login_account, get_accounts)
    age = term["gets_unanswered_age"]
    return [
        (f"SIGTERM with 20 logins ({int(SLOW_ROUNDS):,} rounds) + {len(get_accounts)} GET "
         "loops: exit after",
         "not within 30 s" if term["exit_after"] is None
         else f"{term['exit_after']:.2f} s (status {term['exit_status']})", "≤ 5 s"),
        ("… logins answered before the signal", counts_text(term["logins_before"]), ""),
        ("… logins in flight at the signal: outcome", counts_text(term["logins_in_flight"]),
         "each answered"),
        ("… signed GETs in flight at the signal: outcome",
         counts_text(term["gets_in_flight"])
         + ("" if age is None else f" (the earliest closed one sent {ms(age)} before)"),
         "each answered"),
    ]


def main(server_binary, tuvo_binary):
    for tool in ("wrk", "openssl"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed: apt-get install {tool}")
    root = Path(tempfile.mkdtemp(prefix="tuvo-service-bench-"))
    load_at_start = os.getloadavg()
    service = Service(server_binary, root)
    rows, notes = [], []
    try:
        service.start()
        print(f"making {WRK_ACCOUNTS} accounts for wrk ...", file=sys.stderr)
        wrk_accounts = [service.new_account() for _ in range(WRK_ACCOUNTS)]
        probe = service.new_account()
        client = Client(tuvo_binary, root, service, service.new_account()) if tuvo_binary else None
        slow_login = service.new_account(SLOW_ROUNDS)
        rows += wrk_rows(service, root, wrk_accounts, client, notes)
        # Each step on a fresh process, so that a peak or a backlog is the step's own.
        service.restart()
        rows += attack_rows(service, probe, notes)
        service.restart()
        rows += upload_rows(service)
        rows += range_rows(service, probe)
        service.stop()
        rows += sigterm_rows(service, slow_login, wrk_accounts[:8])
    finally:
        service.stop()
    print(f"\nSERVER {server_binary}  ({time.strftime('%Y-%m-%d %H:%M:%S UTC', time.gmtime())}, "
          f"load average {load_at_start[0]:.1f} at the start, {os.getloadavg()[0]:.1f} at the "
          "end)\n")
    print("| figure | measured | target |\n|---|---|---|")
    for figure, value, target in rows:
        print(f"| {figure} | {value} | {target} |")
    for note in notes:
        print(f"\n{note}")
    if os.environ.get("TUVO_BENCH_KEEP"):
        print(f"\nfiles kept in {root}")
    else:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "attack":
        attack_main(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]))
    elif len(sys.argv) in (2, 3):
        main(sys.argv[1], sys.argv[2] if len(sys.argv) == 3 else None)
    else:
        sys.exit(__doc__)
