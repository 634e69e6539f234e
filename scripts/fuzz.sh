#!/usr/bin/env bash
# Builds the fuzz targets as one libFuzzer program with clang (address, undefined-behaviour and leak
# sanitizers, every library coverage-instrumented), in the test build of scripts/test.sh
# (scripts/test_build.sh: one compile of the tree serves both), and fuzzes each for a while, starting from its
# checked-in corpus and its dictionary. Prints, per target, the executions, the coverage reached
# (edges and features) and the findings; fails on any finding, on a library or target built
# without coverage counters, and on a target whose coverage stays below what a seeing fuzzer
# reaches from its seeds.
#
#     bash scripts/fuzz.sh [-t SECONDS | -b SECONDS] [-j PARALLEL] [TARGET...]
#     bash scripts/fuzz.sh --coverage [TARGET...]
#
# -t: seconds per target (default 180, or FUZZ_SECONDS; with every target and -j 1 that is more
# than two hours); -b: a budget of wall time for the whole fuzzing instead, shared out over the
# targets, PARALLEL at a time, so that more targets do not make the run longer (CI uses it) while
# each share is at least FUZZ_FLOOR_SECONDS (default 5): past that every target gets the floor; -j: targets run at once (default 1);
# TARGET: names as in fuzz/CMakeLists.txt (PrimitiveString, serializer ...), all by default.
# FUZZ_BUILD_JOBS limits the build's jobs (default: every core); FUZZ_BUILD_DIR moves the build
# (default: TEST_BUILD_DIR or build/test, the test build). Findings go to
# build/fuzz/findings/<target>/; inputs found on the way go to build/fuzz/work/<target>/ (kept
# between runs, never to fuzz/corpus/); FUZZ_WORK_DIR moves both. A target's own libFuzzer
# options (one a line, such as -max_len for a file larger than its seeds) are read from
# fuzz/options/<target>.options.
#
# --coverage: builds the replay program with clang's source coverage instead (no sanitizers, in
# build/fuzz-coverage or FUZZ_COVERAGE_DIR), replays each target's corpus and the inputs it kept
# in build/fuzz/work/<target>/ (FUZZ_WORK_DIR), and prints per target the line coverage of the files it reads
# with, as fuzz/reach.txt lists them (scripts/fuzz_reach.py): whether a target reaches what it is
# named after.
set -euo pipefail
cd "$(dirname "$0")/.."

