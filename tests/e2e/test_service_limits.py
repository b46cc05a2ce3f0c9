"""tuvo-server under hostile or heavy use: requests are bounded however they arrive, slow and
busy clients leave room for everyone else, and a stop does not wait on them. Loopback only;
every loop is bounded in count and time."""

import gzip
import hashlib
import http.client
import json
import os
import re
import resource
import select
import selectors
import socket
import sqlite3
import ssl
import threading
import time

import pytest

WORKERS = 64  # the service's default worker threads
REQUEST_DEADLINE = 10  # seconds to send a request's head and body
ANSWER_WITHIN = 2  # seconds for a new client's request while others hog the service
RESET_MAILS_PER_ACCOUNT = 3  # an hour
RESET_REQUESTS_PER_ADDRESS = 20  # an hour


def open_tls(service, context=None):
    raw = socket.create_connection(("127.0.0.1", service.port), timeout=10)
    context = context or ssl.create_default_context(cafile=service.ca_file)
    return context.wrap_socket(raw, server_hostname="localhost")


def read_reply(tls, reply=b""):
    """Everything until the service closes the connection: (status, parsed JSON body)."""
    while chunk := tls.recv(65536):
        reply += chunk
    head, _, body = reply.partition(b"\r\n\r\n")
    return int(head.split()[1]), json.loads(body)


def head(method, path, *headers):
    return "\r\n".join([f"{method} /v1{path} HTTP/1.1", "Host: localhost", *headers, "", ""]).encode()


def timed_ping(service, account):
    started = time.monotonic()
    status, _ = service.signed("GET", f"/{account.company}/ping", account)
    return status, time.monotonic() - started


def reply_begun(tls):
    """What has come of a reply, without waiting (TLS session tickets are not a reply)."""
    if not select.select([tls], [], [], 0)[0]:
        return b""
    tls.setblocking(False)
    try:
        return tls.recv(65536)
    except ssl.SSLWantReadError:
        return b""
    finally:
        tls.settimeout(10)


def test_a_chunked_body_is_refused_once_past_the_limit(service):
    tls = open_tls(service)
    tls.sendall(head("POST", "/account/login", "Transfer-Encoding: chunked",
                     "Content-Type: application/json"))
    chunk = b"10000\r\n" + b" " * 0x10000 + b"\r\n"
    sent = 0
    begun = b""
    while sent < 400 * 1024 * 1024 and not (begun := reply_begun(tls)):
        tls.sendall(chunk)
        sent += len(chunk)
    assert read_reply(tls, begun) == (413, {"error": "Request body too large"})
    assert sent < 4 * 1024 * 1024, f"the service read {sent} bytes before it answered"
    assert service.request("GET", "/settings_describe")[0] == 200


# 49 KB that unpack to 50 MB.
PACKED = gzip.compress(b" " * 50_000_000, 9)


@pytest.mark.parametrize("request_bytes, status, error", [
    (head("POST", "/account/login", "Content-Length: 70000"), 413, "Request body too large"),
    (head("POST", "/account/login", "Content-Encoding: gzip", f"Content-Length: {len(PACKED)}")
     + PACKED, 415, "Request bodies are taken without Content-Encoding"),
    (head("POST", "/account/login", "Transfer-Encoding: gzip"), 501,
     "Only chunked Transfer-Encoding is supported"),
    (head("GET", "/settings_describe", *[f"X-Filler-{i}: x" for i in range(100)]), 431,
     "Request headers too large"),
    (head("GET", "/settings_describe", "X-Filler: " + "x" * 17000), 431,
     "Request headers too large"),
    (b"GET /v1/" + b"a" * 17000, 414, "Request path too long"),
], ids=["length over the limit, body not sent", "packed body", "packed transfer",
        "too many headers", "headers too long", "request line too long"])
def test_requests_over_a_limit_are_refused_without_their_rest(service, request_bytes, status,
                                                             error):
    tls = open_tls(service)
    tls.sendall(request_bytes)
    assert read_reply(tls) == (status, {"error": error})


