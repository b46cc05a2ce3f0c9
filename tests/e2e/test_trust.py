"""A server whose certificate comes from an authority the client does not trust gets nothing from
it: the client gives up on the connection before a byte of its request, whose headers carry the
key pair's signature, is sent.

The impostor takes the service's place on the build's endpoint port, with a certificate for
localhost from an authority of its own (named like the service's), and writes every byte it
receives after the handshake to its log. Trusting the impostor's authority shows that the log
does catch a request when one is sent.
"""

import socket
import ssl
import subprocess
import threading

import pytest

from harness import SOURCE_DIR
from signed_in import MAGIC, run_screen, signed_in  # noqa: F401 (signed_in is a fixture)

pytestmark = pytest.mark.windows

CANNOT_CONNECT = (MAGIC + "\nOops there was an error: Couldn't connect to the API\n\n", "", 0)


class Impostor:
    """A TLS server on 127.0.0.1:port that logs what it receives and never answers."""

    def __init__(self, root, port):
        certs = root / "impostor"
        subprocess.run([str(SOURCE_DIR / "scripts" / "make-certs.sh"), str(certs)], check=True,
                       capture_output=True)
        self.ca_file = str(certs / "ca.pem")
        self.log = root / "impostor.log"
        self.log.write_bytes(b"")
        self.connections = 0
        self._tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._tls.load_cert_chain(certs / "server.pem", certs / "server.key")
        self._listener = socket.create_server(("127.0.0.1", port))
        self._listener.settimeout(0.1)
        self._stopping = threading.Event()
        self._thread = threading.Thread(target=self._serve)
        self._thread.start()

    def stop(self):
        """Stops listening once the connection under way has ended."""
        self._stopping.set()
        self._thread.join()
        self._listener.close()

    def _serve(self):
        while not self._stopping.is_set():
            try:
                connection, _ = self._listener.accept()
            except TimeoutError:
                continue
            self.connections += 1
            with connection:
                self._record(connection)

    def _record(self, connection):
        """Logs what arrives after the handshake, up to the end of a request's headers."""
        connection.settimeout(30)
        received = b""
        try:
            with self._tls.wrap_socket(connection, server_side=True) as tls:
                while b"\r\n\r\n" not in received:
                    data = tls.recv(65536)
                    if not data:
                        break
                    received += data
                    with open(self.log, "ab") as log:
                        log.write(data)
        except OSError:
            pass  # a client that refuses the certificate breaks the connection off


@pytest.fixture
def impostor(service, tmp_path):
    """The impostor in the service's place for one test; the service comes back after it."""
    service.stop()
    try:
        server = Impostor(tmp_path, service.port)
        yield server
        server.stop()
    finally:
        service.start()


def test_a_server_of_another_authority_receives_not_one_byte(tuvo, signed_in, impostor):
    assert run_screen(tuvo, "keys", "list") == CANNOT_CONNECT
    impostor.stop()
    assert impostor.connections == 1
    assert impostor.log.read_bytes() == b""


def test_the_same_server_trusted_receives_the_request(tuvo, signed_in, impostor):
    tuvo.env["SSL_CERT_FILE"] = impostor.ca_file
    assert run_screen(tuvo, "keys", "list") == CANNOT_CONNECT
    impostor.stop()
    assert impostor.connections == 1
    request = impostor.log.read_bytes().decode()
    assert request.split("\r\n")[0] == f"GET /v1/{signed_in.company}/keys HTTP/1.1"
    assert signed_in.key in request
