#!/usr/bin/env bash
# Ondrel's one entry point: `./ondrel.sh run` builds and starts the app, `./ondrel.sh test` builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n qt6-gtk-platformtheme qt6-svg-dev
    nlohmann-json3-dev libsqlite3-dev sqlite3 libmd4c-dev
    libical-dev python3-icalendar
    fonts-inter fonts-noto-cjk fonts-noto-color-emoji
    clang-format
    librsvg2-bin
)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# The sources as .clang-format lays them out; `./ondrel.sh format` rewrites them so.
sources() {
    local patterns=('src/*.cpp' 'src/*.h' 'app/*.cpp' 'cli/*.cpp' 'cli/*.h' 'tests/*.cpp' 'tests/*.h'
                    'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -- "${patterns[@]}"
    else
        find src app cli tests bench fuzz -name '*.cpp' -o -name '*.h'
    fi
}

format_check() {
    sources | xargs clang-format --dry-run --Werror || {
        echo "Formatting differs from .clang-format: run ./ondrel.sh format" >&2
        return 1
    }
}

build() {
    local preset=$1
    cmake --preset "$preset" -G Ninja >/dev/null
    cmake --build --preset "$preset"
}

case "${1:-}" in
run)
    install_missing
    build release
    shift
    exec ./build/release/app/ondrel "$@"
    ;;
test)
    install_missing
    format_check
    build test
    export QT_QPA_PLATFORM=offscreen
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ctest --test-dir build/test --output-on-failure --timeout 600
    ;;
bench)
    install_missing
    build release
    ./build/release/bench/ondrel-bench "${@:2}"
    ./build/release/bench/ondrel-editor-bench
    ./build/release/bench/ondrel-calendar-bench
    ./build/release/bench/ondrel-ics-bench
    ./build/release/bench/ondrel-design-bench
    ./build/release/bench/ondrel-erd-bench
    ./build/release/bench/ondrel-history-bench
    ;;
fuzz)
    # A short run of every fuzz target (FUZZ_SECONDS each, 30 by default), from the seeds in
    # fuzz/corpus; what the fuzzer finds worth keeping goes to build/fuzz/corpus, never into the seeds.
    install_missing clang
    cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DONDREL_FUZZ=ON -DONDREL_SANITIZE=ON -DONDREL_BUILD_TESTS=OFF -DONDREL_BUILD_BENCH=OFF >/dev/null
    cmake --build build/fuzz --target fuzz_workspace fuzz_design_canvas fuzz_erd_canvas fuzz_calendar_ics
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
    for target in workspace:workspace design_canvas:design erd_canvas:erd calendar_ics:ics; do
        name=${target%%:*} seeds=${target##*:}
        mkdir -p "build/fuzz/corpus/$seeds"
        ./build/fuzz/fuzz/fuzz_$name -max_total_time="${FUZZ_SECONDS:-30}" -max_len=65536 \
            -artifact_prefix="build/fuzz/crash-$name-" "build/fuzz/corpus/$seeds" "fuzz/corpus/$seeds"
    done
    ;;
sql-engines)
    # The generated SQL run on real PostgreSQL, MariaDB and SQLite; an engine that cannot be
    # installed or started is skipped, saying so.
    install_missing
    cmake --preset test -G Ninja >/dev/null
    cmake --build --preset test --target ondrel-cli
    ONDREL_CLI=$PWD/build/test/cli/ondrel-cli tests/sql_engines/run.sh
    ;;
format)
    install_missing
    sources | xargs clang-format -i
    ;;
*)
    echo "usage: $0 run|test|bench|fuzz|format|sql-engines" >&2
    exit 2
    ;;
esac
