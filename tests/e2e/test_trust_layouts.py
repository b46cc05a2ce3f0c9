"""The system's authorities where each Linux distribution keeps them.

With neither SSL_CERT_FILE nor SSL_CERT_DIR set, the client finds the authorities in the bundle
files and hashed directories that the distributions use. Each case runs the client in a mount
namespace whose /etc is the machine's with /etc/ssl and /etc/pki replaced by one layout that holds
only the local service's authority, so nothing else this machine trusts can stand in for it.
"""

import subprocess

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

# Gives the namespace an /etc of its own: a fresh one that links every entry of the machine's
# (reached through a bind mount) but ssl and pki, so that nothing of /etc needs to be writable and
# the machine's is never touched. Then puts the authority in its place and runs the command.
IN_LAYOUT = """
set -e
scratch=$1 authority=$2 place=$3
shift 3
mkdir -p "$scratch/etc"
mount --bind /etc "$scratch/etc"
mount -t tmpfs tmpfs /etc
for entry in "$scratch"/etc/* "$scratch"/etc/.[!.]*; do
  [ -e "$entry" ] || [ -L "$entry" ] || continue
  case ${entry##*/} in ssl | pki) ;; *) ln -s "$entry" "/etc/${entry##*/}" ;; esac
done
if [ -n "$place" ]; then
  mkdir -p "${place%/*}"
  cp "$authority" "$place"
fi
exec "$@"
"""


def hashed_name(authority):
    return subprocess.run(["openssl", "x509", "-hash", "-noout", "-in", authority], check=True,
                          capture_output=True, text=True).stdout.strip() + ".0"


def run_in_layout(tuvo, tmp_path, authority, place, *args):
    if place.endswith("/"):
        place += hashed_name(authority)
    scratch = tmp_path / "namespace"
    command = [*unshare(), "sh", "-c", IN_LAYOUT, "sh", str(scratch), authority, place,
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
