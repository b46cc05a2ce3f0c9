#!/usr/bin/env python3
"""The service with the largest account its plans allow, as one Markdown table:

    service_scale.py SERVER_BINARY [SERVER_BINARY ...]

Each binary gets a fresh database and certificate on 127.0.0.1:$TUVO_BENCH_PORT (default 18443),
one io.pro account, and in turn:

  1. its keys created through the API up to the plan's bound (500, each with a 200-character
     description): the median time of the first 20 creates and of the last 20;
  2. its projects created up to the plan's bound (50): the same two medians;
  3. `GET /keys` and `GET /projects` of the full account, 20 times each on one connection: the
     median and the slowest, and the size of the reply;
  4. 40 clients that send `GET /keys` at once and read the reply slowly (a 4 KiB receive buffer,
     2 KiB every 40 ms): the service's peak RSS while they read, and its RSS 2 s after the last
     has finished;
  5. accounts of 10,000 and 100,000 keys written straight into the database (past the plan's
     bound, as the database allows): one `GET /keys` each, for how the time grows with the rows;
  6. 10 clients that list the 100,000 keys at once, reading as fast as they can: the peak RSS
     and the RSS 2 s after them.

Columns side by side, one per binary, so a build before a change and one after it compare in one
run. Needs python3 and openssl; run it in a network namespace of its own (bench/README.md).
"""

import http.client
import os
import socket
import sqlite3
import statistics
import sys
import tempfile
import threading
import time
from pathlib import Path
from typing import NamedTuple

from service_load import PORT, Service, mb, proc_status, sign

KEY_BOUND, PROJECT_BOUND = 500, 50
EDGE = 20  # creates timed at each end of the filling
LISTINGS = 20
DESCRIPTION = "d" * 200
RATE = 80  # calls a second while filling: under io.pro's 100
SLOW_READERS = 40
SETTLE = 2.0
DIRECT_SIZES = (10_000, 100_000)
BURST_READERS = 10


class Caller:
    """Signed calls of one account on one kept-alive connection, paced under the plan's rate."""

    def __init__(self, service, account):
        self.service, self.account = service, account
        self.connection = None
        self.last = 0.0

    def call(self, method, path, body=None):
        """(status, reply bytes, seconds from sending to the whole reply)."""
        time.sleep(max(0.0, self.last + 1 / RATE - time.monotonic()))
        self.last = time.monotonic()
        company, key, secret = self.account
        headers = sign(key, secret, int(time.time()))
        if body is not None:
            headers["Content-Type"] = "application/json"
        for attempt in range(2):  # the service closes a connection after 100 requests
            if self.connection is None:
                self.connection = http.client.HTTPSConnection("localhost", PORT,
                                                              context=self.service.tls, timeout=60)
                self.connection.connect()
            try:
                started = time.monotonic()
                self.connection.request(method, f"/v1/{company}/{path}", body=body,
                                        headers=headers)
                reply = self.connection.getresponse()
                data = reply.read()
                elapsed = time.monotonic() - started
                if reply.will_close:
                    self.close()
                return reply.status, data, elapsed
            except (http.client.RemoteDisconnected, ConnectionError):
                self.close()
                if attempt:
                    raise
        raise AssertionError("unreachable")

    def close(self):
        if self.connection is not None:
            self.connection.close()
            self.connection = None


def fill(caller, method, paths, body=None):
    """Makes the calls in turn; the median seconds of the first and of the last EDGE."""
    times = []
    for path in paths:
        status, data, elapsed = caller.call(method, path, body)
        if status != 200:
            sys.exit(f"{method} {path}: {status} {data[:200]!r}")
        times.append(elapsed)
    return statistics.median(times[:EDGE]), statistics.median(times[-EDGE:])


def edge_text(edges):
    first, last = edges
    return f"{first * 1000:.1f} / {last * 1000:.1f} ms"


def served_ms(service, path, count):
    """The milliseconds the service's log gives for its last `count` replies to GET path."""
    ending = f" {path} 200 "
    times = [float(line.split()[4].removesuffix("ms"))
             for line in service.log.read_text().splitlines() if ending in line]
    return times[-count:]


def listing(caller, path):
    """(median seconds, slowest seconds, the service's median milliseconds, reply bytes) of
    LISTINGS calls."""
    times, size = [], 0
    for _ in range(LISTINGS):
        status, data, elapsed = caller.call("GET", path)
        if status != 200:
            sys.exit(f"GET {path}: {status}")
        times.append(elapsed)
        size = len(data)
    served = served_ms(caller.service, f"/v1/{caller.account[0]}/{path}", LISTINGS)
    return statistics.median(times), max(times), statistics.median(served), size


class Pace(NamedTuple):
    buffer: int  # the receive buffer
    chunk: int  # bytes read at a time
    pause: float  # seconds between reads


SLOW = Pace(4096, 2048, 0.04)
FAST = Pace(1 << 20, 1 << 20, 0.0)


