#!/bin/sh
# The story as players meet it, in one run of two visits: the small data set in a folder of its
# own, keshdaemon on a mailbox key of its own with its control lines from a FIFO, a stepped frame
# clock and a virtual X server of its own.
#
# First visit, scripts/play/story.play: a new card bought and made, the first rival of the first
# course chosen by the button (not left to the list's time-out), the continue declined by the
# button (NO). The log must name the talk before ("1st_before"), the race won with result 2, the
# talk after ("1st_afterWIN") and the points the result paid; the card the daemon wrote must hold
# result 2 for that rival alone and the point total raised by exactly the battle points, the
# rival's win bonus and the advantage bonus (the data set's figures).
#
# Second visit, story_final.play beside this script: a card written here by cardinfo, every course
# conquered but SORAGATA, whose slow rival RIVAL_06 is left before the final rival. The log must
# show RIVAL_06 chosen by the button (the cursor moved off the beaten RIVAL_02), that race won,
# "K070_cleared_l" on SORAGATA's trunk (area 1) and exit 1, the final rival loaded without the
# rival select and raced after its talk, and the ending skipped by START past its 60 frames; the
# card must then hold story count 1, no rival results (the story starts over) and rival level 1
# in its options. TEST ends the run back in the attract loop.
#
# Each shot of both visits must show the texts its frame drew, both drivers' names on each race's
# start layout (scripts/check_shot.py --texts; the screens of pictures alone by their lit pixels).
#
#     story_case.sh TORVANE KESHDAEMON GAMEDBGEN LAYOUTGEN SCENEGEN OLFGEN FONTGEN DEMOGEN CUEGEN
#                   CARDINFO
#
# With STORY_VISITS=1 in the environment the run ends after the first visit (its TEST on the
# title), and only the first visit's checks are made; with STORY_VISITS=final the game plays the
# second visit alone from its start-up (its card is written here, not by the first visit), and
# only its checks are made. With STORY_KEEP set the run's folder (its
# shots, logs and cards) is left in place and named at the end.
set -u
visits=${STORY_VISITS:-2}
case $visits in
  1) first=1 second=0 ;;
  2) first=1 second=1 ;;
  final) first=0 second=1 ;;
  *) echo "story_case: STORY_VISITS is 1, 2 or final" >&2; exit 2 ;;
esac
[ $# -eq 10 ] || {
  echo "usage: $0 TORVANE KESHDAEMON GAMEDBGEN LAYOUTGEN SCENEGEN OLFGEN FONTGEN DEMOGEN CUEGEN" \
    "CARDINFO" >&2
  exit 2
}
torvane=$1 keshdaemon=$2 gamedbgen=$3 layoutgen=$4 scenegen=$5 olfgen=$6 fontgen=$7
demogen=$8 cuegen=$9 cardinfo=${10}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
work=$(mktemp -d)
kesh_pid=""
stop() {
  [ -n "$kesh_pid" ] && { kill "$kesh_pid" 2> /dev/null; wait "$kesh_pid" 2> /dev/null; }
  if [ -n "${STORY_KEEP:-}" ]; then
    echo "story_case: the run's folder is kept: $work"
  else
    rm -rf "$work"
  fi
}
trap stop EXIT
cd "$work" || exit 1

# The small data set of online_road.sh data, a copy of the one it wrote when SMALL_DATA_SET names
# its folder (the build's, written once), then the story's own: the renderer's pictures, the
# demos and the cues.
if [ -n "${SMALL_DATA_SET:-}" ]; then
  cp -R "$SMALL_DATA_SET/data" data > data.log 2>&1
else
  sh "$here/online_road.sh" data "$work" "$gamedbgen" "$layoutgen" "$scenegen" "$olfgen" \
    "$fontgen" > data.log 2>&1
fi \
  && "$scenegen" --renderer . >> gen.log 2>&1 \
  && "$demogen" data >> gen.log 2>&1 \
  && "$cuegen" data >> gen.log 2>&1 \
  || { cat data.log gen.log 2> /dev/null; echo "story_case: the data set was not written" >&2; exit 1; }

