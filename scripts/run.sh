#!/usr/bin/env bash
# Sets the machine up, builds the optimised game program and runs the game, torvane, with the
# arguments given (-t test mode, -i <file>.ini the settings file as the last argument), from the
# repository top (its data lies under ./data/), under a virtual X server when no display is set.
# Without a data/ folder and without arguments it first writes the data (as `run.sh data`). With a
# display the game waits for the player or the operator; under the virtual X server this script
# plays for them: the menu's screenshot (build/release/testmenu.png) and TEST on its EXIT line,
# or, outside test mode, scripts/play/attract.play on the attract loop (its title saved as
# build/release/attract.png, then TEST held); it returns the program's exit status. It presses TEST through the baseboard's push switches (a FIFO named
# by RC_SWITCH_FIFO), which the program reads whatever its settings file says about the keyboard
# or the I/O board.
# `bash scripts/run.sh dev [ARGS]` builds the developer program instead and runs `torvane-dev -d
# ARGS` as the plain run runs the game; under the virtual X server it saves the developer menu's
# picture (build/release/devmenu.png) and presses Escape, and the game flow then plays as above.
# `bash scripts/run.sh play MODE [ARGS]` plays scripts/play/MODE.play instead of the attract
# script, with the card unit's daemon ([Device] CARD_USE_FILE = 0; like every scripted run, on a
# mailbox key of the run's own, so that runs of two checkouts at once never share a daemon) and a
# new player's card (tools/cardinfo) as state/cards/play.crd, which the script inserts, in a
# cabinet folder of its own (build/release/play/MODE/cabinet/, the data linked), so that no run
# before it changes its course; its shots go below build/release/play/MODE/. It prints what the card holds before and after the run, and
# each card the unit issued during it (a script may buy one), and returns the program's exit
# status.
# `bash scripts/run.sh play online` plays an online battle of two cabinets in one shop instead,
# `bash scripts/run.sh play versus` an in-shop versus of a shop's pair of cabinets
# (scripts/play_shop.sh: network namespaces, the server fakes, scripts/play/MODE-a.play and
# MODE-b.play, a card each); they return 2 when no network namespaces can be made here.
# `bash scripts/run.sh bench` builds and runs every benchmark instead, under the same virtual X
# server when there is no display, since some of them draw.
# `bash scripts/run.sh data` builds the data generators and writes ./data/ instead, by
# scripts/write_data.sh: the game databases' records, below data/COURSE/ the files of the courses
# they name (and every course's scenery and visibility tables, with data/RENDERER/cube.efo), the
# renderer's fixed scene files (data/RENDERER/, data/CAR/ and data/CHARACTER/), below data/SOUND/
# the cars' cue sheets and the named cues' archive sheet torv4.qko with its archive, the attract
# movie and the attract mix with its clips and its scene character's tracks in data/ADVERTISE/
# (the scene's course is the databases' "Borun"), below data/VELOTRA/ the game's own 2D layouts
# with the loading pictures and the staff roll, below data/FONT/ the outline fonts and
# data/TEST/size22_font.sfz with its vertical form for the talks' balloons.
# Only what the command runs is built: the game and the screenshot program, or the benchmarks.
# The tests are built and run by scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bench=OFF
targets=(torvane xshot keshdaemon)
program=build/release/app/main/torvane
dev_run=0
if [ "${1:-}" = dev ]; then
  shift
  dev_run=1
  targets=(torvane-dev xshot keshdaemon)
  program=build/release/devtools/torvane-dev
  set -- -d "$@"
fi
play_mode=""
if [ "${1:-}" = play ]; then
  # The mode names a script and a folder: letters only, and a script that is there.
  play_mode=${2:-}
  if ! [[ "$play_mode" =~ ^[A-Za-z]+$ ]] \
     || { [ ! -f "scripts/play/$play_mode.play" ] && [ ! -f "scripts/play/$play_mode-a.play" ]; }; then
    echo "usage: bash scripts/run.sh play MODE [ARGS], MODE one of:" \
      $(cd scripts/play && ls -- *.play | sed 's/\.play$//; s/-a$//; /-[a-z]$/d; /^operator-/d') >&2
    exit 2
  fi
  shift 2
  targets+=(cardinfo_tool)
  # Two cabinets of a shop and its servers: the fakes stand in for the servers.
  [ -f "scripts/play/$play_mode-a.play" ] && targets+=(netfakes_tool)
