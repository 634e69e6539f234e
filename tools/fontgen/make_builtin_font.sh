#!/usr/bin/env bash
# Makes the built-in debug font of the text library (text/builtin/) from the public-domain
# misc-fixed 8x13 font of Debian's xfonts-base: the printable ASCII glyphs, on one 128 x 128 page,
# written by our own font-database writer. Run from the repository top after a build that has the
# fontgen program (build dir as the first argument, default build/dev).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/dev}
font=/usr/share/fonts/X11/misc/8x13.pcf.gz
[ -f "$font" ] || { echo "install xfonts-base first ($font is missing)" >&2; exit 1; }
ninja -C "$build" fontgen_tool
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
python3 tools/fontgen/pcf2glyphs.py "$font" 20 7E > "$listing"
"$build"/tools/fontgen/fontgen "$listing" text/builtin/fix_ascii.sfz \
    text/builtin/BuiltinFontImage.cpp sarith kBuiltinFontImage
rm -f text/builtin/fix_ascii.sfz