def reader(service, account, pace, results, index):
    company, key, secret = account
    connection = http.client.HTTPSConnection("localhost", PORT, context=service.tls, timeout=60)
    try:
        connection.connect()
        connection.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, pace.buffer)
        connection.request("GET", f"/v1/{company}/keys",
                           headers=sign(key, secret, int(time.time())))
        reply = connection.getresponse()
        size = 0
        while chunk := reply.read(pace.chunk):
            size += len(chunk)
            time.sleep(pace.pause)
        results[index] = (reply.status, size)
    except (OSError, http.client.HTTPException) as error:
        results[index] = (type(error).__name__, 0)
    finally:
        connection.close()


def readers(service, account, count, pace):
    """`count` clients that list the keys at once: (peak RSS kB while they read, RSS kB SETTLE s
    after, the statuses and sizes they read, seconds they took)."""
    pid = service.process.pid
    results = [None] * count
    threads = [threading.Thread(target=reader, args=(service, account, pace, results, i))
               for i in range(count)]
    started = time.monotonic()
    for thread in threads:
        thread.start()
    peak = 0
    while any(thread.is_alive() for thread in threads):
        peak = max(peak, proc_status(pid, "VmRSS") or 0)
        time.sleep(0.01)
    took = time.monotonic() - started
    time.sleep(SETTLE)
    outcomes = sorted({f"{status}, {size / 1024:.0f} KiB" for status, size in results})
    return peak, proc_status(pid, "VmRSS"), outcomes, took


def burst(figures, readers_text, outcome):
    peak, after, outcomes, took = outcome
    figures[f"{readers_text}: peak RSS"] = f"{mb(peak)} ({took:.1f} s; {' / '.join(outcomes)})"
    figures[f"{readers_text}: RSS {SETTLE:.0f} s after them"] = mb(after)


def add_direct_account(service, size):
    """An io.pro account with `size` keys in all, the rest written straight into the database."""
    account = service.new_account()
    with sqlite3.connect(service.db) as db:
        company_id = db.execute("SELECT id FROM companies WHERE name = ?",
                                (account[0],)).fetchone()[0]
        now = int(time.time())
        db.executemany(
            "INSERT INTO api_keys (company_id, public_key, secret, description, created) "
            "VALUES (?, ?, ?, ?, ?)",
            ((company_id, os.urandom(10).hex().upper(), os.urandom(32).hex(), DESCRIPTION[:60],
              now) for _ in range(size - 1)))
    return account


def measure(binary):
    figures = {}
    with tempfile.TemporaryDirectory(prefix="tuvo-scale-") as root:
        service = Service(binary, Path(root))
        service.start()
        try:
            account = service.new_account()
            caller = Caller(service, account)
            body = '{"description": "%s"}' % DESCRIPTION
            edges = fill(caller, "POST", ["keys"] * (KEY_BOUND - 1), body)
            figures["key create: first 20 / last 20 (median)"] = edge_text(edges)
            edges = fill(caller, "POST", [f"projects/p{i}" for i in range(PROJECT_BOUND)])
            figures["project create: first 20 / last 20 (median)"] = edge_text(edges)
            for path, count in (("keys", KEY_BOUND), ("projects", PROJECT_BOUND)):
                median, slowest, served, size = listing(caller, path)
                figures[f"GET /{path}, {count} rows: median / slowest (in the service)"] = (
                    f"{median * 1000:.1f} / {slowest * 1000:.1f} ms ({served:.1f} ms), "
                    f"{size / 1024:.0f} KiB")
            caller.close()
            idle = proc_status(service.process.pid, "VmRSS")
            figures["RSS before the slow readers"] = mb(idle)
            burst(figures, f"{SLOW_READERS} slow readers of /keys",
                  readers(service, account, SLOW_READERS, SLOW))
            for size in DIRECT_SIZES:
                direct = Caller(service, add_direct_account(service, size))
                status, data, elapsed = direct.call("GET", "keys")
                served = served_ms(service, f"/v1/{direct.account[0]}/keys", 1)[0]
                direct.close()
                figures[f"GET /keys, {size:,} rows written directly (in the service)"] = (
                    f"{elapsed * 1000:.0f} ms ({served:.0f} ms), {len(data) / 1e6:.1f} MB")
            burst(figures, f"{BURST_READERS} clients at once on /keys of {size:,} rows",
                  readers(service, direct.account, BURST_READERS, FAST))
        finally:
            service.stop()
    return figures


def main(binaries):
    if not binaries:
        sys.exit(__doc__)
    columns = [measure(str(Path(binary).resolve())) for binary in binaries]
    print("| figure | " + " | ".join(Path(b).name for b in binaries) + " |")
    print("|---" * (len(binaries) + 1) + "|")
    for name in columns[0]:
        print(f"| {name} | " + " | ".join(column.get(name, "–") for column in columns) + " |")


if __name__ == "__main__":
    main(sys.argv[1:])
