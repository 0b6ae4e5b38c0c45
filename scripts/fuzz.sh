#!/usr/bin/env bash
# `make fuzz`: builds the fuzz targets of fuzz/ into build-fuzz/, replays each target's
# regression inputs, then fuzzes it on its seed corpus and a scratch corpus kept in build-fuzz/
# (so each run goes on from the last) for its own budget, or FUZZ_SECONDS each when that is set
# (`make test` sets 10). Ends with a table of the figures; fails when a target does. A fault's
# input is written to build-fuzz/findings/<target>/; the message says how to keep it.
#
#   scripts/fuzz.sh [--report FILE] [TARGET...]
#
# --report FILE writes one line per target, "PASS name" or "FAIL name", for the test run.
# FUZZ_SEEDS_DIR names the folder of the seed corpora (fuzz/corpus unless set).
# BUILD_LOCK names a lock file the compiles wait for (machines whose builds take turns).
set -uo pipefail
source "$(dirname "$0")/lib.sh"
root=$(repo_root)
cd "$root"

build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seeds_dir=${FUZZ_SEEDS_DIR:-fuzz/corpus}
report=""
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --report) report=$2; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/targets/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

# The largest input worth trying per reader: the update feed's answers may be 1 MiB and a look
# answer 2 MiB (400 KB reaches any nesting depth); window.json and the key texts are small.
declare -A max_len=(
  [update_manifest]=400000 [command_args]=400000 [stored_json]=400000 [portrait_answer]=400000
  [window_bounds]=65536 [launch_message]=65536 [minisign_text]=4096 [signed_version]=4096 [portrait_id]=1024 [semantic_version]=1024 [rfc3339_date_time]=256 [url]=4096
)

# Seconds per target for `make fuzz`. The readers of JSON from outside take whole documents, and
# a fault a few members deep in one of them was missed in a minute but found in a few, so they
# get five; the small texts are covered within the minute.
declare -A budget=(
  [update_manifest]=300 [command_args]=300 [stored_json]=300 [portrait_answer]=300
)
default_budget=60

locked() {
  if [ -n "${BUILD_LOCK:-}" ]; then flock "$BUILD_LOCK" "$@"; else "$@"; fi
}

write_report() {
  [ -n "$report" ] || return 0
  mkdir -p "$(dirname "$report")"
  : >"$report"
  for target in "${targets[@]}"; do echo "${results[$target]:-FAIL} $target" >>"$report"; done
}

declare -A results=()
mkdir -p "$build_dir"
if [ ! -f "$build_dir/build.ninja" ]; then
  locked cmake -S fuzz -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=g++ >"$build_dir/configure.log" 2>&1 ||
    { cat "$build_dir/configure.log"; echo "fuzz: configuring the fuzz build failed"; write_report; exit 1; }
fi
if ! locked ninja -C "$build_dir" -j "${NINJA_JOBS:-2}" "${targets[@]}"; then
  echo "fuzz: building the fuzz targets failed"
  write_report
  exit 1
fi

# GCC's undefined-behaviour runtime ends the process by a path of its own, which skips libFuzzer's
# hook that keeps the input: made to abort, the input is kept by libFuzzer's SIGABRT handler. Set
# after any options of the caller's, as the later of two settings wins.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1:abort_on_error=1"

stat_of() { sed -n -E "s/^stat::$1: *([0-9]+).*/\1/p" "$2" 2>/dev/null | tail -n1; }

summary=()
failed=0
for target in "${targets[@]}"; do
  binary=$build_dir/$target
  log_dir=$build_dir/logs
  findings=$build_dir/findings/$target
  scratch=$build_dir/corpus/$target
  log=$log_dir/$target.log
  mkdir -p "$log_dir" "$findings" "$scratch" "$seeds_dir/$target"
  rm -f "$log"
  options=(-max_len="${max_len[$target]:-65536}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$findings/")
  [ -f "fuzz/dict/$target.dict" ] && options+=(-dict="fuzz/dict/$target.dict")

  result=PASS
  regressions=()
  if [ -d "fuzz/regressions/$target" ]; then
    mapfile -t regressions < <(find "fuzz/regressions/$target" -type f ! -name '.*' | sort)
  fi
  if [ ${#regressions[@]} -gt 0 ] &&
     ! "$binary" "${options[@]}" "${regressions[@]}" >"$log_dir/$target.regressions.log" 2>&1; then
    echo "fuzz: $target fails on a regression input:"
    grep -E '^(==[0-9]+==ERROR|.*runtime error|broken promise|Running: )' "$log_dir/$target.regressions.log" | tail -n 4
    result=FAIL
  fi

  seconds=${FUZZ_SECONDS:-${budget[$target]:-$default_budget}}
  started=$(date +%s)
  if [ "$result" = PASS ] &&
     ! "$binary" "${options[@]}" -max_total_time="$seconds" "$scratch" "$seeds_dir/$target" >"$log" 2>&1; then
    echo "fuzz: $target found a fault:"
    grep -E '^(==[0-9]+==ERROR|.*runtime error|broken promise|SUMMARY)' "$log" | tail -n 4
    finding=$(sed -n -E 's/.*Test unit written to (.*)$/\1/p' "$log" | tail -n1)
    if [ -n "$finding" ]; then
      echo "  the input: $finding (the whole log: $log)"
      echo "  reproduce: $binary $finding"
      echo "  keep it as a regression input: cp $finding fuzz/regressions/$target/"
    else
      echo "  no input was kept (the whole log: $log)"
    fi
    result=FAIL
  fi
  elapsed=$(($(date +%s) - started))
  results[$target]=$result
  [ "$result" = PASS ] || failed=$((failed + 1))

  execs=$(stat_of number_of_executed_units "$log")
  coverage=$(grep -E '^#[0-9]+' "$log" 2>/dev/null | tail -n1 | sed -n -E 's/.* cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+).*/\1 \2 \3/p')
  read -r cov ft corpus <<<"${coverage:-- - -}"
  summary+=("$(printf '%-18s %-4s %6ss %10s %7s %7s %7s %5s' "$target" "$result" "$elapsed" "${execs:--}" "$cov" "$ft" "$corpus" "${#regressions[@]}")")
done

echo
printf '%-18s %-4s %7s %10s %7s %7s %7s %5s\n' target run time execs cov ft corpus regr
printf '%s\n' "${summary[@]}"
write_report
[ "$failed" -eq 0 ]
