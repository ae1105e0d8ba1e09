#!/usr/bin/env bash
# Builds BB Tagsmith and runs it or its tests; installs the Debian packages it needs first.
#   ./build.sh run    build and start the editor
#   ./build.sh test   build and run every test
set -euo pipefail
cd "$(dirname "$0")"

BUILD_PACKAGES=(cmake g++ make qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins)
# The benchmarks, the Debian package and the validators of its desktop files.
TEST_PACKAGES=(libbenchmark-dev dpkg-dev desktop-file-utils appstream)

install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" -j"$(nproc)"
}

case "${1:-}" in
    run)
        install_missing "${BUILD_PACKAGES[@]}"
        configure_and_build build -DBUILD_TESTING=OFF -DTAGSMITH_BENCHMARKS=OFF
        exec build/app/Tagsmith
        ;;
    test)
        install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
        werror=OFF
        [ -n "${CI:-}" ] && werror=ON
        configure_and_build build-test -DTAGSMITH_WERROR="$werror"
        ctest --test-dir build-test --output-on-failure -j"$(nproc)"
        ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac
