#!/bin/sh
# Runs a program on the engine once per case, every case at once, and then checks each: its exit
# status, a text its output must hold and one it must not. A run ends with main's 5-second pause,
# so the runs are started together and their pauses overlap. Each case's output is shown under
# its name, and the cases that failed are named on the last line.
#
#     program_cases.sh PROGRAM [--file NAME TEXT] [--no-display] CASE [--no-display] CASE ...
#
# A CASE is NAME|STATUS|TEXT|ARG,ARG,...: TEXT is "-" for none; a first ARG "!TEXT" is a text the
# output must not hold; "@DIR@" in an ARG is the case's own folder, where the program runs and
# where --file has written NAME from the printf format TEXT. --no-display runs the next case
# without DISPLAY. A case still running after the limit below is stopped and fails.
set -u
program=$1
shift
limit=100
file=""
content=""
if [ "${1:-}" = --file ]; then
  file=$2
  content=$3
  shift 3
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run_case FOLDER DISPLAY? ARG...: the program's output and status into the folder.
run_case() {
  folder=$1
  display=$2
  shift 2
  n=$#
  for a in "$@"; do set -- "$@" "$(printf '%s' "$a" | sed "s#@DIR@#$folder#g")"; done
  shift "$n"
  if [ "$display" = yes ]; then
    (cd "$folder" && timeout "$limit" "$program" "$@") > "$folder/out.txt" 2>&1
  else
    (cd "$folder" && timeout "$limit" env -u DISPLAY "$program" "$@") > "$folder/out.txt" 2>&1
  fi
  echo $? > "$folder/status"
}

names=""
display=yes
for c in "$@"; do
  if [ "$c" = --no-display ]; then
    display=no
    continue
  fi
  name=${c%%|*}
  folder="$work/$name"
  mkdir "$folder" || exit 1
  names="$names $name"
  rest=${c#*|}
  printf '%s\n' "${rest%%|*}" > "$folder/want"
  rest=${rest#*|}
  printf '%s\n' "${rest%%|*}" > "$folder/text"
  args=""
  case "$rest" in *'|'*) args=${rest#*|};; esac
  absent=""
  case "$args" in
    '!'*)
      absent=${args%%,*}
      args=${args#"$absent"}
      args=${args#,}
      absent=${absent#!}
      ;;
  esac
  printf '%s\n' "$absent" > "$folder/absent"
  # The content is a printf format.
  [ -n "$file" ] && printf "$content" > "$folder/$file"
  set -f
  IFS=,
  # Unquoted: the arguments are the words between the commas.
  run_case "$folder" "$display" $args &
  unset IFS
  set +f
  display=yes
done
[ -n "$names" ] || { echo "program_cases.sh: no case given"; exit 2; }
wait

failed=""
for name in $names; do
  folder="$work/$name"
  want=$(cat "$folder/want")
  text=$(cat "$folder/text")
  absent=$(cat "$folder/absent")
  status=$(cat "$folder/status" 2>/dev/null)
  echo "=== $name"
  cat "$folder/out.txt"
  echo "exit status $status (expected $want)"
  verdict=""
  case "$status" in
    ''|*[!0-9]*) verdict="no exit status" ;;
    124) verdict="still running after $limit s" ;;
  esac
  [ -z "$verdict" ] && [ "$status" -ne "$want" ] && verdict="exit status $status, expected $want"
  if [ -z "$verdict" ] && [ "$text" != "-" ] && ! grep -qF -- "$text" "$folder/out.txt"; then
    verdict="missing: $text"
  fi
  if [ -z "$verdict" ] && [ -n "$absent" ] && grep -qF -- "$absent" "$folder/out.txt"; then
    verdict="unexpected: $absent"
  fi
  if [ -n "$verdict" ]; then
    echo "FAIL $name: $verdict"
    failed="$failed $name"
  fi
done
if [ -n "$failed" ]; then
  echo "failed cases:$failed"
  exit 1
fi
echo "all cases passed:$names"
