#!/bin/sh
# The developer's walk through the developer menu, as a second process: torvane-dev -d in an
# empty folder on the stepped clock ([ DebugSetting ] FRAME_STEP_MS), every enabled row decided
# by XTest keys and its tool left as soon as its screen differs from the menu's (Escape, else
# BackSpace), the menu then back as it was, the cursor on its row; Down to the next enabled row.
# The row that no key brings back from is "Return to Game": the game flow runs, and TEST (F9)
# held ends the run. It passes when torvane-dev ends with status 0 after visiting the tools.
#
#     walk_dev_menu.sh TORVANE_DEV XSHOT MIN_TOOLS
# Needs DISPLAY (an X server of its own, scripts/xserver.sh) and xdotool.
set -u
program=$1
xshot=$2
min_tools=$3
title="Torvane Next"
limit=10
dir=$(mktemp -d)
pid=""
held=""
cleanup() {
  for k in $held; do xdotool keyup "$k" 2>/dev/null; done
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -n "${WALK_SHOTS:-}" ] && mkdir -p "$WALK_SHOTS" && cp "$dir"/*.png "$WALK_SHOTS"/ 2>/dev/null
  echo "--- torvane-dev output"
  tail -n 60 "$dir/out.txt" 2>/dev/null
  exit 1
}
deadline() {
  echo $(($(date +%s) + $1))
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
# The stepped clock; the keyboard, which -d turns on whatever the file says.
printf '[ Graphics ]\nWidth = 800\nHeight = 600\n\n[ DebugSetting ]\nSYNCMODE = 0\nFRAME_STEP_MS = 16\n' > walk.ini
"$program" -d -i walk.ini > out.txt 2>&1 &
pid=$!

"$xshot" --name "$title" --wait 60 menu.png > /dev/null || fail "no window"
window=""
for _ in 1 2 3 4 5 6 7 8 9 10; do
  window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.3
done
[ -n "$window" ] || fail "xdotool does not find the window"
xdotool windowfocus --sync "$window" 2>/dev/null || true

settle() {
  cp "$1" prev.png
  count=0
  end=$(deadline $limit)
  while :; do
    shot "$1"
    count=$((count + 1))
    [ $count -ge "$2" ] && same prev.png "$1" && return
    [ "$(date +%s)" -lt "$end" ] || fail "$3: the screen does not hold still"
    cp "$1" prev.png
  done
}

# The menu: twenty rows of text.
end=$(deadline 60)
shot menu.png
while [ "$(lit)" -lt 1500 ]; do
  [ "$(date +%s)" -lt "$end" ] || fail "the menu did not appear"
  kill -0 "$pid" 2>/dev/null || fail "torvane-dev ended before the menu"
  shot menu.png
done
settle menu.png 1 "the menu"

# hold OUT differs|is REF SECONDS KEY...: holds the keys until the screen, shot into OUT,
# differs from or is REF, then lets them go; returns 1 when that did not come within SECONDS.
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
  end=$(deadline "$seconds")
  while :; do
    shot "$out"
    shots=$((shots + 1))
    if [ "$how" = differs ]; then
      same "$ref" "$out" || { ok=0; break; }
    else
      same "$ref" "$out" && { ok=0; break; }
    fi
    [ "$(date +%s)" -lt "$end" ] || break
  done
  for k in "$@"; do xdotool keyup "$k"; done
  held=""
  return $ok
}

tools=0
row=0
before=menu.png
while [ $row -lt 20 ]; do
  row=$((row + 1))
  ended=$(grep -c "^\[seqTest\] tool [0-9]* ended" out.txt)
  if ! hold "tool$row.png" differs "$before" $limit Return; then
    # A tool that ends in its first frames (the layout test) shows no screen of its own: the
    # menu's log says it ran and ended.
    [ "$(grep -c "^\[seqTest\] tool [0-9]* ended" out.txt)" -gt "$ended" ] ||
      fail "row $row: Return changed nothing"
    settle "tool$row.png" 2 "row $row: the menu after the tool"
    same "$before" "tool$row.png" || fail "row $row: the menu changed after the tool"
    tools=$((tools + 1))
    echo "row $row: a tool ran and returned at once"
    hold "next$row.png" differs "tool$row.png" $limit Down || fail "row $row: Down did not move"
    settle "next$row.png" 2 "row $row: the cursor's move"
    before="next$row.png"
    continue
  fi
  # A tool comes back on Escape or BackSpace; the game flow does not.
  back=no
  for key in Escape BackSpace; do
    if hold "back$row.png" is "$before" 5 "$key"; then
      back=yes
      break
    fi
  done
  if [ $back = no ]; then
    echo "row $row: Return to Game"
    break
  fi
  kill -0 "$pid" 2>/dev/null || fail "torvane-dev ended inside the tool of row $row"
  settle "back$row.png" 2 "row $row: the menu after the tool"
  same "$before" "back$row.png" || fail "row $row: the menu changed after the tool"
  tools=$((tools + 1))
  echo "row $row: a tool ran and returned ($key)"
  hold "next$row.png" differs "back$row.png" $limit Down || fail "row $row: Down did not move"
  settle "next$row.png" 2 "row $row: the cursor's move"
  before="next$row.png"
done
[ $tools -ge "$min_tools" ] || fail "only $tools tools ran; $min_tools are built"

# The game flow after the menu: TEST held ends the run as the operator's switch does.
xdotool keydown F9
held=F9
end=$(deadline 120)
while kill -0 "$pid" 2>/dev/null; do
  [ "$(date +%s)" -lt "$end" ] || fail "TEST did not end the game flow"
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