# The line coverage of each target's reader files, from replays of its corpus and kept inputs.
coverage_report() {
  bash scripts/deps.sh
  local build=${FUZZ_COVERAGE_DIR:-build/fuzz-coverage} work=${FUZZ_WORK_DIR:-build/fuzz}/work
  case $work in /*) ;; *) work="$(pwd)/$work" ;; esac
  local flags="-fprofile-instr-generate -fcoverage-mapping"
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG="-O0" -DCMAKE_C_FLAGS_DEBUG="-O0" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
      -DRC_SANITIZE=OFF -DRC_LIBFUZZER=OFF -DRC_BENCH=OFF -DRC_UNITY=ON >/dev/null
  cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-$(nproc)}" --target fuzz_driver
  local binary="$build/fuzz/fuzz_driver" profiles="$build/profiles"
  case $profiles in /*) ;; *) profiles="$(pwd)/$profiles" ;; esac
  local targets=("$@")
  [ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(sort "$build/fuzz/targets.txt")
  mkdir -p "$profiles"
  local failed=0 t
  printf '%-20s %7s %13s  %s\n' target lines covered "reader files"
  for t in "${targets[@]}"; do
    grep -qx "$t" "$build/fuzz/targets.txt" || { echo "fuzz: unknown target $t" >&2; return 2; }
    # Absolute paths: a target may make a folder of its own its working folder on its first
    # input (the screens' layouts are found relative to it), and the replay opens every later
    # input after that.
    local inputs=("$(pwd)/fuzz/corpus/$t")
    [ -d "$work/$t" ] && [ -n "$(ls -A "$work/$t")" ] && inputs+=("$work/$t")
    rm -f "$profiles/$t".*
    if ! LLVM_PROFILE_FILE="$profiles/$t.%p.profraw" "$binary" "$t" "${inputs[@]}" \
        >"$profiles/$t.log" 2>&1; then
      echo "fuzz: $t: the replay failed (log: $profiles/$t.log)"
      failed=$((failed + 1))
      continue
    fi
    llvm-profdata merge -sparse "$profiles/$t".*.profraw -o "$profiles/$t.profdata"
    local files
    files=$(awk -v t="$t" '$1 == t { for (i = 2; i <= NF; ++i) print $i }' fuzz/reach.txt)
    if [ -z "$files" ]; then
      printf '%-20s %7s %13s  %s\n' "$t" - - "(none listed in fuzz/reach.txt)"
      continue
    fi
    # Lines covered of lines with code in the listed files (or functions of a file).
    # shellcheck disable=SC2086
    python3 scripts/fuzz_reach.py "$binary" "$profiles/$t.profdata" "$t" $files
  done
  [ $failed -eq 0 ]
}

if [ "${1:-}" = "--coverage" ]; then
  shift
  coverage_report "$@"
  exit
fi

seconds=${FUZZ_SECONDS:-180}
budget=""
floor=${FUZZ_FLOOR_SECONDS:-5}
parallel=1
usage="usage: $0 [-t SECONDS | -b SECONDS] [-j PARALLEL] [TARGET...]"
while getopts "t:b:j:" option; do
  case $option in
    t) seconds=$OPTARG ;;
    b) budget=$OPTARG ;;
    j) parallel=$OPTARG ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
for n in "$seconds" "${budget:-1}" "$floor" "$parallel"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "$usage (whole numbers above 0)" >&2; exit 2; }
done

# Below this many covered edges a target sees little beyond its own harness: a blind serializer
# target stalls at about a dozen, the smallest seeing target starts above a hundred.
min_edges=${FUZZ_MIN_EDGES:-60}
# A target whose whole parser is smaller than that has its own floor: the force-feedback line's
# frame reader is about 40 edges, every one of which its harness reaches; the live-cast race
# description's check about 30.
declare -A min_edges_of=([serial_frame]=30 [live_info]=20)

bash scripts/deps.sh
build=${FUZZ_BUILD_DIR:-${TEST_BUILD_DIR:-build/test}}
out=${FUZZ_WORK_DIR:-build/fuzz}
case $out in /*) ;; *) out="$(pwd)/$out" ;; esac
bash scripts/test_build.sh "$build" >/dev/null

# Every target is linked into one program, fuzz_libfuzzer; FUZZ_TARGET picks the one a run fuzzes.
mapfile -t all < <(sort "$build/fuzz/targets.txt")
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=("${all[@]}")
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no fuzz targets configured" >&2; exit 1; }
for t in "${targets[@]}"; do
  # Against the file, not a pipe from printf: grep -q leaves at its first match, and the printf
  # still writing then dies of SIGPIPE, which pipefail reports as no match.
  grep -qx -- "$t" "$build/fuzz/targets.txt" || { echo "fuzz: unknown target $t" >&2; exit 2; }
done

# A budget: the targets run in ceil(count / parallel) rounds, each round as long as one target's
# share, so the rounds end within the budget unless the floor is above the share. A target runs
# about two seconds past its -max_total_time (start-up, the replay of its seeds, the last leak
# check: 1.6 to 2.5 s measured on a loaded machine), which the share leaves.
if [ -n "$budget" ]; then
  rounds=$(( (${#targets[@]} + parallel - 1) / parallel ))
  seconds=$(( budget / rounds - 2 ))
  [ "$seconds" -ge "$floor" ] || seconds=$floor
fi

# Only the fuzz program and the libraries it links (nothing, after scripts/test.sh built it all).
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-$(nproc)}" --target fuzz_libfuzzer

# Every object of ours with code must carry coverage counters (section __sancov_cntrs); one
# without would be code the fuzzer cannot see.
blind=0
while IFS= read -r archive; do
  missing=$(readelf -S -W "$archive" | awk '
    /^File:/ { if (name != "" && code && !counters) print name; name = $2; code = 0; counters = 0; next }
    /\]/ {
      line = $0; sub(/^[^\]]*\] */, "", line); split(line, f, /[ \t]+/)
      # The module constructors that the sanitizers add are no code of ours.
      if (f[1] ~ /^\.text/ && f[1] !~ /module_(c|d)tor/ && f[5] !~ /^0+$/) code = 1
      if (f[1] == "__sancov_cntrs") counters = 1
    }
    END { if (name != "" && code && !counters) print name }')
  if [ -n "$missing" ]; then
    echo "fuzz: built without coverage instrumentation:" >&2
    echo "$missing" | sed 's/^/  /' >&2
    blind=1
  fi
