#!/usr/bin/env bash
# Measures the program side by side with the other editors installed here (FeatherPad,
# Mousepad, gedit, KWrite; each only if present) under one X server, one screen size and a
# Russian locale, and prints a table of medians. Not part of CI.
#   bench/peers.sh            three runs of each, interleaved
#   bench/peers.sh --runs 5
#
# Each run starts the editor with a file and waits until its window is mapped and the
# process has used no processor time for half a second: the time is from the start to the
# last tick before that quiet, the memory is the resident size then and the peak. The
# program reads no arguments, so it is given the file as a recovery journal left by an
# earlier run, which it restores at start through the same decoding and the same editor
# call that opening uses. Needs xvfb-run, xdotool and openbox.
set -euo pipefail
cd "$(dirname "$0")/.."
Runs=3
[[ "${1:-}" == --runs ]] && Runs=$2

if [[ -z "${PEERS_INSIDE_X:-}" ]]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build build-bench --target Tagsmith -j"$(nproc)" >/dev/null
    exec env PEERS_INSIDE_X=1 xvfb-run -a -s "-screen 0 1366x768x24" "$0" --runs "$Runs"
fi

Work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$Work"' EXIT
export XDG_CONFIG_HOME=$Work/config XDG_CACHE_HOME=$Work/cache
# The editors run in Russian; the script's own numbers keep the C locale.
Russian=(env LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8)
openbox >/dev/null 2>&1 &
sleep 1

# Posts: mixed Russian and English lines with CR LF, and one line without spaces.
python3 - "$Work" <<'EOF'
import random, string, sys
folder = sys.argv[1]
sentences = ["Съешь же ещё этих мягких [b]французских[/b] булок, да выпей чаю. ",
             "The quick brown fox jumps over the [i]lazy[/i] dog once again. ",
             "Широкая электрификация южных губерний даст мощный толчок подъёму хозяйства. "]
line = "".join(sentences * 2)[:200].encode() + b"\r\n"
for name, size in (("1MB", 10**6), ("10MB", 10**7), ("100MB", 10**8)):
    with open(f"{folder}/{name}.bbc", "wb") as out:
        out.write(line * (size // len(line)))
random.seed(1)
alphabet = string.ascii_letters + string.digits
with open(f"{folder}/line-5MB.bbc", "w") as out:
    out.write("".join(random.choice(alphabet) for _ in range(5 * 10**6)))
EOF

# Starts an editor on a file; prints "seconds resident-MiB peak-MiB" once it is idle, or
# "timeout" after 120 s.
measure() {
    local Editor=$1 File=$2 Data=$Work/data
    rm -rf "$Data" "$Work/config" "$Work/cache"
    mkdir -p "$Data/Tagsmith/journals"
    local Start
    Start=$(date +%s.%N)
    case $Editor in
    tagsmith)
        cp "$File" "$Data/Tagsmith/journals/peer.journal"
        XDG_DATA_HOME=$Data "${Russian[@]}" build-bench/app/Tagsmith >/dev/null 2>&1 &
        ;;
    *) XDG_DATA_HOME=$Data "${Russian[@]}" "$Editor" "$File" >/dev/null 2>&1 & ;;
    esac
    local Pid=$! Last=-1 Quiet=0 Ended=""
    while ((Quiet < 10)); do
        sleep 0.05
        local Now Used
        Now=$(date +%s.%N)
        if [[ ! -e /proc/$Pid/stat ]] || [[ $(echo "$Now - $Start > 120" | bc) == 1 ]]; then
            echo timeout
            kill -9 "$Pid" 2>/dev/null || true
            wait "$Pid" 2>/dev/null || true
            return
        fi
        Used=$(awk '{print $14 + $15}' "/proc/$Pid/stat")
        if [[ $Used != "$Last" ]] || ! xdotool search --onlyvisible --pid "$Pid" >/dev/null 2>&1; then
            Last=$Used Quiet=0 Ended=$Now
        else
            Quiet=$((Quiet + 1))
        fi
    done
    local Rss Peak
    Rss=$(awk '/VmRSS/ {print $2}' "/proc/$Pid/status")
    Peak=$(awk '/VmHWM/ {print $2}' "/proc/$Pid/status")
    kill -9 "$Pid" 2>/dev/null || true
    wait "$Pid" 2>/dev/null || true
    echo "$(echo "$Ended - $Start" | bc) $((Rss / 1024)) $((Peak / 1024))"
}

median() { sort -n | awk '{a[NR] = $1} END {print (NR ? a[int((NR + 1) / 2)] : "-")}'; }

Editors=(tagsmith)
for Peer in featherpad mousepad gedit kwrite; do
    command -v "$Peer" >/dev/null && Editors+=("$Peer")
done

declare -A Seconds Resident Peak
for File in 1MB 10MB 100MB line-5MB; do
    for ((Run = 0; Run < Runs; ++Run)); do
        for Editor in "${Editors[@]}"; do
            read -r S R P <<<"$(measure "$Editor" "$Work/$File.bbc")"
            [[ $S == timeout ]] && S=timeout R=- P=-
            Seconds[$Editor,$File]+="$S "
            Resident[$Editor,$File]+="$R "
            Peak[$Editor,$File]+="$P "
        done
    done
done

printf '| file | editor | start, open and idle (s) | resident (MiB) | peak (MiB) |\n'
printf '|---|---|---:|---:|---:|\n'
for File in 1MB 10MB 100MB line-5MB; do
    for Editor in "${Editors[@]}"; do
        Times=$(tr ' ' '\n' <<<"${Seconds[$Editor,$File]}" | grep -v '^$')
        if grep -q timeout <<<"$Times"; then
            printf '| %s | %s | over 120 | - | - |\n' "$File" "$Editor"
            continue
        fi
        printf '| %s | %s | %.2f | %s | %s |\n' "$File" "$Editor" "$(median <<<"$Times")" \
            "$(tr ' ' '\n' <<<"${Resident[$Editor,$File]}" | grep -v '^$' | median)" \
            "$(tr ' ' '\n' <<<"${Peak[$Editor,$File]}" | grep -v '^$' | median)"
    done
done