@pytest.mark.parametrize("request_bytes", [
    head("GET", "/settings_describe", "X-Odd: a\0b"),
    head("GET", "/settings_describe", "X-Odd: a\rb"),
    head("GET", "/settings_describe", "Transfer-Encoding : chunked") + b"0\r\n\r\n",
    head("GET", "/settings_describe", "X-Odd: a", " b"),
    b"GET /v1/settings_describe HTTP/1.1\nHost: localhost\n\n",
    b"GET /v1/settings_describe HTTP/1.1\r\n\r\n",
    head("POST", "/account/login", "Content-Length: 2", "Transfer-Encoding: chunked") + b"{}",
    head("POST", "/account/login", "Transfer-Encoding: chunked", "Transfer-Encoding: chunked")
    + b"2\r\n{}\r\n0\r\n\r\n",
    head("POST", "/account/login", "Content-Length: 2", "Content-Length: 2") + b"{}",
], ids=["NUL in a value", "bare CR in a value", "space before the colon", "folded line",
        "bare LF line ends", "HTTP/1.1 without Host", "length and chunked", "chunked twice",
        "two lengths"])
def test_malformed_header_lines_are_refused(service, request_bytes):
    tls = open_tls(service)
    tls.sendall(request_bytes)
    assert read_reply(tls) == (400, {"error": "Bad request"})


@pytest.mark.parametrize("request_bytes, status", [
    (head("GET", "/settings_describe", "Connection: close"), 200),
    (head("GET", "/settings_describe", "X-Odd: a\0b"), 400),
], ids=["asked to close", "refused"])
def test_the_last_reply_ends_the_connection_at_once(service, request_bytes, status):
    """A client that reads to the end of the connection itself, not only to the end of the TLS
    session, is not held there after its reply."""
    tls = open_tls(service)
    started = time.monotonic()
    tls.sendall(request_bytes)
    assert read_reply(tls)[0] == status  # up to the service's close_notify
    with socket.socket(fileno=os.dup(tls.fileno())) as tcp:
        tcp.settimeout(5)
        assert tcp.recv(1) == b""
    assert time.monotonic() - started < 0.5


def test_a_range_is_not_honoured(service):
    whole = service.request("GET", "/settings_describe")
    assert service.request("GET", "/settings_describe", {"Range": "bytes=0-5"}) == whole
    assert whole[0] == 200


def test_status_is_served_while_the_database_cannot_be_written(service):
    acme = service.new_account()
    assert service.signed("GET", f"/{acme.company}/ping", acme)[0] == 200
    blocker = sqlite3.connect(service.db, isolation_level=None)
    blocker.execute("BEGIN IMMEDIATE")  # holds the write lock, as a full disk refuses writes
    try:
        started = time.monotonic()
        status, reply = service.signed("GET", f"/{acme.company}/status", acme)
        assert time.monotonic() - started < ANSWER_WITHIN
    finally:
        blocker.execute("ROLLBACK")
        blocker.close()
    assert status == 200, reply
    assert reply["usage"]["today"] == {"used": 2, "rate_limited": 0, "use_limited": 0}


class SlowClients:
    """Connections that send a request's head one header line a second, as a client on a bad
    line or an attacker would, so that no single read ever waits long. One thread drives them
    all: an SSL socket must not be used by two threads at once."""

    def __init__(self, service, count):
        self.connections = [open_tls(service) for _ in range(count)]
        for tls in self.connections:
            tls.sendall(b"GET /v1/settings_describe HTTP/1.1\r\nHost: localhost\r\n")
            tls.setblocking(False)
        self.started = time.monotonic()
        self.replies = {tls: b"" for tls in self.connections}
        self.closed_after = {}  # seconds from the start until the service closed the connection
        self._lines = 0

    def drip(self, seconds):
        """Goes on sending for the given time, or until the service has closed every connection."""
        until = time.monotonic() + seconds
        while len(self.closed_after) < len(self.connections) and time.monotonic() < until:
            still_open = [tls for tls in self.connections if tls not in self.closed_after]
            next_line = self.started + self._lines + 1
            wait = max(0, min(next_line, until) - time.monotonic())
            for tls in select.select(still_open, [], [], wait)[0]:
                self._receive(tls)
            if time.monotonic() >= next_line:
                self._lines += 1
                for tls in still_open:
                    try:
                        tls.sendall(f"X-Drip-{self._lines}: x\r\n".encode())
                    except OSError:
                        pass  # closed by the service; the reply is still to be read

    def _receive(self, tls):
        try:
            chunk = tls.recv(65536)
        except (ssl.SSLWantReadError, ssl.SSLWantWriteError):
            return  # a TLS session ticket, not yet a reply
        except OSError:
            chunk = b""
        self.replies[tls] += chunk
        if not chunk:
            self.closed_after[tls] = time.monotonic() - self.started

    def statuses(self):
        return [int(self.replies[tls].split()[1]) if self.replies[tls] else None
                for tls in self.connections]

    def close(self):
        for tls in self.connections:
            tls.close()


