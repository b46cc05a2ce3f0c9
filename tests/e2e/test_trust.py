"""Whom the client trusts. A server whose certificate comes from an authority the client does not
trust, or names another host, gets nothing from it: the client gives up on the connection before
a byte of its request, whose headers carry the key pair's signature, is sent. The authorities may
also come from hashed directories (SSL_CERT_DIR) instead of one file.

The impostor takes the service's place on the build's endpoint port, with a certificate of its
own, and writes every byte it receives after the handshake to its log. Trusting the impostor's
authority shows that the log does catch a request when one is sent.
"""

import contextlib
import shutil
import subprocess
from pathlib import Path

import pytest

from harness import SOURCE_DIR, WINDOWS_ROOT_STORE, WINE_PREFIX, windows_path, wine
from signed_in import (  # noqa: F401 (signed_in is a fixture)
    MAGIC,
    key_table,
    run_screen,
    signed_in,
)
from tls_server import TlsServer, read_request_head

pytestmark = pytest.mark.windows

CANNOT_CONNECT = (MAGIC + "\nOops there was an error: Couldn't connect to the API\n\n", "", 0)


def certificate_of_another_authority(root, _service):
    """A certificate for localhost from an authority of its own (named like the service's):
    (certificate, key, authority) files."""
    certs = root / "impostor"
    subprocess.run([str(SOURCE_DIR / "scripts" / "make-certs.sh"), str(certs)], check=True,
                   capture_output=True)
    return certs / "server.pem", certs / "server.key", certs / "ca.pem"


def certificate_for_another_host(root, service):
    """A certificate for other.example from the service's own authority."""
    certs = root / "other-host"
    certs.mkdir()
    for name in ("ca.pem", "ca.key"):
        shutil.copy(Path(service.ca_file).with_name(name), certs / name)
    subprocess.run([str(SOURCE_DIR / "scripts" / "make-certs.sh"), str(certs), "other.example"],
                   check=True, capture_output=True)
    return certs / "server.pem", certs / "server.key", certs / "ca.pem"


class Impostor(TlsServer):
    """A TLS server with the given certificate that logs what it receives and never answers."""

    def __init__(self, root, port, certificate, key, authority):
        self.ca_file = str(authority)
        self.log = root / "impostor.log"
        self.log.write_bytes(b"")
        super().__init__(port, certificate, key, self._record)

    def _record(self, connection):
        """Logs what arrives after the handshake, up to the end of a request's headers."""
        with open(self.log, "ab") as log:
            log.write(read_request_head(connection))


@pytest.fixture(params=[certificate_of_another_authority, certificate_for_another_host],
                ids=["another authority", "another host name"])
def impostor(request, service, tmp_path):
    """The impostor in the service's place for one test; the service comes back after it."""
    files = request.param(tmp_path, service)
    service.stop()
    try:
        server = Impostor(tmp_path, service.port, *files)
        yield server
        server.stop()
    finally:
        service.start()


def test_an_untrusted_server_receives_not_one_byte(tuvo, signed_in, impostor):
    assert run_screen(tuvo, "keys", "list") == CANNOT_CONNECT
    impostor.stop()
    assert impostor.connections == 1
    assert impostor.log.read_bytes() == b""


@pytest.mark.parametrize("impostor", [certificate_of_another_authority], indirect=True,
                         ids=["another authority"])
def test_the_same_server_trusted_receives_the_request(tuvo, signed_in, impostor):
    tuvo.env["SSL_CERT_FILE"] = impostor.ca_file
    assert run_screen(tuvo, "keys", "list") == CANNOT_CONNECT
    impostor.stop()
    assert impostor.connections == 1
    request = impostor.log.read_bytes().decode()
    assert request.split("\r\n")[0] == f"GET /v1/{signed_in.company}/keys HTTP/1.1"
    assert signed_in.key in request


def hashed_directory(root, authority):
    """A directory holding the authority under its hashed name, as c_rehash makes it. Its name
    is outside ASCII (and outside Windows' ANSI code pages)."""
    directory = root / "hashed \u8a8d\u8a3c\u5c40"
    directory.mkdir()
    name = subprocess.run(["openssl", "x509", "-hash", "-noout", "-in", authority], check=True,
                          capture_output=True, text=True).stdout.strip()
    (directory / f"{name}.0").write_bytes(open(authority, "rb").read())
    return directory


def test_authorities_from_hashed_directories(tuvo, signed_in, service, tmp_path):
    """The directories are a list: one that is missing is passed over."""
    del tuvo.env["SSL_CERT_FILE"]
    hashed = hashed_directory(tmp_path, service.ca_file)
    tuvo.env["SSL_CERT_DIR"] = f"{tmp_path / 'missing'}:{hashed}"
    listing = key_table([(signed_in.key, "First key", True)])
    assert run_screen(tuvo, "keys", "list") == (listing, "", 0)

    tuvo.env["SSL_CERT_DIR"] = str(tmp_path / "missing")
    assert run_screen(tuvo, "keys", "list") == CANNOT_CONNECT


def test_an_authority_bundle_under_a_path_outside_ascii(tuvo, signed_in, tmp_path):
    bundle = tmp_path / "\u8a8d\u8a3c\u5c40 \u00e9" / "ca.pem"
    bundle.parent.mkdir()
    shutil.copy(tuvo.env["SSL_CERT_FILE"], bundle)
    tuvo.env["SSL_CERT_FILE"] = str(bundle)
    listing = key_table([(signed_in.key, "First key", True)])
    assert run_screen(tuvo, "keys", "list") == (listing, "", 0)


@contextlib.contextmanager
def trusted_by_windows(authority):
    """The authority among Windows' own trusted roots for the duration of the block."""
    wine(WINE_PREFIX, WINDOWS_ROOT_STORE, "add", windows_path(authority))
    try:
        yield
    finally:
        wine(WINE_PREFIX, WINDOWS_ROOT_STORE, "remove", windows_path(authority))


# On Windows the variables only add authorities to those the system trusts: one left naming a
# stale bundle, or one of another authority, takes none of them away.
@pytest.mark.windows_only
@pytest.mark.parametrize("variables", [
    {"SSL_CERT_FILE": "missing.pem"},
    {"SSL_CERT_DIR": "missing"},
    {"SSL_CERT_FILE": "missing.pem", "SSL_CERT_DIR": "missing"},
    {"SSL_CERT_FILE": "impostor/ca.pem"},
], ids=["missing file", "missing directory", "both missing", "another authority's bundle"])
def test_the_authorities_windows_trusts_stay_trusted(tuvo, signed_in, service, tmp_path,
                                                      variables):
    subprocess.run([str(SOURCE_DIR / "scripts" / "make-certs.sh"), str(tmp_path / "impostor")],
                   check=True, capture_output=True)
    del tuvo.env["SSL_CERT_FILE"]
    tuvo.env.update({name: str(tmp_path / value) for name, value in variables.items()})
    assert run_screen(tuvo, "keys", "list") == CANNOT_CONNECT
    with trusted_by_windows(service.ca_file):
        listing = key_table([(signed_in.key, "First key", True)])
        assert run_screen(tuvo, "keys", "list") == (listing, "", 0)
