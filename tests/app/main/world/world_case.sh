#!/bin/sh
# The race a new player sees, drawn whole: the full generated data set (scripts/write_data.sh,
# as the run command writes it: every course's scenery, the cars, the game's shader programs) in
# a folder of its own, a new card through keshdaemon on a mailbox key of its own, a stepped frame
# clock and a virtual X server of its own; world.play beside this script plays the time attack
# to its race on the first course by day (the whole-game tests' small data set draws no world:
# its runs stay cheap enough to play every screen).
#
# Checked: the run ends with status 0; no shader program the game asked for was missing; both
# race shots show the world, not only the HUD (scripts/check_shot.py --world: the world area lit,
# the road's asphalt at the bottom centre, lit above the horizon); the garage's shot is lit and
# shows its car.
#
#     world_case.sh TORVANE KESHDAEMON CARDINFO TOOLS
#
# TOOLS is the build's tools folder (the generators write_data.sh runs).
set -u
[ $# -eq 4 ] || { echo "usage: $0 TORVANE KESHDAEMON CARDINFO TOOLS" >&2; exit 2; }
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
torvane=$(absolute "$1") keshdaemon=$(absolute "$2") cardinfo=$(absolute "$3") tools=$(absolute "$4")
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../../.." && pwd)
work=$(mktemp -d)
kesh_pid=""
stop() {
  [ -n "$kesh_pid" ] && { kill "$kesh_pid" 2> /dev/null; wait "$kesh_pid" 2> /dev/null; }
  rm -rf "$work"
}
trap stop EXIT
cd "$work" || exit 1

bash "$top/scripts/write_data.sh" "$tools" > data.log 2>&1 \
  || { tail -n 20 data.log; echo "world_case: the data set was not written" >&2; exit 1; }

mkdir -p cards shots
"$cardinfo" --new cards/play.crd > /dev/null || { echo "world_case: no new card" >&2; exit 1; }

# The daemon's control lines come from a FIFO this shell holds open for reading and writing, so
# that neither side waits for the other; the key is this run's own.
mkfifo card.fifo || exit 1
exec 4<> card.fifo
key=$((0x4E000000 | (($$ & 0xFFFF) << 8)))
"$keshdaemon" --folder cards --key "$key" <&4 > keshdaemon.out 2>&1 &
kesh_pid=$!
for i in $(seq 100); do
  grep -q '^ready' keshdaemon.out 2> /dev/null && break
  sleep 0.1
done
grep -q '^ready' keshdaemon.out || { cat keshdaemon.out; echo "world_case: keshdaemon did not start" >&2; exit 1; }

sed "s#SHOTS/#$work/shots/#" "$here/world.play" > world.play
cat > torvane.ini <<INI
[ Graphics ]
Width = 800
Height = 600

[ DebugSetting ]
SYNCMODE = 0
FRAME_STEP_MS = 16
CUE_LOG = 1

[ Device ]
CARD_USE_FILE = 0
CARD_UNIT_KEY = $key
CARD_CONTROL_FIFO = $work/card.fifo
PLAY_SCRIPT = $work/world.play
INI

status=0
bash "$top/scripts/xserver.sh" "$torvane" -i "$work/torvane.ini" > out.txt 2>&1 4>&- || status=$?
grep -v '^\[cue\]' out.txt

failed=0
[ "$status" -eq 0 ] || { echo "world_case: torvane ended with $status" >&2; failed=1; }
# The renderer's count as it ends, and the lines that named each missing program.
if ! grep -q '^\[shader\] programs missing: 0$' out.txt; then
  echo "world_case: the log does not say that no shader program was missing" >&2
  failed=1
fi
if grep -q '^\[shader\] missing program ' out.txt; then
  echo "world_case: a shader program the game asked for is missing" >&2
  failed=1
fi
for shot in race race_on; do
  if [ ! -f "shots/$shot.png" ]; then
    echo "world_case: no $shot.png" >&2
    failed=1
  elif ! python3 "$top/scripts/check_shot.py" --world "shots/$shot.png"; then
    echo "world_case: $shot.png shows no world" >&2
    failed=1
  fi
done
# The garage's room behind its menu, far more than a black screen's markers, and its car: below
# the menu's middle, pale body and lamps where the room is a saturated violet (green under 150).
if [ ! -f shots/garage.png ] || ! python3 "$top/scripts/check_shot.py" shots/garage.png 100000; then
  echo "world_case: the garage's shot is not lit" >&2
  failed=1
elif ! python3 - "$top/scripts" shots/garage.png <<'CAR'
import sys
sys.path.insert(0, sys.argv[1])
import check_shot
width, height, rows, bpp, _ = check_shot.decode(sys.argv[2])
car = 0
for y in range(height * 2 // 3, height * 15 // 16):
    line = rows[y]
    for x in range(width * 3 // 8, width * 5 // 8):
        if line[x * bpp + 1] >= 150:
            car += 1
total = (height * 15 // 16 - height * 2 // 3) * (width * 5 // 8 - width * 3 // 8)
print(f"garage: {car} of {total} pixels below the middle are the car's")
sys.exit(0 if car * 4 >= total else 1)
CAR
then
  echo "world_case: the garage shows no car" >&2
  failed=1
fi
# The start's cues, played as the race began.
grep -q '^\[cue\] SE:RACE_INTRO_FONT_MOVE1' out.txt \
  || { echo "world_case: the race start's cue was not played" >&2; failed=1; }
exit "$failed"