def test_slow_clients_hold_no_worker_and_are_cut_off_at_the_deadline(service):
    acme = service.new_account()
    slow = SlowClients(service, WORKERS + 6)
    try:
        slow.drip(1.5)
        status, seconds = timed_ping(service, acme)
        assert status == 200
        assert seconds < ANSWER_WITHIN
        slow.drip(REQUEST_DEADLINE + 2)
    finally:
        slow.close()
    assert set(slow.statuses()) == {408}
    assert len(slow.closed_after) == len(slow.connections)
    assert max(slow.closed_after.values()) < REQUEST_DEADLINE + 2


def test_busy_keep_alive_connections_are_all_served_and_leave_room(service):
    acme = service.new_account()
    tls = ssl.create_default_context(cafile=service.ca_file)
    stop = threading.Event()
    replies = [0] * 200

    def keep_asking(index):
        connection = http.client.HTTPSConnection(service.host, service.port, context=tls,
                                                 timeout=10)
        while not stop.is_set():
            try:
                connection.request("GET", "/v1/settings_describe")
                connection.getresponse().read()
                replies[index] += 1
            except (OSError, http.client.HTTPException):
                connection.close()  # closed after its share of requests: open another
        connection.close()

    clients = [threading.Thread(target=keep_asking, args=(i,)) for i in range(len(replies))]
    for client in clients:
        client.start()
    try:
        time.sleep(2)
        status, seconds = timed_ping(service, acme)
        time.sleep(1)
    finally:
        stop.set()
        for client in clients:
            client.join()
    assert status == 200
    assert seconds < ANSWER_WITHIN
    assert min(replies) > 0, f"{replies.count(0)} of 200 connections never got a reply"


def test_a_stop_waits_neither_for_slow_clients_nor_for_long(service):
    slow = SlowClients(service, WORKERS + 6)
    try:
        slow.drip(1.5)
        started = time.monotonic()
        service.stop()
        stopped_after = time.monotonic() - started
    finally:
        slow.close()
        service.start()
    assert stopped_after < 2


# The first bytes of a TLS ClientHello: a handshake begun and never finished.
HELLO_BEGUN = bytes.fromhex("1603010200010001fc0303")


