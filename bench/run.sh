#!/usr/bin/env bash
# Builds the benchmarks in Release and prints the table of ratios against Qt's own floor.
#   bench/run.sh            every size, 10 KB to 100 MB
#   bench/run.sh --quick    the smallest size once
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target Benchmarks -j"$(nproc)" >/dev/null
# Start-up is measured on an X server as well where one can be had.
Display=()
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
    Display=(xvfb-run -a -s "-screen 0 1366x768x24")
fi
# A session bus, as a desktop has: without one, Qt's start on xcb waits for it for seconds,
# on both sides of the start-up row.
Bus=()
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]] && command -v dbus-run-session >/dev/null; then
    Bus=(dbus-run-session --)
fi
QT_QPA_PLATFORM=offscreen "${Bus[@]}" "${Display[@]}" build-bench/bench/Benchmarks --benchmark_color=false "$@" 2>/dev/null | sed -n '/^| measure/,$p'
