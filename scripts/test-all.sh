#!/usr/bin/env bash
# `make test`: every suite — native unit tests (CTest), page unit tests, end-to-end tests in
# Debian's chromium and on the real overlay under a virtual display — then one closing line.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
root=$(repo_root)
cd "$root"
mkdir -p build/test-reports
passed=0
failed=0

add_counts() { passed=$((passed + $1)); failed=$((failed + $2)); }

# CTest's closing line in $1 counted as passes and failures; a run without one is a failure.
count_ctest() {
  local summary total bad
  summary=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n1)
  if [ -n "$summary" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    bad=$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
    add_counts $((total - bad)) "$bad"
  else
    echo "$2 did not run" && add_counts 0 1
  fi
}

# What each failed test printed (CTest writes it under the failure line), which the filtered
# progress above leaves out.
show_ctest_failures() {
  awk '/\*\*\*(Failed|Exception|Timeout)/ { shown = 0; printing = 1; print; next }
       printing && /^ *(Start +[0-9]+:|[0-9]+\/[0-9]+ Test +#)/ { printing = 0 }
       printing && shown < 80 { print; shown++ }' "$1"
}

# A test that hangs fails after five minutes instead of holding the whole run.
echo "== native unit tests"
ctest_log=build/test-reports/ctest.log
ctest --test-dir build --output-on-failure --timeout 300 -j 2 2>&1 | tee "$ctest_log" | grep -E '(\*\*\*(Failed|Exception|Timeout)|tests passed|Error)' || true
count_ctest "$ctest_log" "native unit tests"
show_ctest_failures "$ctest_log"

# The Windows executable's unit tests, cross-built, run through Wine on a virtual display of their own.
echo "== Windows unit tests under Wine"
windows_log=build/test-reports/ctest-windows.log
(
  source scripts/wine-env.sh "$root/build-windows"
  read -r display xvfb wm < <(scripts/virtual-display.sh)
  trap 'kill "$xvfb" "$wm" 2>/dev/null; wineserver -k 2>/dev/null' EXIT
  # One server for the whole run: left to itself it ends three seconds after its last program, and
  # a test whose program starts in that instant finds it going away and fails before it runs.
  # Wine's own background programs start with the server's first program and keep its output
  # open; started here, they hold nothing of a test's, which CTest would wait on until timeout.
  wineserver -p
  DISPLAY=$display wine wineboot >/dev/null 2>&1 </dev/null
  DISPLAY=$display ctest --test-dir build-windows --output-on-failure --timeout 300 -j 2
) 2>&1 | tee "$windows_log" | grep -E '(\*\*\*(Failed|Exception|Timeout)|tests passed|Error)' || true
count_ctest "$windows_log" "Windows unit tests"
show_ctest_failures "$windows_log"

# Regression inputs, then a short run of each fuzz target: one pass or one fail per target.
echo "== fuzz targets, ${FUZZ_TEST_SECONDS:-10} s each"
fuzz_report=build/test-reports/fuzz.txt
rm -f "$fuzz_report"
FUZZ_SECONDS=${FUZZ_TEST_SECONDS:-10} scripts/fuzz.sh --report "$fuzz_report"
if [ -s "$fuzz_report" ]; then
  add_counts "$(grep -c '^PASS ' "$fuzz_report")" "$(grep -c '^FAIL ' "$fuzz_report")"
else
  echo "the fuzz targets did not run" && add_counts 0 1
fi

run_vitest() {
  local project=$1 report=build/test-reports/vitest-$1.json
  rm -f "$report"
  npx vitest run --project "$project" --reporter=dot --reporter=json --outputFile.json="$report"
  if [ -f "$report" ]; then
    # A run that failed without a failing test (a suite that could not load) counts as one failure.
    read -r ok bad < <(node -e '
      const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
      console.log(r.numPassedTests, r.numFailedTests + (r.success === false && r.numFailedTests === 0 ? 1 : 0));
    ' "$report")
    add_counts "${ok:-0}" "${bad:-1}"
  else
    echo "vitest ($project) wrote no report" && add_counts 0 1
  fi
}

# The page, its tests and the benches type-checked (the bundler only strips types).
echo "== page type check"
if npm run --silent typecheck; then add_counts 1 0; else echo "the page's type check failed" && add_counts 0 1; fi
echo "== page unit tests"
run_vitest unit
echo "== end-to-end tests"
run_vitest e2e

echo
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
