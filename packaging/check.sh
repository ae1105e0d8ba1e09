#!/usr/bin/env bash
# Checks a built Debian package as a distribution would: lintian clean of errors and
# warnings, dependencies that resolve, every file in place, valid desktop entry and metainfo.
# With --install it then installs the package, starts the installed program, asks it to end
# as a session end would, and expects exit status 0 (needs root, as CI has).
#   packaging/check.sh DEB [--install]
set -euo pipefail
deb=$(realpath "$1")
install=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
id=org.bbtagsmith.Tagsmith

echo "lintian -I --pedantic $(basename "$deb")"
lintian -I --pedantic --fail-on error,warning "$deb"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libqt6svg6 qt6-translations-l10n libhunspell \
              "qt6-base-abi (= "; do
    grep -q "$needed" <<<"$depends" || { echo "package does not depend on $needed: $depends"; exit 1; }
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for wanted in hunspell-ru hunspell-en-us; do
    grep -q "$wanted" <<<"$recommends" || { echo "package does not recommend $wanted: $recommends"; exit 1; }
done
apt-get install --simulate --no-install-recommends "$deb" >/dev/null

dpkg -x "$deb" "$work/root"
files=(usr/bin/Tagsmith usr/share/man/man1/Tagsmith.1.gz usr/share/applications/$id.desktop
       usr/share/metainfo/$id.metainfo.xml usr/share/icons/hicolor/scalable/apps/$id.svg
       usr/share/doc/bb-tagsmith/copyright usr/share/doc/bb-tagsmith/changelog.gz)
for file in "${files[@]}"; do
    [ -f "$work/root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
desktop-file-validate "$work/root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/$id.metainfo.xml"

[ "$install" = --install ] || { echo "package $(basename "$deb") checked"; exit 0; }

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
echo "installed: dpkg -L bb-tagsmith"
dpkg -L bb-tagsmith

QT_QPA_PLATFORM=offscreen /usr/bin/Tagsmith &
program=$!
# Wait, at most 20 s, until the program catches SIGTERM (bit 15 of its caught-signal mask):
# from then on it ends as a session end asks it to.
catches_term() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$program/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (( (16#$mask >> 14) & 1 ))
}
for _ in $(seq 200); do
    catches_term && break
    kill -0 "$program" 2>/dev/null || { echo "the installed program did not stay up"; exit 1; }
    sleep 0.1
done
catches_term || { echo "the installed program never listened for SIGTERM"; exit 1; }
kill -TERM "$program"
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || { echo "the installed program ended with status $status"; exit 1; }
echo "the installed /usr/bin/Tagsmith started and ended with status 0"
