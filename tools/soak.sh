#!/usr/bin/env bash
# Runs the whole suite several times in a row under load, to find tests that
# fail only now and then: each round runs the host, asan and tsan presets'
# ctest side by side (JOBS tests at a time in each, 4 by default), and the
# end lists, round by round, every test that failed, and how often each
# failed over all rounds. The presets are built first (with tools/test.sh's
# build folders). Exit status 1 when any test failed in any round.
#
#   tools/soak.sh [ROUNDS]        3 rounds by default
#   JOBS=2 PRESETS="host asan" tools/soak.sh 5
#
# The logs of each round stay in build/soak/ROUND-PRESET.log (this tool's
# own folder, made afresh on every run).
set -uo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
jobs=${JOBS:-4}
read -r -a presets <<< "${PRESETS:-host asan tsan}"
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "usage: tools/soak.sh [ROUNDS]" >&2; exit 2; }

for p in "${presets[@]}"; do
  echo "building preset $p"
  { cmake --preset "$p" && cmake --build --preset "$p" -j "$(nproc)"; } > "build/soak-build-$p.log" 2>&1 \
    || { tail -40 "build/soak-build-$p.log"; echo "build of preset $p failed"; exit 1; }
done

rm -rf build/soak
mkdir -p build/soak
failures=build/soak/failures  # "ROUND PRESET TEST" lines
: > "$failures"
for round in $(seq "$rounds"); do
  start=$SECONDS
  for p in "${presets[@]}"; do
    ctest --preset "$p" -j "$jobs" --output-on-failure > "build/soak/$round-$p.log" 2>&1 &
  done
  wait
  for p in "${presets[@]}"; do
    log=build/soak/$round-$p.log
    # ctest's closing list: "  123 - Suite.Name (Failed)".
    sed -n '/^The following tests FAILED:/,$p' "$log" |
      sed -nE 's/^[[:space:]]*[0-9]+ - ([^ ]+) .*/\1/p' |
      while read -r t; do echo "$round $p $t"; done >> "$failures"
    grep -qE 'tests passed, [0-9]+ tests failed out of' "$log" ||
      echo "$round $p (ctest did not finish: see $log)" >> "$failures"
  done
  summary=$(for p in "${presets[@]}"; do
    printf '%s: %s  ' "$p" "$(grep -oE '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' \
      "build/soak/$round-$p.log" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+)/\1 of \2 failed/')"
  done)
  echo "round $round ($((SECONDS - start)) s): $summary"
done

echo
echo "failures by round:"
for round in $(seq "$rounds"); do
  n=$(grep -c "^$round " "$failures")
  echo "  round $round: $n"
  grep "^$round " "$failures" | cut -d' ' -f2- | sed 's/^/    /'
done
if [ -s "$failures" ]; then
  echo "failed tests, with the number of rounds they failed in:"
  cut -d' ' -f2- "$failures" | sort | uniq -c | sort -rn | sed 's/^/  /'
  exit 1
fi
echo "no test failed in $rounds rounds"
