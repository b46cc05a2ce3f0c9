"""Replies as a server may really send them, from a server that answers every request with the
bytes a test gives: a reply cut off among its headers fails like a lost connection (it is no
reply), a header line folded onto the next is read as one line, and dates far from today show as
dates."""

import json
import time

import pytest

from signed_in import (  # noqa: F401 (signed_in is a fixture)
    MAGIC,
    key_table,
    run_screen,
    signed_in,
)
from tls_server import TlsServer, read_request_head

pytestmark = pytest.mark.windows

CANNOT_CONNECT = "Couldn't connect to the API"


@pytest.fixture
def answer(service):
    """Puts a server that answers with the given bytes in the service's place; the service comes
    back after the test."""
    servers = []

    def start(reply):
        def serve(connection):
            read_request_head(connection)
            connection.sendall(reply)

        servers.append(TlsServer(service.port, service.certificate, service.private_key, serve))

    service.stop()
    try:
        yield start
        for server in servers:
            server.stop()
    finally:
        service.start()


def oops(reason):
    return (MAGIC + f"\nOops there was an error: {reason}\n\n", "", 0)


@pytest.mark.parametrize("reply, screen", [
    (b"HTTP/1.1 200 OK\r\nContent-Ty", oops(CANNOT_CONNECT)),
    (b"HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\n", oops(CANNOT_CONNECT)),
    (b"HTTP/1.1 409 Conflict\r\nContent-Type: application/json\r\nX-Note: first,\r\n second\r\n"
     b"Content-Length: 15\r\n\r\n{\"error\":\"dup\"}", oops("dup")),
], ids=["cut off in the headers", "error cut off in the headers", "folded header line"])
def test_how_the_reply_is_framed(tuvo, signed_in, answer, reply, screen):
    answer(reply)
    assert run_screen(tuvo, "keys", "list") == screen


def ok_reply(body):
    return b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body)


def test_dates_before_1970_and_before_the_year_1000(tuvo, signed_in, answer):
    other = "AKOLD000000000000000"
    body = json.dumps({"keys": [
        {"key": signed_in.key, "description": "Eve", "created": -86400},
        {"key": other, "description": "Medieval", "created": -30700000000},
    ]}).encode()
    answer(ok_reply(body))
    listing = key_table([(signed_in.key, "Eve", True, "1969-12-31"),
                         (other, "Medieval", False, "0997-02-25")])
    assert run_screen(tuvo, "keys", "list") == (listing, "", 0)


def test_a_long_list_shows_every_key(tuvo, signed_in, answer):
    others = [(f"AK{i:018d}", f"Key {i} of the farm", 86400 * (i % 20000)) for i in range(20000)]
    body = json.dumps({"keys": [
        {"key": signed_in.key, "description": "Mine", "created": 0},
        *({"key": key, "description": text, "created": created} for key, text, created in others),
    ]}).encode()
    answer(ok_reply(body))
    listing = key_table(
        [(signed_in.key, "Mine", True, "1970-01-01"),
         *((key, text, False, time.strftime("%Y-%m-%d", time.gmtime(created)))
           for key, text, created in others)],
        description_width=len("Key 19999 of the farm"))
    assert run_screen(tuvo, "keys", "list") == (listing, "", 0)


def test_a_long_list_of_empty_records_is_a_bad_reply(tuvo, signed_in, answer):
    answer(ok_reply(b'{"keys":[' + b"{}," * 999999 + b"{}]}"))
    assert run_screen(tuvo, "keys", "list") == oops("Bad API response: missing keys[0].key")


def test_a_description_loses_every_kind_of_white_space_at_its_ends(tuvo, signed_in, answer):
    """No-break, line-separator and ideographic spaces around a paragraph go, as blanks do; the
    one inside a word stays."""
    body = json.dumps({"settings_info": {"locale": {
        "type": "text", "default": "en",
        "description": "\u00a0\u2028Hello\u00a0world and more\u3000\u00a0"}}}).encode()
    answer(ok_reply(body))
    assert run_screen(tuvo, "projects", "settings", "describe") == (
        MAGIC + "\n========================== LOCALE ==========================\n\n"
        " Type:    text\n Default: en\n\nHello\u00a0world and more\n\n", "", 0)
