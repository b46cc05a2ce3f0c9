"""A TLS server that takes the service's place on the build's endpoint port for one test, and
hands each connection, once its handshake is done, to a function of the test."""

import socket
import ssl
import threading


class TlsServer:
    """Serves 127.0.0.1:port with the certificate, one connection at a time, until stopped.
    `serve(connection)` gets each connection after the handshake; a client that breaks the
    handshake off (refusing the certificate, say) never reaches it."""

    def __init__(self, port, certificate, key, serve):
        self.connections = 0
        self._serve_connection = serve
        self._tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._tls.load_cert_chain(certificate, key)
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
                connection.settimeout(30)
                try:
                    with self._tls.wrap_socket(connection, server_side=True) as tls:
                        self._serve_connection(tls)
                except OSError:
                    pass  # the client broke the connection off


def read_request_head(connection):
    """The bytes of a request up to the end of its headers (its body is not read)."""
    received = b""
    while b"\r\n\r\n" not in received:
        data = connection.recv(65536)
        if not data:
            break
        received += data
    return received