class Crowd(threading.Thread):
    """Connections from one address that hold the service without ever completing a request, each
    opened again (once a second) after the service closes it: `slow` ones send a request head a
    byte a second, `silent` ones begin a TLS handshake and send nothing more. One thread drives
    them all."""

    def __init__(self, service, slow, silent):
        super().__init__(daemon=True)
        self.service = service
        self.kinds = [self._open_silent] * silent + [self._open_slow] * slow
        self.sockets = {}  # index in kinds -> open socket
        self.opened = 0  # connections opened, first ones and again
        self.opened_all = threading.Event()
        self.done = threading.Event()

    def _open_silent(self):
        raw = socket.create_connection(("127.0.0.1", self.service.port), timeout=1)
        raw.sendall(HELLO_BEGUN)
        return raw

    def _open_slow(self):
        raw = socket.create_connection(("127.0.0.1", self.service.port), timeout=1)
        tls = ssl.create_default_context(cafile=self.service.ca_file).wrap_socket(
            raw, server_hostname="localhost")
        tls.sendall(b"GET /v1/settings_describe HTTP/1.1\r\nHost: localhost\r\nX-Drip: ")
        return tls

    def run(self):
        selector = selectors.DefaultSelector()
        while not self.done.is_set():
            tick = time.monotonic() + 1
            for index, open_one in enumerate(self.kinds):
                if index in self.sockets or self.done.is_set():
                    continue
                try:
                    connection = open_one()
                except OSError:
                    continue
                connection.setblocking(False)
                selector.register(connection, selectors.EVENT_READ, index)
                self.sockets[index] = connection
                self.opened += 1
            self.opened_all.set()
            for index, connection in list(self.sockets.items()):
                if isinstance(connection, ssl.SSLSocket):
                    try:
                        connection.send(b"x")
                    except (ssl.SSLWantWriteError, ssl.SSLWantReadError):
                        pass
                    except OSError:
                        self._closed(selector, index)
            while True:  # at least one look, however long the opening took
                for key, _ in selector.select(max(0, min(tick - time.monotonic(), 0.1))):
                    self._receive(selector, key.data)
                if time.monotonic() >= tick or self.done.is_set():
                    break
        for index in list(self.sockets):
            self._closed(selector, index)

    def _receive(self, selector, index):
        try:
            if not self.sockets[index].recv(4096):
                self._closed(selector, index)
        except (ssl.SSLWantReadError, ssl.SSLWantWriteError):
            pass  # a TLS session ticket
        except OSError:
            self._closed(selector, index)

    def _closed(self, selector, index):
        connection = self.sockets.pop(index)
        selector.unregister(connection)
        connection.close()


def test_a_crowd_from_one_address_leaves_room_for_a_fresh_client(service):
    acme = service.new_account()
    crowd = Crowd(service, slow=600, silent=600)
    crowd.start()
    try:
        assert crowd.opened_all.wait(60)
        time.sleep(1)
        status, seconds = timed_ping(service, acme)
    finally:
        crowd.done.set()
        crowd.join(30)
    # The service was full and made room: more connections were opened than the crowd holds.
    assert crowd.opened > len(crowd.kinds) > 512
    assert status == 200
    assert seconds < ANSWER_WITHIN
    assert service.request("GET", "/settings_describe")[0] == 200


def wrong_login(service, index=0):
    return service.request("POST", "/account/login", body={
        "login": f"nobody{index}@example.test", "password": "not-the-password"})[0]


def restart_with_slow_logins(service, seconds):
    """Restarts the service with PBKDF2 rounds that take it about that long: first this
    process's measure of them, then the service's own (a sanitized build hashes slower)."""
    rounds = 100_000
    started = time.monotonic()
    hashlib.pbkdf2_hmac("sha256", b"password", b"salt" * 4, rounds)
    rounds = int(rounds * 0.2 / (time.monotonic() - started))
    service.stop()
    service.start(pbkdf2_iterations=rounds)
    started = time.monotonic()
    assert wrong_login(service) == 401
    rounds = int(rounds * seconds / (time.monotonic() - started))
    service.stop()
    service.start(pbkdf2_iterations=rounds)


def test_a_stop_answers_running_logins_refuses_waiting_ones_and_ends_in_time(service):
    restart_with_slow_logins(service, 2)
    statuses = []

    def log_in(index):
        try:
            statuses.append(wrong_login(service, index))
        except (OSError, http.client.HTTPException):
            statuses.append(None)  # closed unanswered: it had not begun

    logins = [threading.Thread(target=log_in, args=(i,)) for i in range(24)]
    try:
        for login in logins:
            login.start()
        time.sleep(0.5)
        started = time.monotonic()
        service.stop()
        stopped_after = time.monotonic() - started
        for login in logins:
            login.join(30)
    finally:
        service.start()
    assert stopped_after <= 5
    assert 401 in statuses, statuses
    assert set(statuses) <= {401, 503, None}, statuses


def request_from(service, address, method, path, body=None, headers=None):
    """One request from the given loopback address: (status, parsed JSON reply)."""
    connection = http.client.HTTPSConnection("127.0.0.1", service.port, timeout=30,
                                             source_address=(address, 0),
                                             context=service_tls(service))
    try:
        connection.request(method, "/v1" + path, body=json.dumps(body) if body else None,
                           headers=headers or {})
        reply = connection.getresponse()
        return reply.status, json.loads(reply.read())
    finally:
        connection.close()


