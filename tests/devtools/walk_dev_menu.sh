#!/usr/bin/env bash
# The developer's walk through the developer menu, as a second process: torvane-dev -d in a
# folder of its own holding the full generated data set (scripts/write_data.sh, as the data
# command writes it: the six courses the loops go round, the cars, the default test course), on
# the stepped clock ([ DebugSetting ] FRAME_STEP_MS), with the card unit's daemon on a mailbox
# key of the walk's own ([ Device ] CARD_UNIT_KEY, CARD_USE_FILE = 0); every enabled row decided
# by XTest keys and its tool left on Escape, else BackSpace, until the menu's log says it ended;
# the menu then back as it was, the cursor on its row; Down to the next enabled row. The row
# that starts no tool is "Return to Game": the game flow runs, and TEST (F9) held ends the run.
# It passes when torvane-dev ends with status 0 after visiting the tools.
#
# Every wait is for something the stepped clock paces (a key seen by a frame, a screen drawn, a
# tool's 500 ms of game time), so it is measured in the game's frames, which torvane-dev logs
# ([ DebugSetting ] FRAME_LOG): on a loaded machine the frames come slower and the waits last
# longer with them. Wall time only bounds a hang: no new frame for five minutes (a course loads
# inside one frame, on the host's clock, and under the sanitizers on a loaded machine that takes
# minutes).
#
#     walk_dev_menu.sh TORVANE_DEV XSHOT MIN_TOOLS KESHDAEMON TOOLS
# TOOLS is the build's folder of generator programs (TOOLS/<name>/<name>).
# Needs DISPLAY (an X server of its own, scripts/xserver.sh) and xdotool.
set -u
program=$1
xshot=$2
min_tools=$3
keshdaemon=$4
tools=$5
top=$(cd "$(dirname "$0")/../.." && pwd)
title="Torvane Next"
# The stepped clock's step and the frames between two of the log's frame counts.
step_ms=16
frame_log=4
# Game seconds of a wait for the screen; wall seconds without a frame that make a hang.
limit=10
hang=300
dir=$(mktemp -d)
pid=""
held=""
cleanup() {
  for k in $held; do xdotool keyup "$k" 2>/dev/null; done
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  stop_card_daemon
  rm -rf "$dir"
}
# shellcheck source=scripts/card_daemon.sh
. "$top/scripts/card_daemon.sh"
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -n "${WALK_SHOTS:-}" ] && mkdir -p "$WALK_SHOTS" && cp "$dir"/*.png "$WALK_SHOTS"/ 2>/dev/null
  echo "--- torvane-dev output"
  tail -n 60 "$dir/out.txt" 2>/dev/null
  exit 1
}
# frames: the last frame count torvane-dev logged (0 before its first).
frames() {
  n=$(grep -a '^\[cApplication\] frame ' out.txt 2>/dev/null | tail -n 1)
  echo "${n##* }" | grep -E '^[0-9]+$' || echo 0
}
# after SECONDS: the frame count SECONDS of game time from now.
after() {
  echo $(($(frames) + $1 * 1000 / step_ms))
}
# short_of FRAME: whether the game has not yet reached FRAME; fails the walk when it logged no new
# frame for $hang seconds of wall time (a hang, not a slow machine).
seen_frame=-1
seen_at=0
short_of() {
  now_frame=$(frames)
  if [ "$now_frame" != "$seen_frame" ]; then
    seen_frame=$now_frame
    seen_at=$(date +%s)
  fi
  [ $(($(date +%s) - seen_at)) -le $hang ] || fail "torvane-dev drew no frame for $hang s (frame $now_frame)"
  [ "$now_frame" -lt "$1" ]
}
shot() {
  "$xshot" --name "$title" --wait 5 "$1" > shot.txt || fail "no screenshot $1"
}
lit() {
  sed -n 's/.*, \([0-9]*\) lit pixels$/\1/p' shot.txt
}
same() {
  cmp -s "$1" "$2"
}

cd "$dir" || exit 1
started_at=$(date +%s)
bash "$top/scripts/write_data.sh" "$tools" > data.log 2>&1 || { tail -n 20 data.log; fail "the data set"; }
echo "data set written in $(($(date +%s) - started_at)) s"
# The card unit on a key no other daemon serves; no card in it.
mkdir -p cards
start_card_daemon "$keshdaemon" cards keshdaemon.out $((0x44000000 | (($$ & 0xFFFF) << 8))) \
  < /dev/null || { cat keshdaemon.out; fail "keshdaemon did not start"; }
# The stepped clock; the card unit through the daemon; the keyboard, which -d turns on whatever
# the file says.
{
  printf '[ Graphics ]\nWidth = 800\nHeight = 600\n\n'
  printf '[ Device ]\nCARD_USE_FILE = 0\nCARD_UNIT_KEY = %s\n\n' "$card_daemon_key"
  printf '[ DebugSetting ]\nSYNCMODE = 0\nFRAME_STEP_MS = %s\nFRAME_LOG = %s\n' $step_ms $frame_log
} > walk.ini
"$program" -d -i walk.ini > out.txt 2>&1 &
pid=$!

"$xshot" --name "$title" --wait $hang menu.png > /dev/null || fail "no window"
window=""
for _ in 1 2 3 4 5 6 7 8 9 10; do
  window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.3
done
[ -n "$window" ] || fail "xdotool does not find the window"
xdotool windowfocus --sync "$window" 2>/dev/null || true

# frames_past FRAME: waits until the game has logged FRAME plus two log steps, so that at least
# one whole frame ran since FRAME was read (the log's count trails the frame being run).
frames_past() {
  past=$(($1 + 2 * frame_log))
  while short_of "$past"; do
    sleep 0.05
  done
}

# settle OUT COUNT WHAT: shoots OUT until COUNT shots, each a whole frame after the last, are the
# same: on a loaded machine two shots in a row may both show the same old frame while the next
# is still being drawn.
settle() {
  rm -f prev.png
  [ -f "$1" ] && cp "$1" prev.png
  count=0
  end=$(after $limit)
  while :; do
    shot "$1"
    count=$((count + 1))
    [ $count -ge "$2" ] && same prev.png "$1" && return
    short_of "$end" || fail "$3: the screen does not hold still"
    cp "$1" prev.png
    frames_past "$(frames)"
  done
}

# The menu: twenty rows of text.
end=$(after 60)
shot menu.png
while [ "$(lit)" -lt 1500 ]; do
  short_of "$end" || fail "the menu did not appear"
  kill -0 "$pid" 2>/dev/null || fail "torvane-dev ended before the menu"
  shot menu.png
done
settle menu.png 1 "the menu"

# hold OUT differs|is REF SECONDS KEY...: holds the keys until the screen, shot into OUT,
# differs from or is REF, then lets them go; returns 1 when that did not come within SECONDS of
# game time.
hold() {
  out=$1
  how=$2
  ref=$3
  seconds=$4
  shift 4
  for k in "$@"; do
    xdotool keydown "$k"
    held="$held $k"
  done
  shots=0
  ok=1
  from=$(frames)
  end=$(after "$seconds")
  while :; do
    shot "$out"
    shots=$((shots + 1))
    if [ "$how" = differs ]; then
      same "$ref" "$out" || { ok=0; break; }
    else
      same "$ref" "$out" && { ok=0; break; }
    fi
    short_of "$end" || break
  done
  # The game reads the keys' state once a frame: a key let go before a frame saw it held was
  # never pressed, whatever the screen did meanwhile.
  frames_past "$from"
  for k in "$@"; do xdotool keyup "$k"; done
  held=""
  return $ok
}

# count started|ended: how many tools the menu's log says started or ended.
count() {
  grep -c "^\[seqTest\] tool [0-9]* $1" out.txt
}

# press SECONDS KEY: presses KEY, held up to a second at a time, until the menu's log says the
# tool ended; returns 1 when that did not come within SECONDS (of game time, as the hold). The
# key is let go and pressed
# again between holds: a tool ignores the keys pressed in its first 500 ms of game time (the
# dialog viewer), and a held key is a single press. The log, not the screen, says when to stop:
# the menu back from a tool ignores keys for its first 500 ms, but a press after that leaves it.
press() {
  end=$(after "$1")
  key=$2
  while :; do
    xdotool keydown "$key"
    held=$key
    release=$(after 1)
    while [ "$(count ended)" -le "$ended" ] && short_of "$release"; do
      sleep 0.1
    done
    xdotool keyup "$key"
    held=""
    [ "$(count ended)" -gt "$ended" ] && return 0
    sleep 0.3
    [ "$(count ended)" -gt "$ended" ] && return 0
    short_of "$end" || return 1
  done
}

tools=0
tools_back=1
row=0
before=menu.png
while [ $row -lt 20 ]; do
  row=$((row + 1))
  started=$(count started)
  ended=$(count ended)
  hold "tool$row.png" differs "$before" $limit Return
  changed=$?
  # The tool's start is logged before its first frame is drawn; the game flow logs none.
  wait_end=$(after 2)
  while [ "$(count started)" -le "$started" ] && short_of "$wait_end"; do
    sleep 0.1
  done
  if [ "$(count started)" -le "$started" ]; then
    [ $changed -eq 0 ] || fail "row $row: Return changed nothing"
    echo "row $row: Return to Game"
    break
  fi
  how="at once"
  # A tool that ends in its first tick (the layout test) has ended before a frame is shown.
  if [ "$(count ended)" -le "$ended" ]; then
    how=""
    # A tool that loads a course and a car (the loop of every course and car) ends after Escape
    # only once both loads are done, which on the full set under the sanitizers can take longer
    # than the first try: Escape is tried a last time for up to a minute of game time (a load
    # on the host's clock holds each stepped frame to its step, so no less on the host's).
    for try in "5 Escape" "5 BackSpace" "60 Escape"; do
      read -r within key <<< "$try"
      if press "$within" "$key"; then
        how="($key)"
        break
      fi
    done
    [ -n "$how" ] || fail "row $row: neither Escape nor BackSpace ended the tool"
  fi
  kill -0 "$pid" 2>/dev/null || fail "torvane-dev ended inside the tool of row $row"
  # The menu takes keys 500 ms of game time after the tool: a key before that is lost.
  wait_end=$(after 60)
  while [ "$(grep -c '^\[seqTest\] the menu takes keys again' out.txt)" -lt "$tools_back" ]; do
    short_of "$wait_end" || fail "row $row: the menu took no keys after the tool"
    sleep 0.1
  done
  tools_back=$((tools_back + 1))
  settle "back$row.png" 2 "row $row: the menu after the tool"
  same "$before" "back$row.png" || fail "row $row: the menu changed after the tool"
  tools=$((tools + 1))
  echo "row $row: a tool ran and returned $how"
  hold "next$row.png" differs "back$row.png" $limit Down || fail "row $row: Down did not move"
  settle "next$row.png" 2 "row $row: the cursor's move"
  before="next$row.png"
done
[ $tools -ge "$min_tools" ] || fail "only $tools tools ran; $min_tools are built"

# The game flow after the menu: TEST held ends the run as the operator's switch does.
xdotool keydown F9
held=F9
end=$(after 120)
while kill -0 "$pid" 2>/dev/null; do
  short_of "$end" || fail "TEST did not end the game flow"
  sleep 0.2
done
xdotool keyup F9
held=""
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "seqInitialize" out.txt || fail "the initialisation chain did not run after the menu"
echo "walk done: $tools tools, Return to Game, status 0"
