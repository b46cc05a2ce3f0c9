#!/usr/bin/env python3
"""The TLS server the Schannel unit tests talk to, on the host: Python's ssl (OpenSSL).

usage: tls_peer.py PATH_PREFIX COMMAND [ARGUMENT...]

Makes a certificate authority with server certificates for localhost and for other.example, and a
second authority with one for localhost (with scripts/make-certs.sh); serves one port on 127.0.0.1 per behaviour below; runs
the command (the test binary under Wine) with these in its environment, and exits with its status.

  TUVO_TLS_PEER_PORTS      "behaviour=port,..." for each behaviour and for `report`
  TUVO_TLS_PEER_AUTHORITY  the first authority's certificate (PEM), its path after PATH_PREFIX
                           ("Z:" for Wine's view of the host's files)

Each behaviour's server reads a request up to its first line feed, then:
  whole       answers REPLY in one record and closes the session properly
  split       answers REPLY with its first record cut into three sends a little apart and the
              other records in one send (a record split across reads, several in one read)
  cut         answers "first record" in a record, then half of the next one, and breaks off
  untrusted   (the certificate comes from the second authority) reads what comes, answers nothing
  misnamed    (the certificate names other.example) reads what comes, answers nothing
REPLY is "pong " followed by 40000 bytes: the letters a to z over and over.

`report` is plain TCP: a client sends a behaviour's name and a line feed, and once that
behaviour's last connection has ended reads "handshakes=N received=M\n": the handshakes that
server completed and the bytes of application data it received.
"""

import os
import shutil
import socket
import ssl
import string
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

REPLY = b"pong " + (string.ascii_lowercase.encode() * 1540)[:40000]
CUT_FIRST = b"first record"
PAUSE = 0.05
MAKE_CERTS = Path(__file__).resolve().parents[4] / "scripts" / "make-certs.sh"


def certificates(directory, host="localhost", authority=None):
    """A server context for `host` with a certificate from a new authority, or from `authority`
    (the directory of an earlier call); gives (context, directory). make-certs.sh makes them,
    with signatures that Wine's certificate checks accept every time."""
    directory.mkdir()
    if authority is not None:
        for name in ("ca.pem", "ca.key"):
            shutil.copy(authority / name, directory / name)
    subprocess.run([str(MAKE_CERTS), str(directory), host], check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(directory / "server.pem", directory / "server.key")
    return context, directory


class Session:
    """A server-side TLS session over a socket through memory buffers, so that the records it
    makes can be sent in any cut."""

    def __init__(self, context, connection):
        self.connection = connection
        self.incoming, self.outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
        self.tls = context.wrap_bio(self.incoming, self.outgoing, server_side=True)

    def _flush(self):
        data = self.outgoing.read()
        if data:
            self.connection.sendall(data)

    def _receive(self):
        data = self.connection.recv(65536)
        if not data:
            raise ConnectionError("closed")
        self.incoming.write(data)

    def handshake(self):
        while True:
            try:
                self.tls.do_handshake()
                self._flush()
                return
            except ssl.SSLWantReadError:
                self._flush()
                self._receive()

    def read(self):
        """Application data, b"" at the end of the session."""
        while True:
            try:
                return self.tls.read(65536)
            except ssl.SSLWantReadError:
                self._flush()
                self._receive()
            except ssl.SSLZeroReturnError:
                return b""

    def records(self, data):
        """The bytes of the records that carry `data`."""
        self.tls.write(data)
        return self.outgoing.read()

    def close(self):
        try:
            self.tls.unwrap()
        except ssl.SSLWantReadError:
            pass
        self._flush()


def answer_whole(session):
    session.connection.sendall(session.records(REPLY))
    session.close()


def answer_split(session):
    records = session.records(REPLY[:16384]) + session.records(REPLY[16384:])
    first_end = 5 + int.from_bytes(records[3:5], "big")
    # The first record's header cut inside, the rest of that record in two sends a little apart,
    # the second of them with every record after it.
    for piece in (records[:3], records[3:first_end // 2], records[first_end // 2:]):
        session.connection.sendall(piece)
        time.sleep(PAUSE)
    session.close()


def answer_cut(session):
    session.connection.sendall(session.records(CUT_FIRST))
    second = session.records(b"second record, never whole")
    session.connection.sendall(second[:len(second) // 2])
    time.sleep(PAUSE)


def answer_nothing(session):
    while session.read():
        pass


class Behaviour:
    def __init__(self, name, context, answer):
        self.name, self.context, self.answer = name, context, answer
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.handshakes = 0
        self.received = 0
        self.idle = threading.Event()
        self.idle.set()
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            connection, _ = self.listener.accept()
            self.idle.clear()
            with connection:
                connection.settimeout(30)
                try:
                    self.converse(Session(self.context, connection))
                except (OSError, ssl.SSLError):
                    pass  # a client that refuses the certificate breaks the connection off
            self.idle.set()

    def converse(self, session):
        session.handshake()
        self.handshakes += 1
        request = b""
        while b"\n" not in request:
            data = session.read()
            self.received += len(data)
            if not data:
                return
            request += data
        self.answer(session)


def serve_reports(listener, behaviours):
    while True:
        connection, _ = listener.accept()
        with connection:
            name = connection.makefile("rb").readline().strip().decode()
            behaviour = behaviours[name]
            behaviour.idle.wait(10)
            connection.sendall(
                f"handshakes={behaviour.handshakes} received={behaviour.received}\n".encode())


def main():
    path_prefix, command = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory() as temporary:
        directory = Path(temporary)
        localhost, trusted = certificates(directory / "trusted")
        impostor, _ = certificates(directory / "other-authority")
        misnamed, _ = certificates(directory / "misnamed", "other.example", trusted)
        behaviours = {
            "whole": Behaviour("whole", localhost, answer_whole),
            "split": Behaviour("split", localhost, answer_split),
            "cut": Behaviour("cut", localhost, answer_cut),
            "untrusted": Behaviour("untrusted", impostor, answer_nothing),
            "misnamed": Behaviour("misnamed", misnamed, answer_nothing),
        }
        reports = socket.create_server(("127.0.0.1", 0))
        threading.Thread(target=serve_reports, args=(reports, behaviours), daemon=True).start()
        ports = [f"{name}={behaviour.port}" for name, behaviour in behaviours.items()]
        ports.append(f"report={reports.getsockname()[1]}")
        environment = {**os.environ, "TUVO_TLS_PEER_PORTS": ",".join(ports),
                       "TUVO_TLS_PEER_AUTHORITY": path_prefix + str(trusted / "ca.pem")}
        return subprocess.run(command, env=environment).returncode


if __name__ == "__main__":
    sys.exit(main())
