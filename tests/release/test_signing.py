"""The release's signatures, made with throwaway identities (tests/release/make-identities.sh) and
checked the way their users check them: the Authenticode signatures of tuvo.exe and of the Windows
Installer package by osslsigncode against the throwaway authority and, for tuvo.exe, by Windows
itself under Wine; SHA256SUMS by sha256sum and its OpenPGP signature by gpg. Each check must pass
on what was signed and refuse a copy with one byte changed.

The files are those of the Windows build TUVO_WINDOWS_BUILD (build/windows): the stripped
tuvo.exe that its Windows Installer package holds (msi/tuvo.exe) and tuvo-<version>-win64.msi,
signed as copies. The Wine runs use a prefix of this test's own
(build/windows/signing-wine, made afresh)."""

import hashlib
import os
import re
import shutil
import subprocess
from dataclasses import dataclass
from datetime import datetime, timezone
from pathlib import Path

import pytest

SOURCE_DIR = Path(__file__).resolve().parents[2]
SCRIPTS = SOURCE_DIR / "scripts"
BUILD = Path(os.environ.get("TUVO_WINDOWS_BUILD", SOURCE_DIR / "build" / "windows")).absolute()
PREFIX = BUILD / "signing-wine"
SIGNING_VARIABLES = ("TUVO_SIGN_PKCS12", "TUVO_SIGN_PASSWORD", "TUVO_SIGN_GPG_KEY",
                     "SOURCE_DATE_EPOCH")


def run(command, env=None, check=False, cwd=None):
    """Runs a command in the caller's environment without any signing identity of its own, with
    the variables of `env` added."""
    clean = {name: value for name, value in os.environ.items() if name not in SIGNING_VARIABLES}
    return subprocess.run([str(part) for part in command], env={**clean, **(env or {})}, cwd=cwd,
                          capture_output=True, text=True, timeout=120, check=check)


def changed_copy(path, destination, offset=None):
    """A copy of `path` at `destination` with one bit of one byte flipped (by default in the
    middle of the file)."""
    data = bytearray(path.read_bytes())
    data[len(data) // 2 if offset is None else offset] ^= 1
    destination.write_bytes(data)
    return destination


@dataclass
class Identities:
    """The throwaway identities: the authority's root certificate, and the variables that hand
    the signer (Authenticode) and the OpenPGP key (with its GNUPGHOME) to the signing scripts."""
    root: Path
    authenticode: dict
    gnupg: dict
    gpg_key: dict


@pytest.fixture(scope="module")
def identities(tmp_path_factory):
    folder = tmp_path_factory.mktemp("identities")
    run([SOURCE_DIR / "tests" / "release" / "make-identities.sh", folder], check=True)
    gnupg = {"GNUPGHOME": str(folder / "gnupg")}
    yield Identities(
        root=folder / "root.pem",
        authenticode={"TUVO_SIGN_PKCS12": str(folder / "signer.p12"),
                      "TUVO_SIGN_PASSWORD": (folder / "signer.password").read_text()},
        gnupg=gnupg,
        gpg_key={**gnupg, "TUVO_SIGN_GPG_KEY": (folder / "gpg-key").read_text().strip()})
    run(["gpgconf", "--kill", "gpg-agent"], env=gnupg)


@pytest.fixture(scope="module")
def windows_files():
    """The build's unsigned Windows Installer package and the tuvo.exe it holds: stripped, as the
    zip's is too (a strip after signing would remove the signature)."""
    cache = (BUILD / "CMakeCache.txt").read_text()
    version = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.MULTILINE)[1]
    return {"exe": BUILD / "msi" / "tuvo.exe", "msi": BUILD / f"tuvo-{version}-win64.msi"}


@pytest.fixture(scope="module")
def dist(tmp_path_factory, identities, windows_files):
    """A release folder: tuvo.exe and the package, signed, with SHA256SUMS and its signature."""
    folder = tmp_path_factory.mktemp("dist")
    signed = [Path(shutil.copy(path, folder)) for path in windows_files.values()]
    run([SCRIPTS / "sign-authenticode.sh", *signed], env=identities.authenticode, check=True)
    run([SCRIPTS / "sign-checksums.sh", folder], env=identities.gpg_key, check=True)
    return folder


