#!/usr/bin/env bash
# Sets the machine up, builds everything with the address and undefined-behaviour sanitizers and
# runs every test on a virtual X server of its own (scripts/xserver.sh). The output ends with the
# cases that skipped, each with the capability the machine lacks, and CTest's summary.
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
# Line tables only (-g1): enough for the sanitizers' stack traces, a fraction of full debug
# information to generate and link. No optimisation (-O0): code generation is most of the build,
# and the suite runs about as fast, its time going to the software GL renderer. Unity batches and
# precompiled test headers; the programs the tests do not run are left out.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
      -DRC_SANITIZE=ON -DRC_BENCH=OFF -DRC_UNITY=ON -DRC_PCH=ON -DRC_TOOLS=OFF
cmake --build "$build" -j "$jobs"

# intercept_tls_get_addr=0: the sanitizer runtime of g++ 12 (and of clang 14) takes a loaded
# library's dynamic TLS block that lies at one offset in its page for an old glibc layout, and
# its leak checker's tracer then reads a wild address at exit ("Tracer caught signal 11"). Which
# process meets it depends on where memory lands, so it looks like a flake. The leak checks still
# run without the interception. Child processes of the tests inherit it; scripts/fuzz.sh sets it
# as well.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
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
