#!/usr/bin/env bash
# Builds the Debian package, checks its dependencies and files, validates the desktop entry
# and the metainfo, then starts the installed program and asks it to end as a session would.
#   package_smoke.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
deb=$(ls "$work"/package/*.deb)

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libqt6svg6; do
    grep -q "$needed" <<<"$depends" || { echo "package does not depend on $needed: $depends"; exit 1; }
done
apt-get install --simulate --no-install-recommends "$deb" >/dev/null

dpkg -x "$deb" "$work/root"
id=org.bbtagsmith.Tagsmith
for file in usr/bin/Tagsmith usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/$id.svg; do
    [ -f "$work/root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
desktop-file-validate "$work/root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$id.metainfo.xml" >/dev/null

QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/Tagsmith" &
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
echo "package $(basename "$deb") checked"
