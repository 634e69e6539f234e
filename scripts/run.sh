#!/usr/bin/env bash
# Sets the machine up, builds the optimised program and runs its main job: for now the
# benchmarks of the core libraries.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRC_TESTS=OFF -DRC_BENCH=ON
cmake --build build/release -j "$(nproc)"

for b in build/release/bench/bench_*; do
  [ -x "$b" ] && "$b"
done
