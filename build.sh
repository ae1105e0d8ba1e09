#!/usr/bin/env bash
# Builds BB Tagsmith and runs it or its tests; installs the Debian packages it needs first.
#   ./build.sh run    build and start the editor
#   ./build.sh test   build and run every test
#   ./build.sh test-as-user
#                     run the built tests again (not the benchmarks) as an unprivileged user,
#                     under the Russian locale, at a scale factor of 2; made if missing, the
#                     user is tagsmith-test
#   ./build.sh package [--install]
#                     build the Debian package (Release, stripped) into package/ and check
#                     it with lintian; --install also installs it and starts the installed
#                     program (as root)
#   ./build.sh sanitize [SECONDS]
#                     build with clang, AddressSanitizer and UndefinedBehaviorSanitizer, run
#                     every test, then each fuzz target for SECONDS (default 20)
#   ./build.sh thread build with ThreadSanitizer and run the tests whose work runs on threads
#                     of its own (the journal's writes, the dictionaries' loading)
set -euo pipefail
cd "$(dirname "$0")"

BUILD_PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-base-private-dev qt6-svg-dev libhunspell-dev)
# What the program needs when it runs, as the package's dependencies bring it: the platform
# plug-ins, the SVG icon engine, Qt's own translations, a font, and the Russian and English
# dictionaries that it checks spelling with.
RUN_PACKAGES=(qt6-qpa-plugins libqt6svg6 qt6-translations-l10n fonts-dejavu-core hunspell-ru
              hunspell-en-us)
# The benchmarks.
TEST_PACKAGES=(libbenchmark-dev)
# The Russian locale and the C library's Russian messages, for the tests in the user's language.
LOCALE_PACKAGES=(locales libc-l10n)
# The Debian package's tools and its checkers.
PACKAGE_PACKAGES=(dpkg-dev file lintian desktop-file-utils appstream)
# clang with its sanitizer and libFuzzer runtimes.
SANITIZE_PACKAGES=(clang libclang-rt-14-dev)
# g++'s ThreadSanitizer runtime.
THREAD_PACKAGES=(libtsan2)

install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    local log
    log=$(mktemp /tmp/tagsmith-apt-XXXXXX.log)
    echo "Installing ${missing[*]} (apt's output in $log)"
    if ! { "${sudo[@]}" apt-get update -qq &&
           DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
               --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
        tail -n 40 "$log"
        echo "Installing the packages failed; apt's whole output is in $log" >&2
        exit 1
    fi
}

# Runs one libFuzzer target for the given seconds on a copy of its seed corpus. Fails on any
# crash, leak, timeout or out-of-memory input, and prints that input.
fuzz_target() {
    local target=$1 seconds=$2 work status=0
    work=$(mktemp -d)
    echo "fuzz_$target for $seconds s"
    build-sanitize/fuzz/fuzz_$target -max_total_time="$seconds" -max_len=4096 -timeout=25 \
        -rss_limit_mb=4096 -artifact_prefix="$work/" "$work" "fuzz/corpus/$target" \
        >"$work/log" 2>&1 || status=$?
    grep -E '^Done|ERROR|SUMMARY' "$work/log" || true
    local findings=()
    for finding in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
        [ -e "$finding" ] && findings+=("$finding")
    done
    if [ "$status" -ne 0 ] || [ ${#findings[@]} -gt 0 ]; then
        tail -n 40 "$work/log"
        echo "fuzz_$target failed with status $status"
        for finding in "${findings[@]}"; do
            echo "failing input $(basename "$finding"):"
            od -A d -t x1z "$finding" | head -n 64
        done
        exit 1
    fi
    rm -rf "$work"
}

# Makes the Russian locale the tests run under, when the system does not have it yet.
ensure_russian_locale() {
    locale -a | grep -qix 'ru_RU.utf8' && return
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
}

# Configures and builds with one of CMakePresets.json's presets.
configure_and_build() {
    local preset=$1; shift
    cmake --preset "$preset" "$@"
    cmake --build --preset "$preset" -j"$(nproc)"
}

# The user the tests run as when they must not be root.
TEST_USER=tagsmith-test

# Runs the tests built in build-test as the unprivileged test user, under the Russian locale
# and at a scale factor of 2, where those users' machines differ from CI's.
test_as_user() {
    [ "$(id -u)" -eq 0 ] || { echo "test-as-user switches users, so it runs as root" >&2; exit 2; }
    id "$TEST_USER" >/dev/null 2>&1 ||
        useradd --system --no-create-home --shell /usr/sbin/nologin "$TEST_USER"
    # The user must reach the test programs: every folder above them lets others pass.
    local dir=$PWD
    while [ "$dir" != / ]; do
        if ! runuser -u "$TEST_USER" -- test -x "$dir"; then
            echo "Letting others pass through $dir"
            chmod o+x "$dir"
        fi
        dir=$(dirname "$dir")
    done
    local home foreign
    home=$(mktemp -d)
    chown "$TEST_USER" "$home"
    # A set-gid folder of a group the user is not in, where the user's own files take that
    # group: the save tests' case of a file whose group its owner is not in.
    foreign=$(mktemp -d)
    chgrp root "$foreign"
    chmod 2777 "$foreign"
    mkdir -p build-test/Testing
    chown -R "$TEST_USER" build-test/Testing
    runuser -u "$TEST_USER" -- env HOME="$home" XDG_RUNTIME_DIR="$home" LANG=ru_RU.UTF-8 \
        LC_ALL=ru_RU.UTF-8 QT_SCALE_FACTOR=2 TAGSMITH_FOREIGN_GROUP_FOLDER="$foreign" \
        ctest --test-dir build-test --output-on-failure -j"$(nproc)" -LE benchmark
    rm -rf "$home" "$foreign"
}

case "${1:-}" in
    run)
        install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
        configure_and_build run
        exec build/app/Tagsmith
        ;;
    test)
        install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" \
            "${LOCALE_PACKAGES[@]}"
        ensure_russian_locale
        tools/check-layers.sh
        werror=OFF
        [ -n "${CI:-}" ] && werror=ON
        configure_and_build test -DTAGSMITH_WERROR="$werror"
        ctest --preset test -j"$(nproc)"
        ;;
    test-as-user)
        install_missing "${LOCALE_PACKAGES[@]}"
        ensure_russian_locale
        test_as_user
        ;;
    package)
        install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
        configure_and_build package -DTAGSMITH_WERROR="${CI:+ON}"
        rm -rf package
        cpack -G DEB --config build-package/CPackConfig.cmake -B build-package/cpack
        mkdir -p package
        cp build-package/cpack/*.deb package/
        packaging/check.sh package/*.deb "${2:-}"
        ;;
    sanitize)
        install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${LOCALE_PACKAGES[@]}" \
            "${SANITIZE_PACKAGES[@]}"
        ensure_russian_locale
        configure_and_build sanitize -DTAGSMITH_WERROR="${CI:+ON}"
        export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp"
        ctest --preset sanitize -j"$(nproc)"
        seconds=${2:-20}
        for target in document datetime framing html; do
            fuzz_target "$target" "$seconds"
        done
        ;;
    thread)
        install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${LOCALE_PACKAGES[@]}" \
            "${THREAD_PACKAGES[@]}"
        ensure_russian_locale
        configure_and_build thread -DTAGSMITH_WERROR="${CI:+ON}"
        ctest --preset thread -j"$(nproc)"
        ;;
    *)
        echo "usage: $0 run|test|test-as-user|package [--install]|sanitize [SECONDS]|thread" >&2
        exit 2
        ;;
esac
