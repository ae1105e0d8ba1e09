#!/bin/bash
# What a blind user hears: runs the program under Xvfb beside Debian's Orca, as a user whose
# post was lost to a crash would meet it, and prints what Orca says (its SPEECH OUTPUT lines).
# It checks that the restore notice and the first suggestion of a misspelt word are spoken.
#   apt-get install orca xdotool xvfb at-spi2-core dbus   (once, as root)
#   tools/hear-with-orca.sh [path of the program, build-test/app/Tagsmith by default]
# Not part of the test suite: Orca's timing is its own, so the waits here are generous.
set -u
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${HEARING:-}" ]; then
    exec env HEARING=1 dbus-run-session -- "$0" "$@"
fi
Program=$(realpath "${1:-build-test/app/Tagsmith}")
Out=$(mktemp -d)
export HOME=$Out/home XDG_DATA_HOME=$Out/home/.local/share XDG_CONFIG_HOME=$Out/home/.config
export XDG_RUNTIME_DIR=$Out/runtime LANG=ru_RU.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
Display=:$((70 + RANDOM % 100))
Xvfb "$Display" -screen 0 1280x900x24 >/dev/null 2>&1 &
Pids=$!
trap 'kill $Pids 2>/dev/null' EXIT
export DISPLAY=$Display
sleep 1
gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled true 2>/dev/null
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
Pids="$Pids $!"
sleep 1
orca --debug-file="$Out/orca.log" >/dev/null 2>&1 &
Pids="$Pids $!"
sleep 4
# A post typed, kept by the journal, and lost to a crash.
"$Program" >/dev/null 2>&1 &
Run=$!
sleep 3
xdotool type --delay 60 "добрый день"
sleep 4
kill -9 $Run
# The next start restores it and says so; then a misspelt word and its menu.
"$Program" >/dev/null 2>&1 &
Run=$!
Pids="$Pids $Run"
sleep 6
xdotool key ctrl+End
xdotool type --delay 90 " превет "
xdotool key Left Left
sleep 3
xdotool key shift+F10
sleep 3
xdotool key Escape
sleep 1
grep -o "SPEECH OUTPUT: '.*'" "$Out/orca.log" | sed "s/SPEECH OUTPUT: //"
Failed=0
grep -q "SPEECH OUTPUT: 'уведомление Восстановлен текст" "$Out/orca.log" ||
    { echo "not spoken: the restore notice" >&2; Failed=1; }
First=$(grep -o "SPEECH OUTPUT: '.*'" "$Out/orca.log" | sed -n "/'F10 '/{n;p;q}")
case "$First" in
*"'привет"*) ;;
*) echo "not spoken: the first suggestion after Shift+F10 (heard: $First)" >&2; Failed=1 ;;
esac
echo "Orca's log: $Out/orca.log" >&2
exit $Failed
