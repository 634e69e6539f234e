#!/usr/bin/env bash
# Sets the machine up, builds the optimised program and runs the game, torvane, with the arguments
# given (-t test mode, -i <file>.ini the settings file as the last argument), from the repository
# top (its data lies under ./data/), under a virtual X server when no display is set. Without a
# data/ folder and without arguments it starts the operator test menu (-t). With a display the
# menu waits for the operator; under the virtual X server this script saves a screenshot of the
# menu (build/release/testmenu.png), presses TEST (F9) on its EXIT line and returns the
# program's exit status.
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

args=("$@")
if [ ${#args[@]} -eq 0 ] && [ ! -d data ]; then
  args=(-t)
fi
test_mode=0
for a in "${args[@]}"; do
  [ "$a" = -t ] && test_mode=1
done

if [ -n "${DISPLAY:-}" ] || [ "$test_mode" -eq 0 ]; then
  exec "${display[@]}" build/release/app/main/torvane "${args[@]}"
fi

# The test menu under the virtual X server: nobody is there to press a key, so the script does.
# The program reads no settings file here, so the keyboard stands in for the cabinet's switches.
drive_test_menu='
torvane=$1; shift
"$torvane" "$@" &
pid=$!
shot() {
  build/release/tools/xshot/xshot --name "Torvane Next" --wait 60 build/release/testmenu.png
}
if shot > /dev/null; then
  # The card unit starts first ("Initializing Card I/F", one line); the menu lights far more.
  for _ in $(seq 120); do
    lit=$(shot | sed -n "s/.*, \([0-9]*\) lit pixels$/\1/p")
    [ "${lit:-0}" -ge 3000 ] && break
    sleep 0.5
  done
  echo "screenshot of the test menu: build/release/testmenu.png"
  window=$(xdotool search --name "^Torvane Next\$" | head -n 1)
  [ -n "$window" ] && xdotool windowfocus --sync "$window" 2> /dev/null
  # The cursor starts on EXIT: one TEST press leaves the menu.
  xdotool keydown F9; sleep 0.3; xdotool keyup F9
fi
for _ in $(seq 300); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2> /dev/null; then
  echo "the test menu did not end; stopping it" >&2
  kill "$pid"
fi
wait "$pid"
status=$?
[ -f state/platform/testmode ] && echo "test-mode marker: state/platform/testmode"
exit "$status"
'
exec "${display[@]}" bash -c "$drive_test_menu" drive build/release/app/main/torvane "${args[@]}"
