#!/usr/bin/env bash
# Sets the machine up, builds the optimised program and runs it: for now the engine's
# demonstration program (window, GL context, a few frames, orderly shut-down), under a virtual X
# server when no display is set. `bash scripts/run.sh bench` runs the benchmarks instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRC_TESTS=OFF -DRC_BENCH=ON
cmake --build build/release -j "$(nproc)"

if [ "${1:-}" = bench ]; then
  for b in build/release/bench/bench_*; do
    [ -x "$b" ] && "$b"
  done
  exit 0
fi

if [ -n "${DISPLAY:-}" ]; then
  exec build/release/tools/enginedemo
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" build/release/tools/enginedemo