# The second visit's card: KIRIMI (slot 0) conquered, its four rivals beaten, the two hidden ones
# among them; on SORAGATA (slot 1) RIVAL_02 beaten, RIVAL_06 and the final rival never raced.
mkdir -p cards
"$cardinfo" --new cards/late.crd --name LATE --rivals 0x2222,0x0002 --conquered 0x1 \
  || { echo "story_case: the late card was not written" >&2; exit 1; }
"$cardinfo" cards/late.crd | sed 's/^/[late card before] /'

# The daemon's control lines come from a FIFO this shell holds open for reading and writing, so
# that neither side waits for the other; the key is this run's own.
mkfifo card.fifo || exit 1
exec 4<> card.fifo
key=$((0x4D000000 | (($$ & 0xFFFF) << 8)))
"$keshdaemon" --folder cards --key "$key" <&4 > keshdaemon.out 2>&1 &
kesh_pid=$!
for i in $(seq 100); do
  grep -q '^ready' keshdaemon.out 2> /dev/null && break
  sleep 0.1
done
grep -q '^ready' keshdaemon.out || { cat keshdaemon.out; echo "story_case: keshdaemon did not start" >&2; exit 1; }

# One script of both visits: the first one's closing TEST gives way to the second visit. The
# second alone starts once the attract loop shows its title, as the first does.
if [ "$first" = 0 ]; then
  echo "wait GameTitle 120" > story.play
elif [ "$second" = 0 ]; then
  sed -e "s#build/release/play/story/#$work/play/#" "$top/scripts/play/story.play" > story.play
else
  sed -e "s#build/release/play/story/#$work/play/#" -e '/^hold TEST$/d' \
    "$top/scripts/play/story.play" > story.play
fi
[ "$second" = 1 ] && sed "s#^shot play/final/#shot $work/play/final/#" "$here/story_final.play" >> story.play
cat > torvane.ini <<INI
[ Graphics ]
Width = 800
Height = 600

[ DebugSetting ]
SYNCMODE = 0
FRAME_STEP_MS = 16

[ Device ]
CARD_USE_FILE = 0
CARD_UNIT_KEY = $key
CARD_CONTROL_FIFO = $work/card.fifo
PLAY_SCRIPT = $work/story.play
INI

status=0
bash "$top/scripts/xserver.sh" "$torvane" -i "$work/torvane.ini" > out.txt 2>&1 4>&- || status=$?
cat out.txt
tail -n 20 keshdaemon.out | sed 's/^/[keshdaemon] /'

failed=0
[ "$status" -eq 0 ] || { echo "story_case: torvane ended with $status" >&2; failed=1; }
line=0
[ "$first" = 1 ] && for step in "[seqRivalSelect] RIVAL_00 chosen by the button" \
            "[seqRivalTalk] RIVAL_00: scene \"1st_before\"" \
            "[seqStoryRace] won against RIVAL_00, result 2" \
            "[seqStoryResult] won," \
            "[seqRivalTalk] RIVAL_00: scene \"1st_afterWIN\""; do
  # Each after the one before it.
  at=$(grep -n -F "$step" out.txt | awk -F: -v after="$line" '$1 > after { print $1; exit }')
  if [ -z "$at" ]; then
    echo "story_case: the log lacks \"$step\" after line $line" >&2
    failed=1
  else
    line=$at
  fi
done
[ "$second" = 1 ] && for step in "[seqRivalSelect] the rival select opens" \
            "[seqRivalSelect] RIVAL_06 chosen by the button" \
            "[seqRivalTalk] RIVAL_06: scene \"1st_before\"" \
            "[seqStoryRace] won against RIVAL_06, result 2" \
            "[seqRivalTalk] RIVAL_06: scene \"1st_afterWIN\"" \
            "[seqAreaConquered] area 1: \"K070_cleared_l\" on trunk 1" \
            "[seqAreaConquered] exit 1" \
            "[seqStoryMode] every course conquered: the final rival BORUN_LAST" \
            "[seqRivalTalk] BORUN_LAST: scene \"1st_before\"" \
            "against BORUN_LAST, result" \
            "[seqStoryEnding] skipped by START at frame"; do
  at=$(grep -n -F "$step" out.txt | awk -F: -v after="$line" '$1 > after { print $1; exit }')
  if [ -z "$at" ]; then
    echo "story_case: the log lacks \"$step\" after line $line" >&2
    failed=1
  else
    [ "$step" = "[seqAreaConquered] exit 1" ] && conquest=$at
    [ "$step" = "against BORUN_LAST, result" ] && final_race=$at
    line=$at
  fi
