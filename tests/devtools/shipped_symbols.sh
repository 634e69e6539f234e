#!/usr/bin/env bash
# The game program holds no class of the developer tools. Every class and struct declared under
# devtools/ (the GUI controls aside, which the game uses) is looked up in both programs' symbols:
# none may be in torvane, and torvane-dev must hold the menu's, so that a broken lookup fails.
#
#     shipped_symbols.sh SOURCE_ROOT TORVANE TORVANE_DEV
set -euo pipefail
root=$1
game=$2
dev=$3
# Definitions only: a forward declaration names a class of a lower layer. A class of a named
# namespace is looked up by its qualified name: its bare name (a Slot, a Clock) may well name a
# member class of the game's own.
names=$(find "$root/devtools" -name '*.h' -not -path '*/gui/*' -exec awk '
  { code = $0; sub(/\/\/.*/, "", code) }
  code ~ /^(class|struct) [A-Za-z_][A-Za-z0-9_]*/ && code !~ /;[[:space:]]*$/ {
    split(code, word, /[^A-Za-z0-9_]+/)
    print (open > 0 && depth == at[open]) ? space[open] "::" word[2] : word[2]
  }
  code ~ /^namespace [A-Za-z_][A-Za-z0-9_]* *[{]/ {
    split(code, word, /[^A-Za-z0-9_]+/)
    space[++open] = word[2]; at[open] = depth + 1
  }
  {
    depth += gsub(/[{]/, "{", code) - gsub(/[}]/, "}", code)
    while (open > 0 && depth < at[open]) --open
  }' {} + | sort -u)
[ -n "$names" ] || { echo "FAIL: no class names found under devtools/"; exit 1; }
gameSyms=$(mktemp)
devSyms=$(mktemp)
trap 'rm -f "$gameSyms" "$devSyms"' EXIT
nm -C "$game" > "$gameSyms"
nm -C "$dev" > "$devSyms"
word() { echo "(^|[^A-Za-z0-9_])$1([^A-Za-z0-9_]|\$)"; }
failed=0
for name in $names; do
  if grep -qE "$(word "$name")" "$gameSyms"; then
    echo "FAIL: torvane holds $name:"
    grep -E "$(word "$name")" "$gameSyms" | head -3
    failed=1
  fi
done
for name in seqTest ModeSelecter DevToolRegistry; do
  grep -qE "$(word "$name")" "$devSyms" || { echo "FAIL: torvane-dev lacks $name"; failed=1; }
done
[ $failed -eq 0 ] && echo "torvane holds none of $(echo $names | wc -w) developer classes"
exit $failed
