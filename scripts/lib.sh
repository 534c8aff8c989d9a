# Shared by scripts/run, scripts/test and scripts/bench: the Debian packages ZIB needs, from
# scripts/packages.txt, installed when missing.

ZIB_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZIB_PACKAGE_TABLE="$ZIB_ROOT/scripts/packages.txt"

zib_group_packages() {  # groups of the table -> their packages, each once
    awk -v groups=" $* " '!/^#/ && NF >= 2 && index(groups, " " $1 " ") && !seen[$2]++ { print $2 }' \
        "$ZIB_PACKAGE_TABLE"
}

zib_missing_packages() {
    local pkg missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    echo "${missing[*]}"
}

# apt-get with its arguments. Another apt or dpkg (an unattended upgrade, a second script)
# may hold a lock: wait for it up to ten minutes, and say so, instead of failing at once.
zib_apt_get() {
    local log status deadline=$((SECONDS + 600)) said=0
    log=$(mktemp)
    while :; do
        # apt-get -q prints "Waiting for cache lock: ... held by process N (name)..." once a
        # second while DPkg::Lock::Timeout runs; show the first of them.
        set +e
        apt-get -q -o DPkg::Lock::Timeout=600 "$@" 2>&1 |
            awk -v out="$log" -v said="$said" '
                /^Waiting for cache lock/ { if (!said++) print "zib: " $0 " waiting up to 10 minutes" > "/dev/stderr"; next }
                { print > out }'
        status=${PIPESTATUS[0]}
        set -e
        # The lock of the package lists (apt-get update) takes no timeout: try again.
        if [ "$status" -ne 0 ] && grep -q '^E: Could not get lock' "$log" &&
            [ $SECONDS -lt $deadline ]; then
            if [ $said = 0 ]; then
                echo "zib: $(grep -m1 '^E: Could not get lock' "$log" | cut -c4-); waiting up to 10 minutes" >&2
                said=1
            fi
            sleep 2
            continue
        fi
        break
    done
    if [ "$status" -ne 0 ]; then
        echo "zib: apt-get $* failed:" >&2
        grep -E '^(E|W):' "$log" | tail -n 5 >&2 || tail -n 5 "$log" >&2
    fi
    rm -f "$log"
    return "$status"
}

zib_ensure_packages() {  # groups of scripts/packages.txt
    local missing
    missing=$(zib_missing_packages $(zib_group_packages "$@"))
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
    if ! { zib_apt_get update && zib_apt_get install -y --no-install-recommends $missing; }; then
        echo "zib: apt-get could not install: $missing" >&2
        exit 1
    fi
}

zib_configure_and_build() {  # build-dir, then extra CMake arguments; then -- and targets
    local dir=$1 args=() targets=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do args+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    targets=("$@")
    cmake -S "$ZIB_ROOT" -B "$dir" -G Ninja "${args[@]}" >/dev/null
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
    else
        cmake --build "$dir" -j "$(nproc)"
    fi
}
