#!/usr/bin/env bash
# Sets the machine up, builds the optimised program and runs the game, torvane, with the arguments
# given (-t test mode, -i <file>.ini the settings file as the last argument), from the repository
# top (its data lies under ./data/), under a virtual X server when no display is set.
# `bash scripts/run.sh bench` runs every benchmark instead, under the same virtual X server when
# there is no display, since some of them draw.
# The tests are compiled too, not run (scripts/test.sh runs them), so that the optimised build
# keeps them free of warnings as well.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRC_TESTS=ON -DRC_BENCH=ON
cmake --build build/release -j "$(nproc)"

# The engine builds its shaders at start-up from the programs under this root.
export NUVO_DIR="${NUVO_DIR:-$PWD/engine}"

display=()
if [ -z "${DISPLAY:-}" ]; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi

if [ "${1:-}" = bench ]; then
  failed=0
  for b in build/release/bench/bench_*; do
    [ -x "$b" ] || continue
    "${display[@]}" "$b" || { echo "benchmark failed: $b" >&2; failed=1; }
  done
  exit "$failed"
fi

exec "${display[@]}" build/release/app/main/torvane "$@"
