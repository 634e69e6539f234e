#!/usr/bin/env bash
# Writes the full generated data set into the current folder, with the generator programs of a
# build (TOOLS/<name>/<name>): the data command of scripts/run.sh, and the developer's walk
# (tests/devtools/walk_dev_menu.sh) in its own folder.
#
#     write_data.sh TOOLS
#
# ./data/ gets the game databases' records, below data/COURSE/ the files of the courses they
# name (every course's scenery in every time of day and weather, with the visibility tables
# the race would otherwise compute at its load, and the course viewer's default test course), the renderer's fixed scene files (data/RENDERER/, data/CAR/ and data/CHARACTER/),
# below data/SOUND/ the cars' cue sheets and the named cues' archive, the attract movie and mix
# in data/ADVERTISE/, below data/VELOTRA/ the 2D layouts with the loading pictures, below
# data/FONT/ the outline fonts and data/TEST/size22_font.sfz (with its vertical form, the talks'
# balloon font, size22_font_v.sfz), below data/Shader/ the compiled
# programs of the game's shader groups and of its own sources.
set -euo pipefail
tools=${1:?usage: $0 TOOLS}
top=$(cd "$(dirname "$0")/.." && pwd)

# The databases and the course files first: scenegen --cars reads the car tables. The other
# generators read nothing and write folders of their own, so they run side by side.
"$tools/gamedbgen/gamedbgen" data
"$tools/coursegen/coursegen" --objects data
scenes() {
  "$tools/scenegen/scenegen" --renderer .
  # The game's cars (a folder per maker, the others linked to it; the car tools' fixture cars
  # each their own), and the team sticker the car viewer reads.
  "$tools/scenegen/scenegen" --cars .
  # The layout manager's and the shared screens' own layouts, then the loading screen's
  # pictures beside them; the developer's model test models.
  "$tools/layoutgen/layoutgen" --game data
  "$tools/scenegen/scenegen" --loading data
  "$tools/scenegen/scenegen" --primitives data
}
# The layout runtime's bitmap font (misc-fixed 12x24), and its glyphs for vertical writing, the
# talks' balloon font.
bitmap_font() {
  mkdir -p data/TEST
  python3 "$top/tools/fontgen/pcf2glyphs.py" /usr/share/fonts/X11/misc/12x24.pcf.gz 20 7E \
    > "$listing"
  "$tools/fontgen/fontgen" "$listing" data/TEST/size22_font.sfz
  "$tools/fontgen/fontgen" --vertical "$listing" data/TEST/size22_font_v.sfz
}
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
pids=()
scenes & pids+=($!)
# The six outline fonts.
"$tools/olfgen/olfgen" --game data & pids+=($!)
bitmap_font & pids+=($!)
"$tools/moviegen/moviegen" data & pids+=($!)
"$tools/demogen/demogen" data & pids+=($!)
"$tools/cuegen/cuegen" data & pids+=($!)
# The shader groups' compiled programs: without them the 3D picture draws nothing.
python3 "$top/tools/shadergen/make_game_programs.py" . & pids+=($!)
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
exit "$status"
