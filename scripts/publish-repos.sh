#!/usr/bin/env bash
# Publishes the Debian and RPM packages of a folder as signed package repositories under OUT:
#
#   scripts/publish-repos.sh OUT [PACKAGES_DIR]   (PACKAGES_DIR defaults to build/dist)
#
#   OUT/apt                         an APT repository: suite and codename stable, component main,
#                                   amd64 and arm64, the packages in pool/main/<letter>/<name>/,
#                                   a Release signed inline (InRelease) and apart (Release.gpg)
#   OUT/rpm                         an RPM repository (createrepo_c), the packages in Packages/,
#                                   repodata/repomd.xml signed apart (repomd.xml.asc)
#   OUT/tuvo-archive-keyring.gpg    the public key, binary, for APT's signed-by=
#   OUT/rpm/RPM-GPG-KEY-tuvo        the public key, armoured, for dnf's gpgkey=
#
# Signs with the OpenPGP key TUVO_SIGN_GPG_KEY (a key id in GNUPGHOME); an unsigned repository is
# refused by apt and dnf, so without it the script publishes nothing. Publishing into an existing
# OUT adds the packages to those already there: an upgrade leaves the older version in the pool
# and the indices, where users can still install it. A published file is never replaced: a
# package of the same name with other contents stops the script. The Release file's date is
# SOURCE_DATE_EPOCH when set, so the same packages give the same indices.
set -euo pipefail

die() { echo "publish-repos.sh: $*" >&2; exit 1; }

[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 OUT [PACKAGES_DIR]" >&2; exit 2; }
out=$1
packages_dir=${2:-$(dirname "$0")/../build/dist}
signing_key=${TUVO_SIGN_GPG_KEY:-}
apt_architectures=(amd64 arm64)

[ -n "$signing_key" ] ||
  die "TUVO_SIGN_GPG_KEY is not set: name the OpenPGP key that signs the repositories"
gpg --batch --list-secret-keys "$signing_key" >/dev/null 2>&1 ||
  die "no secret key $signing_key in ${GNUPGHOME:-~/.gnupg}"
shopt -s nullglob
debs=("$packages_dir"/*.deb)
rpms=("$packages_dir"/*.rpm)
shopt -u nullglob
[ ${#debs[@]} -gt 0 ] || [ ${#rpms[@]} -gt 0 ] || die "no .deb or .rpm package in $packages_dir"

sign() { gpg --batch --quiet --yes --local-user "$signing_key" --digest-algo SHA512 "$@"; }

# Where each package goes in OUT: Debian packages in the APT pool by name, RPM packages together.
# Every package is checked before any is written, so a refusal leaves OUT as it was.
sources=() destinations=()
for deb in "${debs[@]}"; do
  name="$(dpkg-deb -f "$deb" Package)"
  architecture="$(dpkg-deb -f "$deb" Architecture)"
  [[ " ${apt_architectures[*]} " == *" $architecture "* ]] ||
    die "$deb is for $architecture; the repository carries ${apt_architectures[*]}"
  sources+=("$deb") destinations+=("$out/apt/pool/main/${name:0:1}/$name/$(basename "$deb")")
done
for rpm in "${rpms[@]}"; do
  sources+=("$rpm") destinations+=("$out/rpm/Packages/$(basename "$rpm")")
done
for i in "${!sources[@]}"; do
  [ ! -e "${destinations[i]}" ] || cmp -s "${sources[i]}" "${destinations[i]}" ||
    die "${destinations[i]} is already published with other contents;" \
      "give the package a new version"
done

# Copies the packages not yet published. A copy's time, which the RPM metadata records, is
# SOURCE_DATE_EPOCH when set.
add_to_pools() {
  local i published
  for i in "${!sources[@]}"; do
    published="${destinations[i]}"
    [ ! -e "$published" ] || continue
    mkdir -p "$(dirname "$published")"
    cp "${sources[i]}" "$published.partial"
    [ -z "${SOURCE_DATE_EPOCH:-}" ] || touch -d "@$SOURCE_DATE_EPOCH" "$published.partial"
    mv "$published.partial" "$published"
  done
  mkdir -p "$out/apt/pool/main" "$out/rpm/Packages"
}

# apt trusts SHA-256 and SHA-512 only; MD5 and SHA-1 sums would be dead weight.
weak_digests_off=(-o APT::FTPArchive::MD5=false -o APT::FTPArchive::SHA1=false)

publish_apt() {
  local repo="$out/apt" architecture
  local suite="$repo/dists/stable"
  for architecture in "${apt_architectures[@]}"; do
    local index="$suite/main/binary-$architecture"
    mkdir -p "$index"
    # Paths in the index are relative to the repository's root, where apt looks them up.
    (cd "$repo" &&
      apt-ftparchive "${weak_digests_off[@]}" --arch "$architecture" packages pool/main) \
      >"$index/Packages"
    gzip -9nc "$index/Packages" >"$index/Packages.gz"
  done
  local date_options=()
  if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    date_options=(-o "APT::FTPArchive::Release::Date=$(LC_ALL=C date -u -d "@$SOURCE_DATE_EPOCH" \
      '+%a, %d %b %Y %H:%M:%S UTC')")
  fi
  # The Release file lists every file under the suite, so the old one and its signatures go first.
  rm -f "$suite/Release" "$suite/InRelease" "$suite/Release.gpg"
  apt-ftparchive "${weak_digests_off[@]}" "${date_options[@]}" \
    -o APT::FTPArchive::Release::Origin="Tuvo IO" -o APT::FTPArchive::Release::Label=tuvo \
    -o APT::FTPArchive::Release::Suite=stable -o APT::FTPArchive::Release::Codename=stable \
    -o APT::FTPArchive::Release::Architectures="${apt_architectures[*]}" \
    -o APT::FTPArchive::Release::Components=main \
    -o APT::FTPArchive::Release::Description="tuvo, the Tuvo IO console client" \
    release "$suite" >"$suite/Release.partial"
  mv "$suite/Release.partial" "$suite/Release"
  sign --clearsign --output "$suite/InRelease" "$suite/Release"
  sign --armor --detach-sign --output "$suite/Release.gpg" "$suite/Release"
}

publish_rpm() {
  local repo="$out/rpm"
  local revision_options=()
  [ -z "${SOURCE_DATE_EPOCH:-}" ] ||
    revision_options=(--revision "$SOURCE_DATE_EPOCH" --set-timestamp-to-revision)
  # dnf reads the XML metadata; the SQLite copies are for yum, long gone.
  createrepo_c --quiet --no-database "${revision_options[@]}" "$repo"
  sign --armor --detach-sign --output "$repo/repodata/repomd.xml.asc" "$repo/repodata/repomd.xml"
  gpg --batch --armor --export --export-options export-minimal "$signing_key" \
    >"$repo/RPM-GPG-KEY-tuvo"
}

add_to_pools
publish_apt
publish_rpm
gpg --batch --export --export-options export-minimal "$signing_key" \
  >"$out/tuvo-archive-keyring.gpg"
echo "$out/apt"
echo "$out/rpm"
echo "$out/tuvo-archive-keyring.gpg"
