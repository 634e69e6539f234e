#!/usr/bin/env bash
# Configures the one build that scripts/test.sh tests and scripts/fuzz.sh fuzzes: clang with the
# address and undefined-behaviour sanitizers and libFuzzer's coverage counters in every library
# (RC_LIBFUZZER), so the tree compiles once for both. The optimised build of scripts/run.sh stays
# with g++, so both compilers' warnings are checked.
#
#     bash scripts/test_build.sh BUILD_DIR
#
# No optimisation (-O0): code generation is most of the build (clang at -O1 takes twice the CPU
# time), the tests' time goes mostly to the software GL renderer, and fuzzing has a budget of
# time, not of executions. Line tables only (-g1): enough for the sanitizers' stack traces, a
# fraction of full debug information to generate and link. Unity batches and precompiled test
# headers; the programs the tests do not run are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: $0 BUILD_DIR}
# A folder configured with another compiler (g++, as build/test once was) is configured anew: on
# its own CMake would first configure it once more with the old compiler, which RC_LIBFUZZER
# refuses.
cache="$build/CMakeCache.txt"
if [ -f "$cache" ] && ! grep -Eq '^CMAKE_CXX_COMPILER:[A-Z]+=(.*/)?clang\+\+[-0-9.]*$' "$cache"; then
  echo "test build: $build was configured with another compiler; configuring it anew with clang"
  rm -rf "$cache" "$build/CMakeFiles"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" \
      -DRC_SANITIZE=ON -DRC_LIBFUZZER=ON -DRC_BENCH=OFF -DRC_UNITY=ON -DRC_PCH=ON -DRC_TOOLS=OFF