def signed_file(dist, windows_files, kind):
    return dist / windows_files[kind].name


def osslsigncode_verify(path, authority):
    return run(["osslsigncode", "verify", "-CAfile", authority, "-in", path])


@pytest.mark.parametrize("kind", ["exe", "msi"])
def test_authenticode_signature_verifies_against_its_authority_only(
        kind, dist, identities, windows_files, tmp_path):
    signed = signed_file(dist, windows_files, kind)
    root = identities.root
    verified = osslsigncode_verify(signed, root)
    assert verified.returncode == 0, verified.stdout + verified.stderr
    assert "Signature verification: ok" in verified.stdout
    assert re.search(r"^Message digest algorithm *: SHA256$", verified.stdout, re.MULTILINE)
    assert "Text description: tuvo" in verified.stdout
    assert "URL description: https://tuvo.io/" in verified.stdout

    refused = {
        "one byte changed": (changed_copy(signed, tmp_path / f"changed.{kind}"), root),
        "unsigned": (windows_files[kind], root),
        "another authority": (signed, "/etc/ssl/certs/ca-certificates.crt"),
    }
    for case, (path, authority) in refused.items():
        result = osslsigncode_verify(path, authority)
        assert result.returncode != 0, f"{case}: {result.stdout}"


@pytest.mark.parametrize("kind", ["exe", "msi"])
def test_signing_is_repeatable_at_the_release_time(kind, dist, identities, windows_files,
                                                   tmp_path):
    """The signing time is the release's, so signing the unsigned file again, or the signed one
    anew, gives the same bytes."""
    signed = signed_file(dist, windows_files, kind)
    again = Path(shutil.copy(windows_files[kind], tmp_path / f"again.{kind}"))
    anew = Path(shutil.copy(signed, tmp_path / f"anew.{kind}"))
    run([SCRIPTS / "sign-authenticode.sh", again, anew], env=identities.authenticode, check=True)
    assert again.read_bytes() == signed.read_bytes()
    assert anew.read_bytes() == signed.read_bytes()

    epoch = int(run([SCRIPTS / "source-date-epoch.sh"], check=True).stdout)
    expected = datetime.fromtimestamp(epoch, timezone.utc).strftime("%b %e %H:%M:%S %Y GMT")
    report = osslsigncode_verify(signed, identities.root).stdout
    assert f"Signing time: {expected}" in report

    # A different release time is a different signature: the time is not the clock's.
    later = Path(shutil.copy(windows_files[kind], tmp_path / f"later.{kind}"))
    run([SCRIPTS / "sign-authenticode.sh", later],
        env={**identities.authenticode, "SOURCE_DATE_EPOCH": str(epoch + 86400)}, check=True)
    assert later.read_bytes() != signed.read_bytes()


def test_the_password_never_reaches_the_signing_command_line(identities, windows_files,
                                                             tmp_path):
    """osslsigncode reads the password from a pipe: neither its arguments (which `ps` shows to
    every user) nor its environment hold it."""
    record = tmp_path / "record"
    wrapper = tmp_path / "bin" / "osslsigncode"
    wrapper.parent.mkdir()
    wrapper.write_text('#!/bin/sh\nprintf "%s\\n" "$@" >"$RECORD.arguments"\n'
                       f'env >"$RECORD.environment"\nexec {shutil.which("osslsigncode")} "$@"\n')
    wrapper.chmod(0o755)
    exe = Path(shutil.copy(windows_files["exe"], tmp_path))
    signed = run([SCRIPTS / "sign-authenticode.sh", exe],
                 env={**identities.authenticode, "RECORD": str(record),
                      "PATH": f"{wrapper.parent}:{os.environ['PATH']}"})
    assert signed.returncode == 0, signed.stderr
    password = identities.authenticode["TUVO_SIGN_PASSWORD"]
    arguments = Path(f"{record}.arguments").read_text()
    assert "-readpass" in arguments
    assert password not in arguments
    assert password not in Path(f"{record}.environment").read_text()
    assert password not in signed.stdout + signed.stderr


