#!/usr/bin/env bash
# Sets the machine up, builds everything with the address and undefined-behaviour sanitizers and
# runs every test under a virtual X server. The output ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
jobs=$(nproc)
# Line tables only (-g1): enough for the sanitizers' stack traces, a fraction of full debug
# information to generate and link. No optimisation (-O0): code generation is most of the build,
# and the suite runs about as fast, its time going to the software GL renderer. Unity batches and
# precompiled test headers; the programs the tests do not run are left out.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
      -DRC_SANITIZE=ON -DRC_BENCH=OFF -DRC_UNITY=ON -DRC_PCH=ON -DRC_TOOLS=OFF
cmake --build build/test -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LIBGL_ALWAYS_SOFTWARE=1
cd build/test
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" --timeout 600
