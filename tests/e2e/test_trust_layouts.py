"""The system's authorities where each Linux distribution keeps them.

With neither SSL_CERT_FILE nor SSL_CERT_DIR set, the client finds the authorities in the bundle
files and hashed directories that the distributions use. Each case runs the client in a mount
namespace whose /etc is the machine's with /etc/ssl and /etc/pki replaced by one layout that holds
only the local service's authority, so nothing else this machine trusts can stand in for it.
"""

import shutil

import pytest

from harness import unshare
from signed_in import (  # noqa: F401 (signed_in is a fixture)
    MAGIC,
    key_table,
    screen,
    signed_in,
)

# Where the authority is put: a bundle file, or a hashed directory ("<dir>/" + hash + ".0").
LAYOUTS = [
    ("Debian, Ubuntu, Arch", "/etc/ssl/certs/ca-certificates.crt"),
    ("Fedora, RHEL", "/etc/pki/tls/certs/ca-bundle.crt"),
    ("openSUSE", "/etc/ssl/ca-bundle.pem"),
    ("/etc/pki/tls/cacert.pem", "/etc/pki/tls/cacert.pem"),
    ("CentOS, RHEL 7 and later", "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem"),
    ("Alpine", "/etc/ssl/cert.pem"),
    ("hashed /etc/ssl/certs", "/etc/ssl/certs/"),
    ("hashed /etc/pki/tls/certs", "/etc/pki/tls/certs/"),
]

# Replaces /etc/ssl and /etc/pki for the rest of the namespace's life, by an overlay whose upper
# layer is the test's own: the machine's /etc is never written. Then runs the command.
IN_LAYOUT = """
set -e
upper=$1 work=$2 authority=$3 place=$4
shift 4
mount -t overlay overlay -o "lowerdir=/etc,upperdir=$upper,workdir=$work" /etc
rm -rf /etc/ssl /etc/pki
if [ -n "$place" ]; then
  case "$place" in
    */) mkdir -p "$place"
        cp "$authority" "$place$(openssl x509 -hash -noout -in "$authority").0" ;;
    *) mkdir -p "$(dirname "$place")"; cp "$authority" "$place" ;;
  esac
fi
exec "$@"
"""


def run_in_layout(tuvo, tmp_path, authority, place, *args):
    upper, work = tmp_path / "upper", tmp_path / "work"
    for folder in (upper, work):
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir()
    command = [*unshare(), "sh", "-c", IN_LAYOUT, "sh", str(upper), str(work), authority, place,
               *tuvo.command(args)]
    result = tuvo.run_command(command)
    return screen(result.stdout), result.stderr, result.status


@pytest.fixture
def without_variables(tuvo, signed_in, service):
    authority = tuvo.env.pop("SSL_CERT_FILE")
    tuvo.env.pop("SSL_CERT_DIR", None)
    return authority


@pytest.mark.parametrize("place", [place for _, place in LAYOUTS],
                         ids=[name for name, _ in LAYOUTS])
def test_the_authority_is_found_where_the_distribution_keeps_it(tuvo, signed_in, without_variables,
                                                                 tmp_path, place):
    listing = key_table([(signed_in.key, "First key", True)])
    assert run_in_layout(tuvo, tmp_path, without_variables, place, "keys", "list") == (
        listing, "", 0)


def test_no_authority_in_any_of_the_places_trusts_nothing(tuvo, signed_in, without_variables,
                                                          tmp_path):
    assert run_in_layout(tuvo, tmp_path, without_variables, "", "keys", "list") == (
        MAGIC + "\nOops there was an error: Couldn't connect to the API\n\n", "", 0)