def test_missing_or_wrong_identity(identities, windows_files, tmp_path):
    """Without an identity nothing is signed and it says so; half an identity or a wrong one is
    an error. Neither changes the file."""
    unsigned = windows_files["exe"]
    exe = Path(shutil.copy(unsigned, tmp_path))
    pkcs12 = identities.authenticode["TUVO_SIGN_PKCS12"]
    cases = [
        ({}, 0, "tuvo.exe is not signed: TUVO_SIGN_PKCS12 is not set"),
        ({"TUVO_SIGN_PKCS12": pkcs12}, 1, "TUVO_SIGN_PASSWORD is not set"),
        ({"TUVO_SIGN_PASSWORD": "secret"}, 1, "TUVO_SIGN_PKCS12 is not set"),
        ({"TUVO_SIGN_PKCS12": pkcs12, "TUVO_SIGN_PASSWORD": "wrong"}, 1,
         f"cannot sign {exe} with {pkcs12}"),
        ({"TUVO_SIGN_PKCS12": str(tmp_path / "none.p12"), "TUVO_SIGN_PASSWORD": "secret"}, 1,
         "cannot read TUVO_SIGN_PKCS12"),
        ({**identities.authenticode, "TUVO_SIGN_PKCS12": str(identities.root)}, 1,
         f"cannot sign {exe} with {identities.root}"),
    ]
    for environment, status, message in cases:
        result = run([SCRIPTS / "sign-authenticode.sh", exe], env=environment)
        assert (result.returncode, message in result.stderr) == (status, True), result.stderr
        assert exe.read_bytes() == unsigned.read_bytes(), environment

    # One file that cannot be signed leaves the others unsigned too.
    not_a_program = tmp_path / "notes.txt"
    not_a_program.write_text("not a program\n")
    result = run([SCRIPTS / "sign-authenticode.sh", exe, not_a_program],
                 env=identities.authenticode)
    assert result.returncode == 1
    assert f"cannot sign {not_a_program}" in result.stderr
    assert exe.read_bytes() == unsigned.read_bytes()
    assert sorted(path.name for path in tmp_path.iterdir()) == ["notes.txt", "tuvo.exe"]


def test_checksums_and_their_signature(dist, identities, tmp_path):
    listing = (dist / "SHA256SUMS").read_text()
    names = [line.split("  ", 1)[1] for line in listing.splitlines()]
    assert names == sorted(path.name for path in dist.iterdir()
                           if path.name not in ("SHA256SUMS", "SHA256SUMS.asc"))
    checked = run(["sha256sum", "-c", "SHA256SUMS"], cwd=dist)
    assert checked.returncode == 0, checked.stdout
    verified = run(["gpg", "--batch", "--verify", dist / "SHA256SUMS.asc", dist / "SHA256SUMS"],
                   env=identities.gnupg)
    assert verified.returncode == 0, verified.stderr
    assert "Good signature" in verified.stderr

    # A changed artefact fails its checksum; a listing changed to match fails its signature.
    copy = shutil.copytree(dist, tmp_path / "dist")
    exe = next(copy.glob("*.exe"))
    changed_copy(exe, exe)
    checked = run(["sha256sum", "-c", "SHA256SUMS"], cwd=copy)
    assert checked.returncode != 0
    assert f"{exe.name}: FAILED" in checked.stdout
    digest = hashlib.sha256(exe.read_bytes()).hexdigest()
    sums = copy / "SHA256SUMS"
    sums.write_text(re.sub(rf"^\w+(  {re.escape(exe.name)})$", rf"{digest}\1", sums.read_text(),
                           flags=re.MULTILINE))
    assert run(["sha256sum", "-c", "SHA256SUMS"], cwd=copy).returncode == 0
    forged = run(["gpg", "--batch", "--verify", copy / "SHA256SUMS.asc", sums],
                 env=identities.gnupg)
    assert forged.returncode != 0
    assert "BAD signature" in forged.stderr


