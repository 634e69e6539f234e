#!/bin/sh
# The operator's walk through the test menu, as a second process: torvane -t in an empty folder
# (no settings file: the keyboard stands in for the cabinet's switches, F9 TEST and F10
# SERVICE), every page of the root entered and left by XTest key presses, EXIT last. It passes
# when torvane ends with status 0 and has written the test-mode marker, SERVICE moves the cursor
# each time, each page's screen differs from the root's and leaving it brings the root back as
# it was.
#
# No fixed waits: a key is held until the screen shows what it did, and after its release the
# screen is shot until it holds still, for at least as many shots as the press took to show, so
# that the program has seen the release before the same key goes down again.
#
#     walk_test_menu.sh TORVANE XSHOT
# Needs DISPLAY (the test runs on an X server of its own, scripts/xserver.sh) and xdotool.
set -u
torvane=$1
xshot=$2
title="Torvane Next"
# Seconds a screen may take to show a press or to hold still; far more than a frame needs.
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
  # WALK_SHOTS=<folder> keeps the screenshots of a walk.
  [ -n "${WALK_SHOTS:-}" ] && mkdir -p "$WALK_SHOTS" && cp "$dir"/*.png "$WALK_SHOTS"/ 2>/dev/null
  echo "--- torvane output"
  cat "$dir/out.txt" 2>/dev/null
  exit 1
}

cd "$dir" || exit 1
"$torvane" -t > out.txt 2>&1 &
pid=$!

deadline() {
  echo $(($(date +%s) + $1))
}
# The window's picture into the file $1; xshot's line (size and lit pixels) goes to shot.txt.
shot() {
  "$xshot" --name "$title" --wait 5 "$1" > shot.txt || fail "no screenshot $1"
}
lit() {
  sed -n 's/.*, \([0-9]*\) lit pixels$/\1/p' shot.txt
}
same() {
  cmp -s "$1" "$2"
}

# The window, then the root page's first frames.
"$xshot" --name "$title" --wait 60 root0.png > /dev/null || fail "no window"
# A search can meet a window that goes away under it (X error, nothing found): ask again.
window=""
for _ in 1 2 3 4 5 6 7 8 9 10; do
  window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.3
done
[ -n "$window" ] || fail "xdotool does not find the window"
xdotool windowfocus --sync "$window" 2>/dev/null || true

# Shots into $1 until the last two agree and at least $2 were taken; $3 names the step.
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

# The card unit's start-up comes first ("Initializing Card I/F", one short line); the root page
# lights far more pixels.
end=$(deadline 60)
shot root0.png
while [ "$(lit)" -lt 3000 ]; do
  [ "$(date +%s)" -lt "$end" ] || fail "the root page did not appear"
  kill -0 "$pid" 2>/dev/null || fail "torvane ended before the menu"
  shot root0.png
done
settle root0.png 1 "the root page"

# hold OUT differs|is REF WHAT KEY...: holds the keys until the screen, shot into OUT, differs
# from or is the picture REF, lets them go and leaves the settled screen in OUT; WHAT is the
# failure when the screen does not come.
hold() {
  out=$1
  how=$2
  ref=$3
  what=$4
  shift 4
  # A button held pulses again 400 ms after it went down (the input's auto-repeat, on the host's
  # clock), and a second TEST on the page that the first one opened acts there: the keys go up
  # 0.3 s after they went down, whatever the shots take. A press that no frame saw (a frame
  # longer than that on a loaded machine) left the screen as it was: it is pressed again after
  # 5 s without a change.
  press_keys() {
    for k in "$@"; do
      xdotool keydown "$k"
      held="$held $k"
    done
    sleep 0.3
    for k in "$@"; do xdotool keyup "$k"; done
    held=""
    pressed=$(date +%s)
  }
  press_keys "$@"
  shots=0
  end=$(deadline $limit)
  while :; do
    shot "$out"
    shots=$((shots + 1))
    if [ "$how" = differs ]; then
      same "$ref" "$out" || break
    else
      same "$ref" "$out" && break
    fi
    [ "$(date +%s)" -lt "$end" ] || fail "$what"
    [ "$(date +%s)" -lt $((pressed + 5)) ] || press_keys "$@"
  done
  [ "$moving" = yes ] || settle "$out" $shots "$what"
}
# A screen that keeps moving by itself (the running network test) is not waited still here.
moving=no

# The cursor starts on EXIT; SERVICE moves it to the next page in the program, TEST enters it.
# Each page opens on its EXIT or cancel line, so TEST leaves it; the input test page is left
# only with TEST and SERVICE held together. Back on the root the cursor stays on the page left.
# The bookkeeping is a chain of three pages: TEST shows the next one, after the last the root.
# The network test runs by itself and takes TEST only at its end, when its screen holds still.
pages="INPUT_TEST OUTPUT_TEST FORCE_FEEDBACK INPUT_ASSIGNMENTS GAME_ASSIGNMENTS IC_CARD_TEST IC_CARD_RESTORATION NETWORK_TEST CLOSE_SETTING BOOKKEEPING BACKUP_DATA_CLEAR"
n=0
before=root0.png
for page in $pages; do
  n=$((n + 1))
  hold "root$n.png" differs "$before" "SERVICE did not move the cursor to $page" F10
  [ "$page" = NETWORK_TEST ] && moving=yes
  hold "page$n.png" differs "root$n.png" "$page: the screen did not change on entering" F9
  moving=no
  same "root$n.png" "page$n.png" && fail "$page: the screen went back to the root on entering"
  if [ "$page" = NETWORK_TEST ]; then
    # Still over three shots in a row: two shots alone may meet the running test's dots and
    # blinking lines at the same point of their cycles.
    end=$(deadline 90)
    cp "page$n.png" prev.png
    still=0
    while :; do
      sleep 1.5
      shot "page$n.png"
      if same prev.png "page$n.png"; then
        still=$((still + 1))
        [ $still -ge 2 ] && break
      else
        still=0
      fi
      [ "$(date +%s)" -lt "$end" ] || fail "$page: the test did not come to its end"
      cp "page$n.png" prev.png
    done
  fi
  if [ "$page" = BOOKKEEPING ]; then
    hold "chain2_$n.png" differs "page$n.png" "$page: TEST did not show the second page" F9
    hold "chain3_$n.png" differs "chain2_$n.png" "$page: TEST did not show the third page" F9
  fi
  leave="F9"
  [ "$page" = INPUT_TEST ] && leave="F9 F10"
  hold "back$n.png" is "root$n.png" "$page: leaving did not bring the root back as it was" $leave
  same "root$n.png" "back$n.png" || fail "$page: the root changed after leaving"
  kill -0 "$pid" 2>/dev/null || fail "torvane ended inside $page"
  echo "visited $page"
  before="back$n.png"
done

# Back on the root: SERVICE to EXIT, TEST ends the test mode and closes the window.
hold exit.png differs "$before" "SERVICE did not move the cursor to EXIT" F10
# TEST stays down until torvane has ended. The program reads keys once a frame from the events
# it has taken, so a press and its release that arrive between two frames are never seen: a shot
# that fails for a reason of its own must not cut the press short.
xdotool keydown F9
held=F9
end=$(deadline $limit)
while kill -0 "$pid" 2>/dev/null; do
  "$xshot" --name "$title" --wait 0 end.png > /dev/null 2> shot_error.txt || break
  same exit.png end.png || break
  [ "$(date +%s)" -lt "$end" ] || fail "TEST on EXIT did not end the menu"
done
# The shut-down ends with the engine's 5-second pause before the exit.
end=$(deadline 60)
while kill -0 "$pid" 2>/dev/null; do
  if [ "$(date +%s)" -ge "$end" ]; then
    # What ended the wait for the menu, and where each thread waits, tell a hang at the end
    # apart from a press the program did not take.
    echo "--- last shot: $(cat shot_error.txt 2>/dev/null)"
    command -v gdb > /dev/null && gdb -p "$pid" -batch -ex "thread apply all bt 12" 2>&1 \
      | grep -E '^(Thread|#)' > "$dir/threads.txt"
    echo "--- threads of torvane"
    cat "$dir/threads.txt" 2>/dev/null
    fail "torvane still runs after EXIT"
  fi
  sleep 0.1
done
xdotool keyup F9
held=""
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
[ -f state/platform/testmode ] || fail "no test-mode marker"
[ -n "${WALK_SHOTS:-}" ] && mkdir -p "$WALK_SHOTS" && cp "$dir"/*.png "$WALK_SHOTS"/
echo "walk done: status 0, marker present"
