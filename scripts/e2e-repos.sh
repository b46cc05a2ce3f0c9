#!/usr/bin/env bash
# The signed package repositories as users meet them, from scripts/publish-repos.sh run on
# PACKAGES_DIR (the static program's tuvo_*_amd64.deb, tuvo_*_arm64.deb, tuvo-*.x86_64.rpm and
# tuvo-*.aarch64.rpm) into a file:// repository signed with an OpenPGP key made for the run:
#
#   scripts/e2e-repos.sh PACKAGES_DIR
#
# APT, in the Debian 11 root of scripts/debian11-root.sh (laid over by an overlay in a mount
# namespace of its own, so the cached root is never written): the repository added with
# signed-by=, `apt-get install tuvo` and `tuvo --help`, the arm64 package fetched through its
# index; then the same packages with the version raised by one, published beside the first, and
# `apt-get upgrade` installs them. dnf, with --installroot into a scratch root: `dnf install tuvo`
# with repo_gpgcheck=1, the installed `tuvo --help`, the aarch64 package in the metadata, then
# `dnf upgrade` to the raised version. Both refuse a repository whose signed index
# (InRelease, repomd.xml) had one byte changed, and one signed by another key. Prints each command
# and what it printed; fails when a check fails. Needs root (mounts, chroot).
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -eq 1 ] || { echo "usage: $0 PACKAGES_DIR" >&2; exit 2; }
packages="$(realpath "$1")"
publish="$PWD/scripts/publish-repos.sh"