done
# The final rival came without the rival select: none opened between the conquest and its race.
if [ -n "${conquest:-}" ] && [ -n "${final_race:-}" ] \
  && sed -n "${conquest},${final_race}p" out.txt | grep -q -F "[seqRivalSelect] the rival select opens"; then
  echo "story_case: the rival select opened before the final rival's race" >&2
  failed=1
fi
frame=$(sed -n 's/.*\[seqStoryEnding\] skipped by START at frame \([0-9]*\).*/\1/p' out.txt | head -n 1)
if [ -n "$frame" ] && [ "$frame" -le 60 ]; then
  echo "story_case: the ending took START at frame $frame, within its first 60" >&2
  failed=1
fi
shots=""
[ "$first" = 1 ] && shots="09_rival_select 10_talk_before 11_race 13_result 16_card_out 17_attract"
[ "$second" = 1 ] && shots="$shots final/05_rival_select final/08_race final/10_area_conquered
  final/12_final_race final/14_ending final/16_attract"
for shot in $shots; do
  [ -f "play/$shot.png" ] || { echo "story_case: no shot $shot" >&2; failed=1; }
done

# What each shot shows (scripts/check_shot.py): the texts its frame drew, each inside the window
# with its ink where the frame drew it and none on another; on the race's start layout both
# drivers' names, the player's as the card holds it (the letter typed at the name entry) and the
# rival's as the rival table gives it. The talks and the goal draw no text of the outline font
# (the talk's words are its balloon's and strip's pictures; at the goal the finish's layout shows
# its marker alone): their shots must show that many bright pixels instead, a balloon's or a
# marker's.
player=$(python3 -c 'import glob, sys
cards = glob.glob(sys.argv[1] + "/cards/unit*.crd")
name = open(cards[0], "rb").read()[20 + 160:20 + 173].split(b"\0")[0] if len(cards) == 1 else b""
print(name.decode("shift_jis", "replace"))' "$work")
# A rival's name in the rival table, in UTF-8 as the shots' texts are written.
rival_name() {
  sed -n "/^\[ $1 \]/,/^\[/s/^Name = //p" data/GAME/RIVAL_DATA.ini | tr -d '\r' \
    | iconv -f SHIFT_JIS -t UTF-8
}
rival=$(rival_name RIVAL_00)
texts() {
  shot=$1
  shift
  python3 "$top/scripts/check_shot.py" --texts "play/$shot.png" "$@" || failed=1
}
picture() {
  python3 "$top/scripts/check_shot.py" "play/$1.png" "$2" 128 || failed=1
}
if [ "$first" = 1 ]; then
  [ -n "$player" ] && [ -n "$rival" ] \
    || { echo "story_case: no player's name on the card or no rival's in the table" >&2; failed=1; }
  for shot in 01_title 02_card_entry 03_new_card 07_car_select 08_mode_select 09_rival_select \
              13_result 16_card_out 17_attract; do
    texts "$shot" 1
  done
  # The avatar choice: its heading (the avatars are pictures). The name keyboard draws no text of
  # its layout yet ("S120_card_input_m" trunk 0 holds no text module for the keyboard's letters):
  # whatever texts it draws are checked; none is expected.
  texts 04_avatar 1
  texts 05_name 0
  # The home step: its list, the cabinet's own area (the cursor's first row) and the list's scroll
  # marks.
  texts 06_home_area 10 Tokyo "more above" "more below"
  texts 11_race 2 "$player" "$rival"
  picture 10_talk_before 5000
  picture 12_goal 100
  picture 14_talk_after 5000
fi
# The second visit: the late card's name; each race's start layout with its rival's name; the
# area's conquest its heading and line. The ending draws its replay's cells alone.
if [ "$second" = 1 ]; then
  for shot in 01_card_entry 02_card_data 03_garage 04_mode_select 05_rival_select 06_rival \
              09_result 13_final_result 15_card_out 16_attract; do
    texts "final/$shot" 1
  done
  texts final/08_race 2 LATE "$(rival_name RIVAL_06)"
  texts final/12_final_race 2 LATE "$(rival_name BORUN_LAST)"
  texts final/10_area_conquered 2
  picture final/14_ending 2000
fi
[ "$second" = 1 ] && "$cardinfo" cards/late.crd | sed 's/^/[late card after] /'

# The card: the one the unit drew out of its stock, as the daemon wrote it.
python3 - "$work" "$first" "$second" << 'PY' || failed=1
import glob, re, struct, sys
work = sys.argv[1]
first = sys.argv[2] == '1'
second = sys.argv[3] == '1'

def ini_value(path, section, key):
    text = open(path, 'rb').read().decode('latin-1')
    part = re.search(r'\[ %s \](.*?)(?:\n\[|\Z)' % re.escape(section), text, re.S)
    found = part and re.search(r'^%s = (\S+)' % re.escape(key), part.group(1), re.M)
    if not found:
        sys.exit('story_case: no %s in [ %s ] of %s' % (key, section, path))
    return found.group(1)

def check_first_visit():
    setting = work + '/data/GAME/GAME_SETTING.ini'
    rivals = work + '/data/GAME/RIVAL_DATA.ini'
    battle = int(ini_value(setting, 'PointAssignment', 'StoryBattlePoint'))
    cap = float(ini_value(setting, 'PointAssignment', 'StoryAdvantageBonusMax'))
    win_bonus = int(ini_value(rivals, 'RIVAL_00', 'WinBonus'))
    rate = float(ini_value(rivals, 'RIVAL_00', 'AdvBonusRate'))

    log = open(work + '/out.txt', errors='replace').read()
    m = re.search(r'\[seqStoryResult\] won, advantage (-?[0-9.]+) m, result before 0: battle (\d+), '
                  r'win bonus (\d+), advantage bonus (\d+), race (\d+); total (\d+) to (\d+)', log)
    if not m:
        sys.exit('story_case: no first win in the result log')
    advantage = float(m.group(1))
    shown = [int(g) for g in m.groups()[1:]]
    bonus = max(0, min(int(advantage * rate), int(cap)))
    expected = [battle, win_bonus, bonus, battle + win_bonus + bonus]
    if shown[:4] != expected:
        sys.exit('story_case: the result paid %s, the data set says %s' % (shown[:4], expected))
    if shown[5] != shown[4] + expected[3]:
        sys.exit('story_case: the total went from %d to %d' % (shown[4], shown[5]))

    cards = glob.glob(work + '/cards/unit*.crd')
    if len(cards) != 1:
        sys.exit('story_case: %d cards in the folder' % len(cards))
    data = open(cards[0], 'rb').read()
    if len(data) != 1828:
        sys.exit('story_case: the card file has %d bytes' % len(data))
    image = data[20:]
    points = struct.unpack_from('<i', image, 112)[0]
    story = struct.unpack_from('<H', image, 764)[0]
    words = struct.unpack_from('<12I', image, 766)
    nibbles = [(w >> (4 * p)) & 0xF for w in words for p in range(8)]
    print('story_case: card points %d, story count %d, rival words %s' %
          (points, story, ' '.join('%08x' % w for w in words)))
    if points != shown[5]:
        sys.exit('story_case: the card holds %d points, the result wrote %d' % (points, shown[5]))
    if sorted(n for n in nibbles if n) != [2] or story != 0:
        sys.exit('story_case: the card should hold result 2 for one rival alone, story count 0')

# The late card after the final rival: one round of the story completed, the results cleared
# for the next, the computer rivals' level (the options' second byte, high nibble) at 1.
if first:
    check_first_visit()
if not second:
    sys.exit(0)
data = open(work + '/cards/late.crd', 'rb').read()
if len(data) != 1828:
    sys.exit('story_case: the late card file has %d bytes' % len(data))
image = data[20:]
story = struct.unpack_from('<H', image, 764)[0]
words = struct.unpack_from('<12I', image, 766)
conquered = struct.unpack_from('<H', image, 814)[0]
level = image[81] >> 4
print('story_case: late card story count %d, rival words %s, conquered 0x%04x, rival level %d' %
      (story, ' '.join('%08x' % w for w in words), conquered, level))
if story != 1 or any(words) or conquered != 0 or level != 1:
    sys.exit('story_case: the late card should hold story count 1, no results or conquests and '
             'rival level 1')
PY
[ -f state/platform/testmode ] || { echo "story_case: TEST wrote no test-mode marker" >&2; failed=1; }
exit "$failed"
