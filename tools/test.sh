#!/usr/bin/env bash
# Installs what is missing, builds every preset that CI checks and runs all
# tests: fuzz targets for a bounded time, the tests under ASan+UBSan (with the
# end-to-end runs that the sanitizers add to), the host tests, the tests of
# threaded code under ThreadSanitizer, the device build's image tests, and
# the MIPS programs on the board with all the tests under qemu-mipsel (the
# device sysroot is made when missing, while the other presets build). Ends
# with one "N passed, N failed" line over everything, after each preset's
# build and test times (build/times.log). Presets named on the command line
# run instead of those, e.g. `bash tools/test.sh mipsel-board`.
set -uo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test || exit 1
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-15}
passed=0 failed=0

count_ctest() {  # adds a ctest log's totals
  local line
  grep -q '^No tests were found' "$1" && return
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -1)
  if [ -z "$line" ]; then failed=$((failed + 1)); return; fi
  local bad total
  bad=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - bad)); failed=$((failed + bad))
}

# timed LABEL CMD...: runs CMD and notes its wall time and the CPU time
# (user and system) of everything it waited for in build/times.log; a
# loaded machine stretches the wall time, the CPU time much less.
timed() {
  local label=$1; shift
  local TIMEFORMAT="$label: %0R s wall, %0U s user, %0S s sys"
  local status=0
  { time "$@" 2>&3; } 3>&2 2>> build/times.log || status=$?
  tail -1 build/times.log
  return "$status"
}

build() {
  # A build folder of another generator is configured afresh.
  local fresh=()
  if [ -f "build/$1/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "build/$1/CMakeCache.txt"; then
    fresh=(--fresh)
  fi
  cmake --preset "$1" "${fresh[@]}" > "build/build-$1.log" 2>&1 \
    && cmake --build --preset "$1" -j "$jobs" >> "build/build-$1.log" 2>&1 \
    || { tail -60 "build/build-$1.log"; echo "build of preset $1 failed"; return 1; }
}

mkdir -p build
: > build/times.log
# The device sysroot is fetched while the other presets build.
bash tools/make-sysroot.sh > build/sysroot.log 2>&1 &
sysroot_pid=$!
trap '[ -z "$sysroot_pid" ] || kill "$sysroot_pid" 2> /dev/null' EXIT
sysroot_status=
sysroot_ready() {  # waits for the fetch to end (once); its status
  if [ -z "$sysroot_status" ]; then
    sysroot_status=0
    wait "$sysroot_pid" || sysroot_status=$?
    sysroot_pid=
  fi
  return "$sysroot_status"
}
# Runs one built preset's tests and adds them to the totals. Many tests wait
# (for a thread, a timer, a window, the engine, the music) more than they
# compute: twice as many of them side by side as there are cores, but for
# the programs of the sanitizer build's end-to-end runs and those under the
# emulator, which keep a core busy.
run_tests() {
  local unit_jobs=$((2 * jobs)) e2e_jobs=$((2 * jobs))
  case $1 in
    asan) e2e_jobs=$jobs ;;
    mipsel*) unit_jobs=$jobs e2e_jobs=$jobs ;;
  esac
  case $1 in
    fuzz)
      if fuzz/run-all build/fuzz "$fuzz_seconds"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi ;;
    tsan)
      ctest --preset tsan -j "$unit_jobs" -L threaded 2>&1 | tee build/ctest-tsan.log
      count_ctest build/ctest-tsan.log ;;
    *)
      ctest --preset "$1" -j "$unit_jobs" -LE e2e 2>&1 | tee "build/ctest-$1.log"
      count_ctest "build/ctest-$1.log"
      ctest --preset "$1" -j "$e2e_jobs" -L e2e 2>&1 | tee "build/ctest-$1-e2e.log"
      count_ctest "build/ctest-$1-e2e.log" ;;
  esac
}

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(fuzz asan host tsan mipsel mipsel-board)
for preset in "${presets[@]}"; do
  start=$SECONDS
  if [[ $preset == mipsel* ]] && ! sysroot_ready; then
    cat build/sysroot.log
    echo "the device sysroot could not be made"; failed=$((failed + 1)); continue
  fi
  if ! timed "$preset build" build "$preset"; then failed=$((failed + 1)); continue; fi
  timed "$preset tests" run_tests "$preset"
  echo "== $preset: $((SECONDS - start)) s"
done
cat build/times.log
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