def test_checksums_of_a_folder_without_a_key(tmp_path):
    """Files only, by name; without a key the listing is unsigned, and the signature of an
    earlier run, which no longer matches, is removed."""
    (tmp_path / "b.tar.gz").write_text("b")
    (tmp_path / "a b.deb").write_text("a")
    (tmp_path / "sub").mkdir()
    (tmp_path / "sub" / "c.rpm").write_text("c")
    (tmp_path / "SHA256SUMS.asc").write_text("stale")
    result = run([SCRIPTS / "sign-checksums.sh", tmp_path])
    assert result.returncode == 0, result.stderr
    assert "SHA256SUMS is not signed: TUVO_SIGN_GPG_KEY is not set" in result.stderr
    assert not (tmp_path / "SHA256SUMS.asc").exists()
    assert (tmp_path / "SHA256SUMS").read_text() == "".join(
        f"{hashlib.sha256(content).hexdigest()}  {name}\n"
        for name, content in [("a b.deb", b"a"), ("b.tar.gz", b"b")])

    empty = tmp_path / "sub" / "empty"
    empty.mkdir()
    assert run([SCRIPTS / "sign-checksums.sh", empty]).returncode != 0


def wine(*command):
    return run([SCRIPTS / "wine-run.sh", PREFIX, *command])


@pytest.fixture(scope="module")
def windows_trusting(identities):
    """A Wine prefix of this test's own with the throwaway root among Windows' trusted roots."""
    wineserver_env = {"WINEPREFIX": str(PREFIX)}
    if PREFIX.exists():
        run(["wineserver", "-k"], env=wineserver_env)
        shutil.rmtree(PREFIX)
    PREFIX.mkdir(parents=True)
    added = wine(BUILD / "tests" / "root_store.exe", "add", f"Z:{identities.root}")
    assert added.returncode == 0, added.stderr
    yield
    # The wineserver of the prefix would otherwise stay up for a minute after the last program.
    run(["wineserver", "-k"], env=wineserver_env)


def signer_signature_offset(signed, tmp_path):
    """Where in the signed program the signer's RSA signature starts: the last OCTET STRING of
    the signature's structure, which the PE certificate table holds after its 8-byte header."""
    program = signed.read_bytes()
    pe_header = int.from_bytes(program[0x3C:0x40], "little")
    # The certificate table's entry among the PE32+ optional header's data directories.
    entry = pe_header + 24 + 112 + 4 * 8
    table = int.from_bytes(program[entry:entry + 4], "little")
    structure = table + 8
    assert program[structure:structure + 2] == b"\x30\x82"  # a SEQUENCE of two length bytes
    length = 4 + int.from_bytes(program[structure + 2:structure + 4], "big")
    der = tmp_path / "signature.der"
    der.write_bytes(program[structure:structure + length])
    fields = run(["openssl", "asn1parse", "-inform", "DER", "-in", der], check=True).stdout
    *_, last = re.finditer(r"^ *(\d+):d=\d+ +hl=(\d+) +l= *\d+ prim: OCTET STRING", fields,
                           re.MULTILINE)
    return structure + int(last[1]) + int(last[2])


def test_windows_trusts_the_signed_program_and_refuses_changes(
        dist, windows_files, windows_trusting, tmp_path):
    """WinVerifyTrust as Windows calls it before it runs a downloaded program. Wine 8 checks that
    there is a signature, that it covers the program as it is and that the signer's key made it;
    it does not refuse a signer whose chain ends at a root it does not trust, nor one that names
    no root at all (osslsigncode checks the chain above). Of a Windows Installer package it checks
    only that there is a signature: it trusts one with a byte changed, so the package is left to
    osslsigncode."""
    signed = signed_file(dist, windows_files, "exe")
    cases = {
        signed: "trusted",
        changed_copy(signed, tmp_path / "changed.exe"): "not trusted: 0x80096010 "
                                                        "TRUST_E_BAD_DIGEST",
        changed_copy(signed, tmp_path / "forged.exe",
                     signer_signature_offset(signed, tmp_path) + 10):
            "not trusted: 0x80096004 TRUST_E_CERT_SIGNATURE",
        windows_files["exe"]: "not trusted: 0x800B0100 TRUST_E_NOSIGNATURE",
    }
    for path, verdict in cases.items():
        result = wine(BUILD / "tests" / "verify_trust.exe", f"Z:{path}")
        assert (result.stdout, result.returncode) == (f"{verdict}\n", 0 if verdict == "trusted"
                                                      else 1), path
