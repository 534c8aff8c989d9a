# Shared by scripts/run, scripts/test and scripts/bench: the Debian packages ZIB needs, installed when missing.

ZIB_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Building: compiler, CMake, Qt 6 Widgets, GoogleTest; for the .deb, dpkg-dev and file
# (cpack's dependency list) and the desktop-entry and AppStream validators.
ZIB_BUILD_PACKAGES="g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libx11-dev libgtest-dev dpkg-dev file desktop-file-utils appstream"
# Running: the platform plugins and the free faces that stand in for the designed fonts.
ZIB_RUN_PACKAGES="libqt6gui6 qt6-qpa-plugins fonts-liberation fonts-dejavu-core"
# A private desktop: X server, window manager, notification area, and the tools that drive
# it from outside.
ZIB_DESKTOP_PACKAGES="xvfb openbox trayer xdotool xclip imagemagick x11-utils"
# Tests only: a clipboard manager (xfsettingsd, on a session bus of its own).
ZIB_TEST_PACKAGES="xfce4-settings dbus-daemon"
# Benchmarks: XFixes to follow the clipboard, XTest to click; perf stat where it works.
ZIB_BENCH_PACKAGES="libxfixes-dev libxtst-dev linux-perf"

zib_missing_packages() {
    local pkg missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    echo "${missing[*]}"
}

zib_ensure_packages() {
    local missing
    missing=$(zib_missing_packages "$@")
    [ -z "$missing" ] && return 0
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "zib: these Debian packages are needed and apt-get is not available: $missing" >&2
        exit 1
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "zib: missing packages; install them with:" >&2
        echo "  sudo apt-get install -y $missing" >&2
        exit 1
    fi
    echo "zib: installing $missing"
    export DEBIAN_FRONTEND=noninteractive
    if ! { apt-get update -qq && apt-get install -y -qq $missing >/dev/null; }; then
        echo "zib: apt-get could not install: $missing" >&2
        exit 1
    fi
}

zib_configure_and_build() {  # build-dir, then extra CMake arguments
    local dir=$1
    shift
    cmake -S "$ZIB_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}