def service_tls(service):
    return ssl.create_default_context(cafile=service.ca_file)


class Flood:
    """`per_address` clients from each address, each sending the request that `make_request`
    gives (method, path, body) on a kept-alive connection again and again until stopped."""

    def __init__(self, service, addresses, per_address, make_request):
        self.service = service
        self.make_request = make_request
        self.stopped = threading.Event()
        self.statuses = []
        self.clients = [threading.Thread(target=self._run, args=(address,), daemon=True)
                        for address in addresses for _ in range(per_address)]
        self.answered = threading.Semaphore(0)

    def __enter__(self):
        for client in self.clients:
            client.start()
        return self

    def __exit__(self, *_):
        self.stopped.set()
        for client in self.clients:
            client.join(30)

    def wait_until_each_was_answered(self, timeout):
        """Each client's first request was answered (or failed): the flood is under way."""
        until = time.monotonic() + timeout
        return all(self.answered.acquire(timeout=max(0, until - time.monotonic()))
                   for _ in self.clients)

    def _run(self, address):
        connection = None
        first = True
        while not self.stopped.is_set():
            method, path, body = self.make_request()
            try:
                if connection is None:
                    connection = http.client.HTTPSConnection(
                        "127.0.0.1", self.service.port, timeout=60, source_address=(address, 0),
                        context=service_tls(self.service))
                connection.request(method, "/v1" + path, body=json.dumps(body),
                                   headers={"Content-Type": "application/json"})
                reply = connection.getresponse()
                reply.read()
                self.statuses.append(reply.status)
            except (OSError, http.client.HTTPException):
                self.statuses.append(None)
                connection.close()
                connection = None
                time.sleep(0.01)  # the service is stopping or full: do not spin
            if first:
                first = False
                self.answered.release()
        if connection is not None:
            connection.close()


def test_a_flood_of_bad_reset_links_neither_slows_the_service_nor_its_stop(service):
    """Each of 200 clients keeps a reset with a made-up link in flight, with production-like
    password hashing: a link that is not live costs no hashing."""
    acme = service.new_account()
    restart_with_slow_logins(service, 0.33)
    bad_reset = lambda: ("POST", f"/account/reset/{os.urandom(24).hex()}",
                         {"password": "abcdefgh"})
    try:
        with Flood(service, ["127.0.0.2", "127.0.0.3"], 100, bad_reset) as flood:
            assert flood.wait_until_each_was_answered(30)
            status, seconds = timed_ping(service, acme)
            started = time.monotonic()
            service.stop()
            stopped_after = time.monotonic() - started
    finally:
        service.start()
    assert status == 200
    assert seconds <= ANSWER_WITHIN
    assert stopped_after <= 5
    assert set(flood.statuses) <= {400, 503, None}
    assert 400 in flood.statuses


def login_from(service, address, login, password):
    return request_from(service, address, "POST", "/account/login",
                        {"login": login, "password": password})


def test_a_login_flood_from_three_addresses_leaves_the_real_user_a_seat(service):
    acme = service.new_account()
    restart_with_slow_logins(service, 0.1)
    unknown_login = lambda: ("POST", "/account/login",
                             {"login": f"x{os.urandom(6).hex()}", "password": "not-it-at-all"})
    try:
        with Flood(service, ["127.0.0.2", "127.0.0.3", "127.0.0.4"], 14, unknown_login) as flood:
            assert flood.wait_until_each_was_answered(30)
            statuses = [login_from(service, "127.0.0.5", acme.company, service.password)[0]
                        for _ in range(10)]
    finally:
        service.restart()
    assert statuses == [200] * 10
    # The flood's refusals counted toward its addresses' limits.
    assert 429 in flood.statuses


def test_wrong_logins_from_many_addresses_do_not_lock_the_owner_out(service):
    acme = service.new_account()
    wrong = (401, {"error": "Wrong company, e-mail or password"})
    for index in range(10):
        assert login_from(service, f"127.0.0.{10 + index}", acme.company, "a guess") == wrong
    status, reply = login_from(service, "127.0.0.30", acme.company, service.password)
    assert (status, reply.get("company")) == (200, acme.company)


def reset_tokens(service, email):
    return [re.search(r"reset\?token=([A-Za-z0-9_-]+)", mail).group(1)
            for mail in service.mails() if f"<{email}>" in mail]


def test_a_reset_request_answers_alike_for_known_and_unknown_names(service):
    acme = service.new_account()
    email = f"{acme.company}@example.test"
    answers = [request_from(service, "127.0.0.40", "POST", "/account/reset", {"user": user})
               for user in (acme.company, "nobody-here", email, "nobody@example.test")]
    assert answers == [(200, {})] * 4
    assert len(reset_tokens(service, email)) == 2
    assert not any("<nobody@example.test>" in mail for mail in service.mails())


def test_reset_requests_are_throttled_per_account_and_per_address(service):
    acme = service.new_account()
    email = f"{acme.company}@example.test"
    # From many addresses, one account gets a few mails; every answer is the same.
    answers = [request_from(service, f"127.0.1.{index}", "POST", "/account/reset",
                            {"user": acme.company}) for index in range(1, 11)]
    assert answers == [(200, {})] * 10
    assert len(reset_tokens(service, email)) == RESET_MAILS_PER_ACCOUNT
    # From one address, names known or not are refused alike past its share.
    users = [service.new_account().company for _ in range(3)] + ["nobody-at-all"]
    statuses = [request_from(service, "127.0.2.1", "POST", "/account/reset",
                             {"user": users[index % len(users)]})[0]
                for index in range(RESET_REQUESTS_PER_ADDRESS + 4)]
    assert statuses == [200] * RESET_REQUESTS_PER_ADDRESS + [429] * 4


def test_only_the_newest_reset_link_works_and_only_once(service):
    acme = service.new_account()
    email = f"{acme.company}@example.test"
    for _ in range(2):
        assert request_from(service, "127.0.0.41", "POST", "/account/reset",
                            {"user": email}) == (200, {})
    older, newer = reset_tokens(service, email)
    refused = (400, {"error": "This reset link is unknown, used or expired"})
    new_password = {"password": "a new password"}
    assert service.request("POST", f"/account/reset/{older}", body=new_password) == refused
    assert service.request("POST", f"/account/reset/{newer}", body=new_password) == (200, {})
    for token in (older, newer):
        assert service.request("POST", f"/account/reset/{token}", body=new_password) == refused


@pytest.mark.parametrize("request_line", [
    b"G\x1bET /v1/settings_describe HTTP/1.1",
    b"GET\x07 /v1/settings_describe HTTP/1.1",
    b"GE\rT /v1/settings_describe HTTP/1.1",
    b"G\x7fET /v1/settings_describe HTTP/1.1",
    b"G\x00ET /v1/settings_describe HTTP/1.1",
    b"G\x9bET /v1/settings_describe HTTP/1.1",
    b"GET /v1/settings_\x1b[2Jdescribe HTTP/1.1",
    b"GET /v1/\x08\x08\x08 HTTP/1.1",
    b"\x1b]0;title\x07 / HTTP/1.1",
], ids=["ESC in the method", "BEL after the method", "CR in the method", "DEL in the method",
        "NUL in the method", "C1 CSI in the method", "ESC in the path", "backspaces in the path",
        "a terminal title as the method"])
def test_hostile_request_lines_reach_the_log_as_printable_text(service, request_line):
    logged_before = len(service.log_path.read_bytes())
    tls = open_tls(service)
    tls.sendall(request_line + b"\r\nHost: localhost\r\n\r\n")
    assert read_reply(tls) == (400, {"error": "Bad request"})
    logged = service.log_path.read_bytes()[logged_before:]
    assert b" 400 " in logged
    assert not [byte for byte in logged.replace(b"\n", b"") if byte < 0x20 or byte >= 0x7f]


def test_one_empty_line_before_a_request_line_is_ignored(service):
    tls = open_tls(service)
    tls.sendall(b"\r\n" + head("GET", "/settings_describe", "Connection: close"))
    assert read_reply(tls)[0] == 200


def cpu_seconds(pid):
    """The user and system time the process has used so far."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def descriptors(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def waiting_to_be_accepted(port):
    """The connections in the listen queue of the port: the kernel shows their number as the
    listening socket's receive queue."""
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table) as sockets:
            for line in list(sockets)[1:]:
                local, _, state, queues = line.split()[1:5]
                if state == "0A" and int(local.rpartition(":")[2], 16) == port:
                    return int(queues.partition(":")[2], 16)
    return 0