done < <(find "$build" -name '*.a' -not -path '*/_deps/*' | sort)
[ $blind -eq 0 ] || exit 1

# intercept_tls_get_addr=0 as in scripts/test.sh (the sanitizer runtime's fault at exit); the
# caller's options come after it and win.
export ASAN_OPTIONS=intercept_tls_get_addr=0:${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
command -v llvm-symbolizer >/dev/null && export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer)}

logs="$out/logs"
mkdir -p "$logs"

# Runs one target; its verdict goes to $logs/<target>.result as "executions edges features status".
fuzz_one() {
  local t=$1
  local binary="$build/fuzz/fuzz_libfuzzer"
  # Absolute paths: a target may make a folder of its own its working folder (the screens'
  # layouts are found relative to it), and libFuzzer reads and writes its folders after that.
  local here
  here=$(pwd)
  local work="$out/work/$t" findings="$out/findings/$t" log="$logs/$t.log"
  rm -rf "$findings"
  mkdir -p "$work" "$findings"
  # The program's log is silenced (the driver sends it to /dev/null); what parts of it print
  # straight to standard output or error goes too (-close_fd_mask=3): libFuzzer keeps its own
  # copy of standard error for its status and the sanitizers' reports.
  local options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
                 -close_fd_mask=3 -artifact_prefix="$findings/")
  [ -f "fuzz/dict/$t.dict" ] && options+=(-dict="$here/fuzz/dict/$t.dict")
  if [ -f "fuzz/options/$t.options" ]; then
    local own
    mapfile -t own < <(grep -v -e '^#' -e '^[[:space:]]*$' "fuzz/options/$t.options")
    options+=("${own[@]}")
  fi
  local code=0
  FUZZ_TARGET=$t "$binary" "${options[@]}" "$work" "$here/fuzz/corpus/$t" >"$log" 2>&1 || code=$?
  local execs edges features
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  # The last status line libFuzzer printed: "#N <event> cov: E ft: F ...".
  edges=$( (grep -o 'cov: [0-9]*' "$log" || true) | tail -1 | cut -d' ' -f2)
  features=$( (grep -o 'ft: [0-9]*' "$log" || true) | tail -1 | cut -d' ' -f2)
  local status=clean
  if [ "$code" -ne 0 ] || [ -n "$(ls -A "$findings")" ]; then
    status=finding
  elif [ "${edges:-0}" -lt "${min_edges_of[$t]:-$min_edges}" ]; then
    status=blind
  fi
  echo "${execs:-0} ${edges:-0} ${features:-0} $status" >"$logs/$t.result"
}

if [ -n "$budget" ]; then
  echo "fuzz: ${#targets[@]} targets, ${seconds} s each (budget ${budget} s), ${parallel} at once"
else
  echo "fuzz: ${#targets[@]} targets, ${seconds} s each, ${parallel} at once"
fi
running=0
for t in "${targets[@]}"; do
  rm -f "$logs/$t.result"
  fuzz_one "$t" &
  running=$((running + 1))
  if [ $running -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for t in "${targets[@]}"; do
  if [ ! -f "$logs/$t.result" ]; then
    echo "fuzz: $t did not report (log: $logs/$t.log)"
    failed=$((failed + 1))
    continue
  fi
  read -r execs edges features status <"$logs/$t.result"
  printf 'fuzz %-18s %10s executions  %6s edges  %7s features  %s\n' "$t" "$execs" "$edges" "$features" "$status"
  case $status in
    clean) ;;
    blind)
      echo "  fewer than ${min_edges_of[$t]:-$min_edges} edges: are the libraries built with coverage counters?"
      failed=$((failed + 1)) ;;
    *)
      for f in "$out/findings/$t"/*; do
        [ -e "$f" ] && echo "  $f"
      done
      # The sanitizer's or libFuzzer's own report, from its first line.
      grep -m1 -n -E '^==[0-9]+==ERROR|^SUMMARY|runtime error|ALARM|out-of-memory|deadly signal' "$logs/$t.log" \
        | sed 's/^/  /' || true
      echo "  log: $logs/$t.log"
      failed=$((failed + 1)) ;;
  esac
done
echo "fuzz: $(( ${#targets[@]} - failed )) of ${#targets[@]} targets clean"
[ $failed -eq 0 ]