fi
if [ "${1:-}" = bench ]; then
  bench=ON
  targets=(benchmarks)
elif [ "${1:-}" = data ]; then
  targets=(gamedbgen_tool cuegen_tool coursegen_tool scenegen_tool layoutgen_tool
           olfgen_tool fontgen_tool moviegen_tool demogen_tool)
fi

bash scripts/deps.sh
# Unity batches: a fresh build in about two thirds of the time of one file at a time.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRC_TESTS=OFF -DRC_BENCH="$bench" \
      -DRC_TOOLS=OFF -DRC_UNITY=ON
# RC_JOBS lowers the build's job count on a shared machine.
cmake --build build/release -j "${RC_JOBS:-$(nproc)}" --target "${targets[@]}"

if [ "${1:-}" = data ]; then
  exec bash scripts/write_data.sh build/release/tools
fi

# The engine builds its shaders at start-up from the programs under this root.
export NUVO_DIR="${NUVO_DIR:-$PWD/engine}"

display=()
if [ -z "${DISPLAY:-}" ]; then
  display=(xvfb-run -a -s "-screen 0 1600x1200x24")
fi

if [ "$bench" = ON ]; then
  failed=0
  for b in build/release/bench/bench_*; do
    [ -x "$b" ] || continue
    "${display[@]}" "$b" || { echo "benchmark failed: $b" >&2; failed=1; }
  done
  exit "$failed"
fi