def test_at_the_descriptor_limit_the_service_idles_and_makes_room(service):
    acme = service.new_account()
    assert timed_ping(service, acme)[0] == 200  # leaves a database connection for later ones
    pid = service.pid
    limit = descriptors(pid) + 100
    soft, hard = resource.prlimit(pid, resource.RLIMIT_NOFILE)
    resource.prlimit(pid, resource.RLIMIT_NOFILE, (limit, hard))
    silent = []
    try:
        # 50 more than the service can take: they wait in the listen queue.
        silent = [socket.create_connection(("127.0.0.1", service.port)) for _ in range(150)]
        # The service makes room for the waiting ones by closing the oldest silent ones; once
        # none waits, there is nothing left to do.
        deadline = time.monotonic() + 10
        while ((descriptors(pid) < limit - 1 or waiting_to_be_accepted(service.port))
               and time.monotonic() < deadline):
            time.sleep(0.01)
        assert descriptors(pid) >= limit - 1, "the service never reached its descriptor limit"
        assert not waiting_to_be_accepted(service.port), "the service never made room"
        started, used = time.monotonic(), cpu_seconds(pid)
        time.sleep(1)
        busy = (cpu_seconds(pid) - used) / (time.monotonic() - started)
        status, seconds = timed_ping(service, acme)
    finally:
        resource.prlimit(pid, resource.RLIMIT_NOFILE, (soft, hard))
        for connection in silent:
            connection.close()
    assert busy < 0.1, f"{busy:.0%} of a core with nothing to do"
    assert status == 200
    assert seconds < ANSWER_WITHIN
    assert timed_ping(service, acme)[0] == 200


def test_closing_connections_leave_an_address_its_whole_share(service):
    """440 connections of one address stay open while others of it close around them."""
    context = ssl.create_default_context(cafile=service.ca_file)
    # Connections yet to begin their handshake, quick to open: the service keeps them for 10 s.
    held = [socket.create_connection(("127.0.0.1", service.port)) for _ in range(440)]
    closing = []
    try:
        for _ in range(40):  # each answered, then held open: the service lingers on it
            tls = open_tls(service, context)
            tls.sendall(head("GET", "/settings_describe", "Connection: close"))
            assert read_reply(tls)[0] == 200
            closing.append(tls)
        # The service has sent nothing on a connection it keeps; one it closed reads its end.
        closed = select.select(held, [], [], 0)[0]
    finally:
        for connection in held + closing:
            connection.close()
    assert not closed, f"{len(closed)} of {len(held)} connections were closed"


def read_replies(tls):
    """The statuses of every reply on the connection until the service closes it."""
    received = b""
    try:
        while chunk := tls.recv(65536):
            received += chunk
    except OSError:
        pass  # reset: what came before still counts
    statuses = []
    while received:
        head_bytes, _, rest = received.partition(b"\r\n\r\n")
        lines = head_bytes.split(b"\r\n")
        length = next(int(line.split(b":")[1]) for line in lines
                      if line.lower().startswith(b"content-length:"))
        statuses.append(int(lines[0].split()[1]))
        received = rest[length:]
    return statuses


@pytest.mark.parametrize("together", [True, False],
                         ids=["sent with the first", "sent while the first is served"])
def test_a_stop_answers_a_request_that_has_already_arrived(service, together):
    restart_with_slow_logins(service, 2)
    login = json.dumps({"login": "nobody@example.test", "password": "not-the-password"}).encode()
    first = head("POST", "/account/login", "Content-Type: application/json",
                 f"Content-Length: {len(login)}") + login
    second = head("GET", "/settings_describe")
    tls = open_tls(service)
    try:
        tls.sendall(first + second if together else first)
        time.sleep(0.5)  # the login is being served
        if not together:
            tls.sendall(second)
        service.stop()
        statuses = read_replies(tls)
    finally:
        tls.close()
        service.stop()
        service.start()
    assert statuses in ([401, 503], [401, 200]), statuses
