#!/usr/bin/env bash
# Sets the machine up, builds everything with clang and the address and undefined-behaviour
# sanitizers (the build scripts/fuzz.sh fuzzes too, scripts/test_build.sh) and runs every test on
# a virtual X server of its own (scripts/xserver.sh). The output ends with the cases that skipped,
# each with the capability the machine lacks, and CTest's summary.
#
#     bash scripts/test.sh [CTEST_ARGUMENT...]
#
# Arguments go to ctest (-R REGEX, -L gl ...). TEST_BUILD_DIR moves the build (default
# build/test); TEST_JOBS sets the parallel jobs of build and tests (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/deps.sh
build=${TEST_BUILD_DIR:-build/test}
jobs=${TEST_JOBS:-$(nproc)}
bash scripts/test_build.sh "$build"
cmake --build "$build" -j "$jobs"

# intercept_tls_get_addr=0: the sanitizer runtime of g++ 12 (and of clang 14) takes a loaded
# library's dynamic TLS block that lies at one offset in its page for an old glibc layout, and
# its leak checker's tracer then reads a wild address at exit ("Tracer caught signal 11"). Which
# process meets it depends on where memory lands, so it looks like a flake. The leak checks still
# run without the interception. Child processes of the tests inherit it; scripts/fuzz.sh sets it
# as well. print_legend=0: a report's last lines are what a shortened log keeps, and the summary
# line with the faulting place is worth more there than the shadow bytes' legend.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0:print_legend=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LIBGL_ALWAYS_SOFTWARE=1
cd "$build"
status=0
bash "$root/scripts/xserver.sh" ctest --output-on-failure -j "$jobs" --timeout 600 "$@" || status=$?

# A suite that passes may hold a case that skipped for a capability this machine lacks: name them.
if [ -f Testing/Temporary/LastTest.log ]; then
  skipped=$(grep -h '^skipped case ' Testing/Temporary/LastTest.log | sort -u || true)
  if [ -n "$skipped" ]; then
    echo
    echo "Cases skipped for a capability this machine lacks:"
    echo "$skipped" | sed 's/^skipped case /  /'
  fi
fi
exit $status