# Found (or made) in the caller's cache, before HOME becomes the run's own.
debian11="$(./scripts/debian11-root.sh)"
scratch="$(mktemp -d)"
# gpg and dnf's key check each start an agent for their key folder (dnf's in its cache, which
# --installroot puts in the root); stopped with the run.
cleanup() {
  local home
  for home in "$GNUPGHOME" "$scratch/rpm-root$scratch"/dnf-cache/*/pubring; do
    [ ! -d "$home" ] || gpgconf --homedir "$home" --kill gpg-agent
  done
  rm -rf "$scratch"
}
trap cleanup EXIT
export HOME="$scratch/home" GNUPGHOME="$scratch/gnupg"
mkdir -p "$HOME"
mkdir -m 700 "$GNUPGHOME"

# The one package of PACKAGES_DIR matching a pattern.
package() {
  local found=("$packages"/$1)
  [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] ||
    { echo "e2e-repos.sh: want one $1 in $packages" >&2; exit 1; }
  echo "${found[0]}"
}
deb_amd64="$(package 'tuvo_*_amd64.deb')"
deb_arm64="$(package 'tuvo_*_arm64.deb')"
rpm_x86_64="$(package 'tuvo-*.x86_64.rpm')"
rpm_aarch64="$(package 'tuvo-*.aarch64.rpm')"
version="$(dpkg-deb -f "$deb_amd64" Version)"
next_version="${version%.*}.$((${version##*.} + 1))"

# A signing key with no passphrase; prints its fingerprint.
new_key() {
  gpg --batch --quiet --passphrase '' --quick-gen-key "$1" ed25519 sign never 2>/dev/null
  gpg --batch --with-colons --list-secret-keys "$1" | awk -F: '$1 == "fpr" { print $10; exit }'
}
archive_key="$(new_key 'tuvo test archive <archive@example.test>')"
stranger_key="$(new_key 'someone else <stranger@example.test>')"

# Shows a command (or $shown, the way to show it) and its output, and gives its exit status; the
# output stays in $scratch/out.
run() {
  echo "\$ ${shown:-$*}"
  "$@" </dev/null >"$scratch/out" 2>&1 && status=0 || status=$?
  sed 's/^/  /' "$scratch/out"
  echo "  (exit $status)"
  return "$status"
}

# Fails when a command succeeds (`! command` would not stop the script).
refute() {
  if "$@"; then echo "e2e-repos.sh: should not hold: $*" >&2; exit 1; fi
}

# Fails unless the last command run failed and said TEXT.
refused_with() {
  [ "$status" -ne 0 ] || { echo "e2e-repos.sh: accepted; should have been refused" >&2; exit 1; }
  grep -qF "$1" "$scratch/out" ||
    { echo "e2e-repos.sh: refused, but without \"$1\"" >&2; exit 1; }
}

# --- the packages, and the same with the version raised by one

# The program finds its configuration file in the home of its account in /etc/passwd, and with
# none it starts the setup wizard instead of the command line: each bare root where it runs gets
# root's account and an empty file (the Debian root has the account already).
give_account() {
  mkdir -p "$1/etc" "$1/root"
  echo "root:x:0:0:root:/root:/bin/sh" >"$1/etc/passwd"
  touch "$1/root/.tuvo-io.yaml"
}
# The help page, from the Debian package's own copy of the program in a root holding it alone.
dpkg-deb -x "$deb_amd64" "$scratch/unpacked"
give_account "$scratch/unpacked"
chroot "$scratch/unpacked" /usr/bin/tuvo --help </dev/null >"$scratch/help"
grep -qx 'Usage:' "$scratch/help"

mkdir -p "$scratch/next"
dpkg-deb -R "$deb_amd64" "$scratch/next-deb"
sed -i "s/^Version: .*/Version: $next_version/" "$scratch/next-deb/DEBIAN/control"
dpkg-deb --root-owner-group -b "$scratch/next-deb" "$scratch/next/tuvo_${next_version}_amd64.deb" \
  >/dev/null

# The RPM package rebuilt from its own files and description, with the new version.
rpm_field() { rpm -qp --qf "%{$1}" "$rpm_x86_64"; }
mkdir -p "$scratch/next-rpm/tree"
(cd "$scratch/next-rpm/tree" && rpm2cpio "$rpm_x86_64" | cpio -idm --quiet)
{
  printf '%s\n' "Name: tuvo" "Version: $next_version" "Release: $(rpm_field RELEASE)" \
    "Summary: $(rpm_field SUMMARY)" "License: $(rpm_field LICENSE)" "AutoReqProv: no" \
    "%description" "$(rpm_field DESCRIPTION)" "%install" \
    "cp -a $scratch/next-rpm/tree/. %{buildroot}/" "%files"
  rpm -qp --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' "$rpm_x86_64" |
    sed -e 's/^d[^ ]* /%dir /' -e 's/^-[^ ]* //'
} >"$scratch/next-rpm/tuvo.spec"
rpmbuild --quiet -bb --target x86_64 --define "_topdir $scratch/next-rpm/build" \
  --define '__os_install_post %{nil}' --define 'debug_package %{nil}' \
  "$scratch/next-rpm/tuvo.spec" >/dev/null
mv "$scratch"/next-rpm/build/RPMS/x86_64/*.rpm "$scratch/next/"

# --- the repositories: the first release, the second beside it, and two untrustworthy copies

export TUVO_SIGN_GPG_KEY="$archive_key"
# A day ago, unless the caller's: apt refuses a Release dated in the future.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(($(date +%s) - 86400))}"
repo="$scratch/repo"
run "$publish" "$repo" "$packages"
echo "==> the indices are a function of the packages and SOURCE_DATE_EPOCH"
grep -qxF "Date: $(LC_ALL=C date -u -d "@$SOURCE_DATE_EPOCH" '+%a, %d %b %Y %H:%M:%S UTC')" \
  "$repo/apt/dists/stable/Release"
[ "$(grep -o '<\(revision\|timestamp\)>[0-9]*<' "$repo/rpm/repodata/repomd.xml" |
  sed 's/.*>\(.*\)</\1/' | sort -u)" = "$SOURCE_DATE_EPOCH" ]
# The packages' own time in the metadata too.
[ "$(zcat "$repo"/rpm/repodata/*-primary.xml.gz | grep -c "<time file=\"$SOURCE_DATE_EPOCH\"")" \
  -eq 2 ]
"$publish" "$scratch/again" "$packages" >/dev/null
# Only the signatures carry the time they were made.
diff -r -x InRelease -x Release.gpg -x repomd.xml.asc "$repo" "$scratch/again"
TUVO_SIGN_GPG_KEY="$stranger_key" "$publish" "$scratch/stranger" "$packages" >/dev/null
published_next() {
  run "$publish" "$repo" "$scratch/next"
  # The first release stays beside the second.
  ls "$repo/apt/pool/main/t/tuvo/tuvo_${version}_amd64.deb" \
    "$repo/rpm/Packages/$(basename "$rpm_x86_64")"
  # The Release file lists the indices, never the previous Release or its signatures.
  refute grep -E ' (In)?Release(\.gpg)?$' "$repo/apt/dists/stable/Release"
  cp -a "$repo" "$scratch/altered"
  # One byte of what the signatures cover.
  sed -i 's/^Label: tuvo$/Label: tuvO/' "$scratch/altered/apt/dists/stable/InRelease"
  sed -i 's/<revision>1/<revision>2/' "$scratch/altered/rpm/repodata/repomd.xml"
  refute cmp -s "$repo/apt/dists/stable/InRelease" "$scratch/altered/apt/dists/stable/InRelease"
  refute cmp -s "$repo/rpm/repodata/repomd.xml" "$scratch/altered/rpm/repodata/repomd.xml"
}

# --- APT in Debian 11

# A fresh overlay over the Debian 11 root, for a system that adds the repository: its only
# source, with the archive key where signed-by= names it.
new_layer() {
  local layer="$scratch/$1"
  mkdir -p "$layer/upper/repo" "$layer/upper/etc/apt/sources.list.d" \
    "$layer/upper/etc/apt/apt.conf.d" "$layer/upper/usr/share/keyrings" "$layer/work" \
    "$layer/merged"
  : >"$layer/upper/etc/apt/sources.list"
  cp "$repo/tuvo-archive-keyring.gpg" "$layer/upper/usr/share/keyrings/"
  echo "deb [signed-by=/usr/share/keyrings/tuvo-archive-keyring.gpg] file:///repo/apt stable main" \
    >"$layer/upper/etc/apt/sources.list.d/tuvo.list"
  # The root has no terminal devices for dpkg's log.
  echo 'Dpkg::Use-Pty "0";' >"$layer/upper/etc/apt/apt.conf.d/90no-pty"
  mkdir -p "$layer/upper/root"
  touch "$layer/upper/root/.tuvo-io.yaml"
}

# Runs a command as root in the Debian 11 root under LAYER, with REPOSITORY as its /repo.
in_debian() {
  local layer="$scratch/$1" repository=$2
  shift 2
  shown="(Debian 11, /repo = ${repository#"$scratch"/}) $*" \
    run unshare --mount --propagation private sh -c '
    mount -t overlay overlay -o "lowerdir=$1,upperdir=$2/upper,workdir=$2/work" "$2/merged"
    mount --bind -o ro "$3" "$2/merged/repo"
    exec chroot "$2/merged" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
      DEBIAN_FRONTEND=noninteractive sh -c "$4"' sh "$debian11" "$layer" "$repository" "$*"
}
installed_deb_version() {
  dpkg-query --admindir="$scratch/debian11/upper/var/lib/dpkg" -W -f='${Version}' tuvo
}

echo "==> APT: install from the repository in Debian 11"
new_layer debian11
in_debian debian11 "$repo" apt-get update
in_debian debian11 "$repo" apt-get install -y tuvo
[ "$(installed_deb_version)" = "$version" ]
in_debian debian11 "$repo" tuvo --help
cmp "$scratch/help" "$scratch/out"
echo "==> APT: the arm64 package through its index"
in_debian debian11 "$repo" \
  'dpkg --add-architecture arm64 && apt-get update && cd /root && apt-get download tuvo:arm64'
cmp "$deb_arm64" "$scratch/debian11/upper/root/$(basename "$deb_arm64")"

# --- dnf into a scratch root

rpm_root="$scratch/rpm-root"
cat >"$scratch/dnf.conf" <<EOF
[main]
cachedir=$scratch/dnf-cache
reposdir=$scratch/repos.d
EOF
mkdir -p "$scratch/repos.d"
cat >"$scratch/repos.d/tuvo.repo" <<EOF
[tuvo]
name=tuvo
baseurl=file://$repo/rpm
gpgcheck=0
repo_gpgcheck=1
gpgkey=file://$repo/rpm/RPM-GPG-KEY-tuvo
EOF
# dnf, with the repository at REPOSITORY/rpm.
dnf_in_root() {
  local repository=$1
  shift
  run dnf --config="$scratch/dnf.conf" --installroot="$rpm_root" --releasever=1 --noplugins -y \
    --refresh --setopt="tuvo.baseurl=file://$repository/rpm" "$@"
}
installed_rpm_version() { rpm --root="$rpm_root" -q --qf '%{VERSION}' tuvo; }

echo "==> dnf: install from the repository into a scratch root"
dnf_in_root "$repo" install tuvo
[ "$(installed_rpm_version)" = "$version" ]
give_account "$rpm_root"
run chroot "$rpm_root" /usr/bin/tuvo --help
cmp "$scratch/help" "$scratch/out"
echo "==> dnf: the aarch64 package in the metadata"
dnf_in_root "$repo" --forcearch=aarch64 repoquery --qf '%{name} %{version} %{arch} %{location}' tuvo
grep -qxF "tuvo $version aarch64 Packages/$(basename "$rpm_aarch64")" "$scratch/out"

# --- the next release

echo "==> the next release, $next_version, published beside the first"
published_next
echo "==> APT: upgrade"
in_debian debian11 "$repo" 'apt-get update && apt-get upgrade -y'
[ "$(installed_deb_version)" = "$next_version" ]
echo "==> dnf: upgrade"
dnf_in_root "$repo" upgrade
[ "$(installed_rpm_version)" = "$next_version" ]

# --- repositories not to be trusted

echo "==> APT: refuses an altered InRelease and another key's signature"
new_layer altered
in_debian altered "$scratch/altered" apt-get update || true
refused_with "BADSIG"
new_layer stranger
in_debian stranger "$scratch/stranger" apt-get update || true
refused_with "NO_PUBKEY"
echo "==> dnf: refuses an altered repomd.xml and another key's signature"
dnf_in_root "$scratch/altered" makecache || true
refused_with "repomd.xml GPG signature verification error"
dnf_in_root "$scratch/stranger" makecache || true
refused_with "repomd.xml GPG signature verification error"
echo "==> publish-repos.sh: publishes nothing unsigned, and never replaces a published package"
mkdir "$scratch/changed"
cp "$scratch/next/tuvo_${next_version}_amd64.deb" "$scratch/changed/$(basename "$deb_amd64")"
while IFS='|' read -r key out from says; do
  shown="TUVO_SIGN_GPG_KEY=$key publish-repos.sh ${out#"$scratch"/} ${from#"$scratch"/}" \
    run env TUVO_SIGN_GPG_KEY="$key" "$publish" "$out" "$from" || true
  refused_with "$says"
done <<EOF
|$scratch/unsigned|$packages|TUVO_SIGN_GPG_KEY is not set
nobody@example.test|$scratch/unsigned|$packages|no secret key nobody@example.test
$archive_key|$repo|$scratch/changed|already published with other contents
EOF
[ ! -e "$scratch/unsigned" ]
cmp "$deb_amd64" "$repo/apt/pool/main/t/tuvo/$(basename "$deb_amd64")"
echo "==> repositories: all checks passed"