args=("$@")
# A fresh clone has no data yet: the generators write it first.
if { [ ${#args[@]} -eq 0 ] || [ "$dev_run" -eq 1 ] || [ -n "$play_mode" ]; } && [ ! -d data ]; then
  bash "$0" data
fi
if [ -f "scripts/play/$play_mode-a.play" ]; then
  exec bash scripts/play_shop.sh "$play_mode"
fi
test_mode=0
for a in "${args[@]}"; do
  [ "$a" = -t ] && test_mode=1
done

if [ -n "$play_mode" ] && [ "$test_mode" -eq 1 ]; then
  echo "run.sh: a play runs outside test mode; -t does not go with it" >&2
  exit 2
fi

# The card unit daemon's stand-in on state/cards/, for [Device] CARD_USE_FILE=0; stopped by its
# pid when the game ends. Its control lines (a card inserted, taken) come from a FIFO that this
# shell holds open for reading and writing, so that neither side ever waits for the other; the
# scripted run below writes into it.
top=$PWD
card_folder=state/cards
cardinfo=build/release/tools/cardinfo/cardinfo
if [ -n "$play_mode" ]; then
  # A play runs in a cabinet folder of its own, as a new cabinet: what the runs before it left
  # in state/ (a credit left over, a visit broken off, the bookkeeping) would change its course,
  # since a credit left on the title starts a visit at once. The folder holds the data (a link),
  # the state and the script with its shots put below build/release/play/MODE/.
  play_out=build/release/play/$play_mode
  cabinet=$top/$play_out/cabinet
  rm -rf "$play_out"
  mkdir -p "$cabinet"
  ln -s "$top/data" "$cabinet/data"
  card_folder=$cabinet/state/cards
  play_card=$card_folder/play.crd
  mkdir -p "$card_folder"
  "$cardinfo" --new "$play_card"
  echo "the card before the run:"
  "$cardinfo" "$play_card"
fi
control_folder=$(mktemp -d)
trap 'rm -rf "$control_folder"' EXIT
card_fifo="$control_folder/card"
mkfifo "$card_fifo"
exec 4<> "$card_fifo"
# A run that writes its own settings file (the scripted runs outside test mode) gives the daemon
# a mailbox key of its own (scripts/card_daemon.sh): the default key is one for the whole machine,
# so two such runs at once (two checkouts) would share one daemon, and each game would load, draw
# out, write and eject the other's cards.
source scripts/card_daemon.sh
card_key=""
if [ "$test_mode" -eq 0 ] && { [ -z "${DISPLAY:-}" ] || [ -n "$play_mode" ]; }; then
  card_key=$((0x52000000 | (($$ & 0xFFFF) << 8)))
fi
mkdir -p "$card_folder"
if ! start_card_daemon build/release/platform/cardunit/keshdaemon "$card_folder" \
     build/release/keshdaemon.log "$card_key" <&4; then
  if [ -n "$card_key" ]; then
    echo "run.sh: the card unit's daemon did not start:" "$(cat build/release/keshdaemon.log)" >&2
    exit 1
  fi
  # The player's or the operator's own settings name the unit (by default the files stand in).
  echo "run.sh: no card unit daemon of this run:" "$(cat build/release/keshdaemon.log)" >&2
fi
card_key=$card_daemon_key
stop_daemon() { stop_card_daemon; }

# On a display the player plays, unless a play script does.
if [ -n "${DISPLAY:-}" ] && [ -z "$play_mode" ]; then
  status=0
  "$program" "${args[@]}" 4>&- || status=$?
  stop_daemon
  exit "$status"
fi

# The developer menu under the virtual X server: its picture once it shows, then Escape, which
# ends the menu; the program goes on into the game flow.
drive_dev_menu() {
  local program=$1
  shift
  "$program" "$@" &
  local pid=$!
  local shot=(build/release/tools/xshot/xshot --name "Torvane Next" --wait 1
              build/release/devmenu.png)
  for _ in $(seq 240); do
    kill -0 "$pid" 2> /dev/null || break
    lit=$("${shot[@]}" 2> /dev/null | sed -n "s/.*, \([0-9]*\) lit pixels$/\1/p")
    [ "${lit:-0}" -ge 1000 ] && break
    sleep 0.5
  done
  if kill -0 "$pid" 2> /dev/null; then
    echo "screenshot of the developer menu: build/release/devmenu.png"
    window=$(xdotool search --name "^Torvane Next\$" 2> /dev/null | head -n 1)
    [ -n "$window" ] && xdotool windowfocus --sync "$window" 2> /dev/null
    xdotool key Escape
  fi
  local status=0
  wait "$pid" || status=$?
  return "$status"
}

# The game under the virtual X server, outside test mode: nobody is there to play, so the
# attract loop is played by scripts/play/attract.play (the title saved as
# build/release/attract.png, then TEST held, which ends the run as the operator's switch does).
# The settings file given with -i (else ./torvane.ini) follows the script's two lines, which win
# since the first entry of a key counts.
if [ "$test_mode" -eq 0 ]; then
  user_ini=torvane.ini
  run_args=()
  last=$((${#args[@]} - 1))
  for i in "${!args[@]}"; do
    if [ "${args[$i]}" = -i ] && [ "$i" -eq $((last - 1)) ]; then
      user_ini=${args[$last]}
      break
    fi
    run_args+=("${args[$i]}")
  done
  run_ini=build/release/torvane_run.ini
  script=scripts/play/attract.play
  # The daemon's key, whichever unit the settings choose.
  card_lines="CARD_UNIT_KEY = $card_key\n"
  clock_lines=""
  if [ -n "$play_mode" ]; then
    script=$cabinet/$play_mode.play
    sed "s|^shot $play_out/|shot $top/$play_out/|" "scripts/play/$play_mode.play" > "$script"
    card_lines+='CARD_USE_FILE = 0\n'
    # A stepped frame clock: the race's clock then keeps pace with its physics, which steps
    # once a frame, however slowly the machine draws. The log names every sound cue played.
    clock_lines='[ DebugSetting ]\nSYNCMODE = 0\nFRAME_STEP_MS = 16\nCUE_LOG = 1\n\n'
  fi
  {
    printf "[ Device ]\nPLAY_SCRIPT = %s\nCARD_CONTROL_FIFO = %s\n$card_lines\n$clock_lines" \
      "$script" "$card_fifo"
    [ -f "$user_ini" ] && cat "$user_ini"
  } > "$run_ini"
  rm -f build/release/attract.png
  touch "$control_folder/started"
  status=0
  if [ "$dev_run" -eq 1 ]; then
    "${display[@]}" bash -c "$(declare -f drive_dev_menu); drive_dev_menu \"\$@\"" drive \
      "$program" "${run_args[@]}" -i "$run_ini" 4>&- || status=$?
  elif [ -n "$play_mode" ]; then
    (cd "$cabinet" && "${display[@]}" "$top/$program" "${run_args[@]}" -i "$top/$run_ini" 4>&-) \
      || status=$?
  else
    "${display[@]}" "$program" "${run_args[@]}" -i "$run_ini" 4>&- || status=$?
  fi
  stop_daemon
  [ -f build/release/attract.png ] && echo "screenshot of the attract loop: build/release/attract.png"
  if [ -n "$play_mode" ]; then
    echo "the card after the run:"
    "$cardinfo" "$play_card" || true
    # A script may also buy a new card, which the unit draws out of its stock into a file of
    # its own.
    find "$card_folder" -maxdepth 1 -name '*.crd' ! -name play.crd -newer "$control_folder/started" \
      | sort | while read -r bought; do
      echo "a card the unit issued in the run:"
      "$cardinfo" "$bought" || true
    done
    echo "screenshots: $play_out/ (the cabinet's folder: $play_out/cabinet/)"
  elif [ -f state/platform/testmode ]; then
    echo "test-mode marker: state/platform/testmode"
  fi
  exit "$status"
fi

# The test menu under the virtual X server: nobody is there to press a switch, so the script
# does, through the FIFO the program polls each frame without waiting. The script holds it open
# for reading and writing, so that neither side ever waits for the other to open it.
drive_test_menu() {
  local torvane=$1
  shift
  # Not local: the trap runs when the shell ends, after the function has returned.
  switch_folder=$(mktemp -d)
  trap 'rm -rf "$switch_folder"' EXIT
  mkfifo "$switch_folder/switches"
  exec 3<> "$switch_folder/switches"
  RC_SWITCH_FIFO="$switch_folder/switches" "$torvane" "$@" 3>&- &
  local pid=$!
  local shot=(build/release/tools/xshot/xshot --name "Torvane Next" --wait 1 --bright 160
              build/release/testmenu.png)
  # The window, while the program runs; then the menu, whose text lights far more bright pixels
  # than the card unit's one line ("Initializing Card I/F") that comes first (the dark 3D
  # background behind both counts for none).
  local shown=0
  for _ in $(seq 120); do
    kill -0 "$pid" 2> /dev/null || break
    if "${shot[@]}" > /dev/null 2>&1; then
      shown=1
      break
    fi
  done
  if [ "$shown" -eq 1 ]; then
    for _ in $(seq 120); do
      kill -0 "$pid" 2> /dev/null || break
      lit=$("${shot[@]}" 2> /dev/null | sed -n "s/.*, \([0-9]*\) lit pixels$/\1/p")
      [ "${lit:-0}" -ge 3000 ] && break
      sleep 0.5
    done
    echo "screenshot of the test menu: build/release/testmenu.png"
    # The cursor starts on EXIT: one TEST press leaves the menu.
    echo "TEST 1" >&3
    sleep 0.3
    echo "TEST 0" >&3
  fi
  for _ in $(seq 300); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2> /dev/null; then
    echo "the test menu did not end; stopping it" >&2
    kill "$pid"
  fi
  local status=0
  wait "$pid" || status=$?
  [ -f state/platform/testmode ] && echo "test-mode marker: state/platform/testmode"
  return "$status"
}
status=0
"${display[@]}" bash -c "$(declare -f drive_test_menu); drive_test_menu \"\$@\"" drive \
  "$program" "${args[@]}" || status=$?
stop_daemon
exit "$status"
