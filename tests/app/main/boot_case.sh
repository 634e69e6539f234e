#!/bin/sh
# The boot as a new user sees it: the small game data set in a folder of its own (game
# databases, the layouts, the loading pictures, the outline fonts, the bitmap font: online_road.sh
# data's, or a copy of the set it wrote named by SMALL_DATA_SET), the file
# card, a stepped frame clock and a virtual X server of its own (scripts/xserver.sh). The window
# is shot while the boot runs until the "Initializing ..." notice shows (boot_shot.py); the
# play script shoots the network step's offline error window a second into its 5 s on the frame
# clock (the window's marker and its text, boot_shot.py); the log must name every boot step in
# order with the network step's offline road and the configuration defaults; the attract loop then
# runs to its title, which scripts/play/attract.play shoots (lit pixels) before it holds TEST, and
# the run ends with status 0 and the test-mode marker.
#
#     boot_case.sh TORVANE GAMEDBGEN LAYOUTGEN SCENEGEN OLFGEN FONTGEN XSHOT
set -u
[ $# -eq 7 ] || { echo "usage: $0 TORVANE GAMEDBGEN LAYOUTGEN SCENEGEN OLFGEN FONTGEN XSHOT" >&2; exit 2; }
torvane=$1 gamedbgen=$2 layoutgen=$3 scenegen=$4 olfgen=$5 fontgen=$6 xshot=$7
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# SMALL_DATA_SET names a folder whose data/ online_road.sh data wrote (the build's, once): a copy
# of it is this data set. Else the generators write it here.
if [ -n "${SMALL_DATA_SET:-}" ]; then
  cp -R "$SMALL_DATA_SET/data" data > data.log 2>&1
else
  sh "$here/online_road.sh" data "$work" "$gamedbgen" "$layoutgen" "$scenegen" "$olfgen" \
    "$fontgen" > data.log 2>&1
fi || { cat data.log gen.log 2> /dev/null; echo "boot_case: the data set was not written" >&2; exit 1; }

# The error window is shot from inside the game, in the state that shows it: shots of the window
# from outside race its 5 s, which the stepped clock may run through in a fraction of that.
printf 'wait InitNetwork:4 120\nsleep 1\nshot %s/error.png\n' "$work" > attract.play
sed "s#build/release/attract.png#$work/attract.png#" "$top/scripts/play/attract.play" >> attract.play
printf '[ Graphics ]\nWidth = 800\nHeight = 600\n\n[ DebugSetting ]\nSYNCMODE = 0\nFRAME_STEP_MS = 16\n\n[ Device ]\nCARD_USE_FILE = 1\nPLAY_SCRIPT = %s/attract.play\n' "$work" > torvane.ini
marker=$("$layoutgen" --marker Common_dialog_m 2 0 0 0 800 600)
error_marker=$("$layoutgen" --marker Error_code_dialog_m 0 0 0 0 800 600)

cat > run.sh <<RUN
"$torvane" -i "$work/torvane.ini" > out.txt 2>&1 &
pid=\$!
seen=1
for i in \$(seq 400); do
  kill -0 "\$pid" 2> /dev/null || break
  if "$xshot" --name "Torvane Next" --wait 1 shot.png > /dev/null 2>&1 \
     && python3 "$here/boot_shot.py" shot.png $marker > shot.txt 2>&1; then
    seen=0
    break
  fi
done
status=0
wait "\$pid" || status=\$?
echo "\$seen \$status" > result
RUN
bash "$top/scripts/xserver.sh" sh run.sh
cat out.txt
[ -f shot.txt ] && cat shot.txt
read -r seen status < result || { echo "boot_case: no result" >&2; exit 1; }
failed=0
[ "$seen" -eq 0 ] || { echo "boot_case: the notice never showed" >&2; failed=1; }
if [ -f error.png ]; then
  python3 "$here/boot_shot.py" error.png $error_marker \
    || { echo "boot_case: the offline error window was not on screen" >&2; failed=1; }
else
  echo "boot_case: the offline error window was not shot" >&2
  failed=1
fi
line=0
for step in "boot step seqInitSystem" "boot step seqInitModel" "boot step seqInitWheel" \
            "boot step seqInitCard" "boot step seqInitNetwork" "seqInitNetwork] NetworkInfraNG (error 500)" \
            "seqInitNetwork] Exit" "boot step seqInitNetConfig" \
            "the network configuration defaults"; do
  # Each after the one before it.
  at=$(grep -n -F "$step" out.txt | awk -F: -v after="$line" '$1 > after { print $1; exit }')
  if [ -z "$at" ]; then
    echo "boot_case: the log lacks \"$step\" after line $line" >&2
    failed=1
  else
    line=$at
  fi
done
[ "$status" -eq 0 ] || { echo "boot_case: torvane ended with $status" >&2; failed=1; }
# The title was shot with the attract layouts drawn (their markers share one place at the top,
# the banners over the title's), and TEST ended the run into test mode.
lit=$(sed -n "s/^\[script\] shot .*, \([0-9]*\) lit pixels$/\1/p" out.txt | tail -n 1)
[ -f attract.png ] && [ "${lit:-0}" -gt 0 ] \
  && python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import check_shot
w, h, rows, bpp, _ = check_shot.decode(sys.argv[2])
sys.exit(0 if any(rows[20][40 * bpp:40 * bpp + 3]) else 1)' "$top/scripts" attract.png \
  || { echo "boot_case: the attract loop's title was not shot (lit: ${lit:-none})" >&2; failed=1; }
[ -f state/platform/testmode ] || { echo "boot_case: TEST wrote no test-mode marker" >&2; failed=1; }
grep -q "seqAdvertise is not in the program yet" out.txt \
  && { echo "boot_case: the attract loop did not run" >&2; failed=1; }
exit "$failed"
