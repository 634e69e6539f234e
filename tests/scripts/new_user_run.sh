#!/usr/bin/env bash
# The game as a new user starts it on a display: `bash scripts/run.sh` without arguments (which
# builds the game, writes ./data/ when there is none and runs the program for a player), the
# keyboard standing in for the board. Once the attract loop shows, a coin (F11) and Start
# (Space) go to the game's window as XTest key events: the coin opens the card insert prompt,
# which must show the marker square of "S000_Dcard_m" trunk 0's module list 0 (its colour at its
# place, as layoutgen --marker prints them; the screenshot is kept as
# build/release/new_user_card.png), and Start there goes on without a card, so the prompt must
# leave the screen. The game is then ended by its process id.
#
#     bash scripts/xserver.sh bash tests/scripts/new_user_run.sh
#
# RC_JOBS limits run.sh's build jobs. Status 0 when both held, 1 when not.
set -uo pipefail
cd "$(dirname "$0")/../.."
[ -n "${DISPLAY:-}" ] || { echo "new_user_run: no display" >&2; exit 1; }
command -v xdotool > /dev/null || { echo "new_user_run: xdotool is not installed" >&2; exit 1; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT
bash scripts/run.sh > "$log" 2>&1 &
run=$!
xshot=build/release/tools/xshot/xshot
layoutgen=build/release/tools/layoutgen/layoutgen
shot=build/release/new_user_run.png
card_shot=build/release/new_user_card.png
fail() {
  echo "new_user_run: $*" >&2
  tail -n 40 "$log" >&2
  [ -n "${game:-}" ] && kill "$game" 2> /dev/null
  wait "$run" 2> /dev/null
  exit 1
}

# The build and the data come first: the window may take a while.
window=""
for _ in $(seq 3600); do
  kill -0 "$run" 2> /dev/null || fail "run.sh ended before the window showed"
  window=$(xdotool search --name "^Torvane Next\$" 2> /dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 1
done
[ -n "$window" ] || fail "no game window"
# The window's process, else run.sh's newest child (the program starts after the daemon).
game=$(xdotool getwindowpid "$window" 2> /dev/null || pgrep -n -P "$run")
[ -n "$game" ] || fail "the window names no process"

# Whether the window shows that module list's marker square (the colour over most of its
# inside) at the place of a window of the screenshot's size.
shows() {
  "$xshot" --name "Torvane Next" --wait 1 "$shot" > /dev/null 2>&1 || return 1
  local size marker
  size=$(python3 -c 'import sys; sys.path.insert(0, "scripts"); import check_shot
print(*check_shot.decode(sys.argv[1])[:2])' "$shot") || return 1
  # shellcheck disable=SC2086
  marker=$("$layoutgen" --marker "$@" $size) || return 1
  # shellcheck disable=SC2086
  python3 - "$shot" $marker <<'CHECK'
import sys
sys.path.insert(0, "scripts")
import check_shot
path, x, y, half, argb = sys.argv[1], *map(int, sys.argv[2:5]), int(sys.argv[5], 16)
width, height, rows, bpp, _ = check_shot.decode(path)
want = ((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF)
inner = half - 2
found = total = 0
for py in range(max(y - inner, 0), min(y + inner, height)):
    for px in range(max(x - inner, 0), min(x + inner, width)):
        got = rows[py][px * bpp:px * bpp + 3]
        total += 1
        found += all(abs(a - b) <= 24 for a, b in zip(got, want))
sys.exit(0 if total and found * 2 > total else 1)
CHECK
}
# Half-second tries of shows until it holds; whether it did.
until_shows() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    kill -0 "$game" 2> /dev/null || return 1
    shows "$@" && return 0
    sleep 0.5
  done
  return 1
}

# The attract loop (its version layout), then the coin and Start.
until_shows 240 A000_version_m 0 0 0 0 || fail "the attract loop never showed"
sleep 2
# XTest events go to the window with the input focus. Each key is held for a few frames: the
# game reads the keys held once a frame, and a press let go within the same frame is lost.
# Without a window manager the focus may follow the pointer: it goes over the window too.
xdotool mousemove --window "$window" 200 200 2> /dev/null
xdotool windowfocus --sync "$window" 2> /dev/null
echo "new_user_run: focus on $(xdotool getwindowfocus 2> /dev/null), the game's window $window"
press() {
  xdotool keydown "$1"
  sleep 0.4
  xdotool keyup "$1"
}
# The coin alone opens the card insert prompt (the attract loop takes it on any screen).
press F11
until_shows 60 S000_Dcard_m 0 0 0 0 || fail "the card insert prompt did not show after the coin"
cp "$shot" "$card_shot"
# Start at the prompt goes on without a card: the prompt leaves the screen.
press space
left=1
for _ in $(seq 60); do
  sleep 0.5
  kill -0 "$game" 2> /dev/null || break
  shows S000_Dcard_m 0 0 0 0 || { left=0; break; }
done

kill "$game" 2> /dev/null
wait "$run" 2> /dev/null
[ "$left" -eq 0 ] || fail "Start did not take the game on from the card insert prompt"
echo "new_user_run: F11 opened the card insert prompt ($card_shot), Space went on from it"
exit 0
