#!/usr/bin/env bash
# The checks CI runs after the README's tests; they run the same by hand.
#   1. The whole test suite, window tests included (offscreen), built with AddressSanitizer and
#      UndefinedBehaviorSanitizer into build-asan and run by ctest. Leaks the run accepts are
#      listed, with their reasons, in scripts/lsan.supp. ASAN_GUI=OFF leaves the windows out.
#   2. The libFuzzer targets built with clang into build-fuzz, each run for FUZZ_SECONDS
#      (30 by default) on a copy of its seed corpus in fuzz/corpus/<reader>/.
#   3. With TSAN=ON only (it adds about 20 minutes on 2 cores): the test suite without the windows,
#      built with ThreadSanitizer into build-tsan; a data race fails the test that meets it.
# Each step prints how long it took. Crash inputs land in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
FUZZ_SECONDS="${FUZZ_SECONDS:-30}"
JOBS="${JOBS:-2}"
ASAN_GUI="${ASAN_GUI:-ON}"
TSAN="${TSAN:-OFF}"

step() {
  local name=$1
  shift
  local start=$SECONDS
  echo "==> ${name}"
  "$@"
  echo "==> ${name}: $((SECONDS - start)) s"
}

sanitized_build() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_SANITIZE=ON -DKESTROVA_WERROR=ON \
    -DKESTROVA_GUI="${ASAN_GUI}"
  cmake --build build-asan -j"${JOBS}"
}

sanitized_tests() {
  # Qt is built without frame pointers: the slow unwinder sees through it to our own frames.
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:fast_unwind_on_malloc=0" \
    LSAN_OPTIONS="suppressions=${PWD}/scripts/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build-asan --output-on-failure -j"${JOBS}"
}

thread_sanitized_build() {
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_SANITIZE_THREAD=ON \
    -DKESTROVA_WERROR=ON -DKESTROVA_GUI=OFF
  cmake --build build-tsan -j"${JOBS}"
}

thread_sanitized_tests() {
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" ctest --test-dir build-tsan --output-on-failure -j"${JOBS}"
}

fuzz_build() {
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKESTROVA_FUZZ=ON -DKESTROVA_GUI=OFF \
    -DKESTROVA_TESTS=OFF -DKESTROVA_WERROR=ON
  cmake --build build-fuzz -j"${JOBS}" --target fuzz_all
}

# One target on a scratch copy of its seeds; its output is shown when it fails.
fuzz_one() {
  local program=$1 name
  name=$(basename "${program}")
  local corpus="fuzz/corpus/${name#fuzz_}" work log
  work=$(mktemp -d)
  log="build-fuzz/logs/${name}.log"
  [ -d "${corpus}" ] && cp -r "${corpus}/." "${work}/"
  if UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" "${program}" -max_total_time="${FUZZ_SECONDS}" \
    -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/${name}-" \
    "${work}" >"${log}" 2>&1; then
    echo "${name}: $(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "${log}" | tail -1 | sed 's/ *MS:.*//')"
    rm -rf "${work}"
  else
    echo "${name} FAILED:"
    tail -n 60 "${log}"
    rm -rf "${work}"
    return 1
  fi
}
export -f fuzz_one
export FUZZ_SECONDS

fuzz_run() {
  mkdir -p build-fuzz/logs build-fuzz/artifacts
  # Two at a time: one per core.
  for source in fuzz/fuzz_*.cpp; do
    echo "build-fuzz/fuzz/$(basename "${source}" .cpp)"
  done | xargs -P 2 -I{} bash -c 'fuzz_one "$@"' _ {}
}

./scripts/install-deps.sh
step "sanitized build" sanitized_build
step "sanitized tests" sanitized_tests
step "fuzz build" fuzz_build
step "fuzz run (${FUZZ_SECONDS} s per target)" fuzz_run
if [ "${TSAN}" = ON ]; then
  step "thread-sanitized build" thread_sanitized_build
  step "thread-sanitized tests" thread_sanitized_tests
fi
