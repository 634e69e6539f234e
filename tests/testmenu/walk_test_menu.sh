#!/bin/sh
# The operator's walk through the test menu, as a second process: torvane -t in an empty folder
# (no settings file: the keyboard stands in for the cabinet's switches, F9 TEST and F10
# SERVICE), every page of the root entered and left by XTest key presses, EXIT last. It passes
# when torvane ends with status 0 and has written the test-mode marker, and each page's
# screenshot differs from the root's before it.
#
#     walk_test_menu.sh TORVANE XSHOT
# Needs DISPLAY (the test runs under xvfb-run) and xdotool.
set -u
torvane=$1
xshot=$2
title="Torvane Next"
dir=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  # WALK_SHOTS=<folder> keeps the screenshots of a walk.
  [ -n "${WALK_SHOTS:-}" ] && mkdir -p "$WALK_SHOTS" && cp "$dir"/*.png "$WALK_SHOTS"/ 2>/dev/null
  echo "--- torvane output"
  cat "$dir/out.txt" 2>/dev/null
  exit 1
}

cd "$dir" || exit 1
"$torvane" -t > out.txt 2>&1 &
pid=$!

# The window, then the root page's first frames.
"$xshot" --name "$title" --wait 60 root0.png > /dev/null || fail "no window"
# A search can meet a window that goes away under it (X error, nothing found): ask again.
window=""
for try in 1 2 3 4 5 6 7 8 9 10; do
  window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.3
done
[ -n "$window" ] || fail "xdotool does not find the window"
xdotool windowfocus --sync "$window" 2>/dev/null || true
# The card unit's start-up comes first ("Initializing Card I/F", one short line); the root page
# lights far more pixels.
lit() {
  "$xshot" --name "$title" "$1" | sed -n 's/.*, \([0-9]*\) lit pixels$/\1/p'
}
i=0
while [ "$(lit root0.png)" -lt 3000 ]; do
  i=$((i + 1))
  [ $i -lt 120 ] || fail "the root page did not appear"
  kill -0 "$pid" 2>/dev/null || fail "torvane ended before the menu"
  sleep 0.5
done
sleep 0.5

# One press: held long enough for the program to see it in a frame, and let go.
press() {
  for k in "$@"; do xdotool keydown "$k"; done
  sleep 0.3
  for k in "$@"; do xdotool keyup "$k"; done
  sleep 0.4
}
shot() {
  "$xshot" --name "$title" "$1" > /dev/null || fail "no screenshot $1"
}
same() {
  cmp -s "$1" "$2"
}

# The cursor starts on EXIT; SERVICE moves it to the next page in the program, TEST enters it.
# Each page opens on its EXIT or cancel line, so TEST leaves it; the input test page is left
# only with TEST and SERVICE held together.
pages="INPUT_TEST OUTPUT_TEST FORCE_FEEDBACK INPUT_ASSIGNMENTS GAME_ASSIGNMENTS CLOSE_SETTING BACKUP_DATA_CLEAR"
n=0
for page in $pages; do
  n=$((n + 1))
  press F10
  shot "root$n.png"
  press F9
  sleep 0.5
  shot "page$n.png"
  same "root$n.png" "page$n.png" && fail "$page: the screen did not change on entering"
  if [ "$page" = INPUT_TEST ]; then
    press F9 F10
  else
    press F9
  fi
  sleep 0.5
  shot "back$n.png"
  same "page$n.png" "back$n.png" && fail "$page: the screen did not change on leaving"
  kill -0 "$pid" 2>/dev/null || fail "torvane ended inside $page"
  echo "visited $page"
done

# Back on the root: SERVICE to EXIT, TEST ends the test mode.
press F10
press F9
i=0
while kill -0 "$pid" 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
kill -0 "$pid" 2>/dev/null && fail "torvane still runs after EXIT"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
[ -f state/platform/testmode ] || fail "no test-mode marker"
[ -n "${WALK_SHOTS:-}" ] && mkdir -p "$WALK_SHOTS" && cp "$dir"/*.png "$WALK_SHOTS"/
echo "walk done: status 0, marker present"
