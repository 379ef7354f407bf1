#!/usr/bin/env bash
# Whole-process timing of a backtest against the same work done by separate signal runs:
#   A. kestrova-cli backtest over an export's last 200 evaluable rows, with 1, 2 and every thread;
#   B. 200 kestrova-cli signal runs, one after another, of the same export cut after each row,
#      with the same seeds (row t draws with seed S+t in both).
#   C. (with BASELINE_BUILD) the backtest of another build, an earlier version, with 1 thread.
# Usage: bench/backtest_vs_signal.sh [BUILD_DIR] [RUNS] [BASELINE_BUILD]   (defaults: build, 3)
# Prints the median wall time of each, and the ratios to B (and to C).
set -euo pipefail
build=${1:-build}
runs=${2:-3}
baseline_build=${3:-}
cli=$(realpath "${build}/kestrova-cli")
baseline_cli=${baseline_build:+$(realpath "${baseline_build}/kestrova-cli")}
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT

# A 400-row hourly random walk around 1.08 in the MetaTrader layout (date, time, open, high, low,
# close, volume), the same every time.
awk 'BEGIN {
  srand(3); p = 1.08
  for (i = 0; i < 400; i++) {
    p *= exp((rand() - 0.5) * 0.004 + 0.0003 * sin(i / 15))
    printf "2024.%02d.%02d,%02d:00,%.5f,%.5f,%.5f,%.5f,%d\r\n", 1 + int(i / 240), 1 + int(i / 24) % 28, i % 24, p, p * 1.001, p * 0.999, p, 100 + i
  }
}' >"${work}/prices.csv"

bars=200 hold=10 seed=1
first=$((400 - hold - bars))
for ((t = first; t < first + bars; t++)); do
  head -n $((t + 1)) "${work}/prices.csv" >"${work}/cut_${t}.csv"
done
options=(--decimals 5 --stop-loss 30 --take-profit 60)

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
timed() { # prints the wall seconds of one run of "$@"
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v s="${start}" -v e="${end}" 'BEGIN { print e - s }'
}
signals() {
  for ((t = first; t < first + bars; t++)); do
    "${cli}" signal "${work}/cut_${t}.csv" --seed $((seed + t)) "${options[@]}" --json
  done
}

cd "${work}" # the options file of the copy below lands here, not in the build folder
cp "${cli}" ./kestrova-cli
cli=${work}/kestrova-cli
if [[ -n "${baseline_cli}" ]]; then
  mkdir baseline
  cp "${baseline_cli}" baseline/kestrova-cli
  baseline_cli=${work}/baseline/kestrova-cli
fi
declare -A wall
thread_counts=$(printf "%s\n" 1 2 "$(nproc)" | sort -nu)
for threads in ${thread_counts}; do
  wall[${threads}]=$(for ((r = 0; r < runs; r++)); do
    timed "${cli}" backtest prices.csv --bars ${bars} --hold ${hold} --seed ${seed} --threads "${threads}" \
      "${options[@]}" --json
  done | median)
done
wall[signals]=$(for ((r = 0; r < runs; r++)); do timed signals; done | median)
if [[ -n "${baseline_cli}" ]]; then
  wall[baseline]=$(for ((r = 0; r < runs; r++)); do
    timed "${baseline_cli}" backtest prices.csv --bars ${bars} --hold ${hold} --seed ${seed} --threads 1 \
      "${options[@]}" --json
  done | median)
fi

printf '%-34s %8s %8s\n' "median wall seconds (${runs} runs)" "seconds" "/ B"
for threads in ${thread_counts}; do
  printf '%-34s %8.2f %8.2f\n' "A. backtest, ${threads} thread(s)" "${wall[${threads}]}" \
    "$(awk -v a="${wall[${threads}]}" -v b="${wall[signals]}" 'BEGIN { print a / b }')"
done
printf '%-34s %8.2f %8.2f\n' "B. ${bars} signal runs" "${wall[signals]}" 1
if [[ -n "${baseline_cli}" ]]; then
  printf '%-34s %8.2f %8.2f\n' "C. baseline build, 1 thread" "${wall[baseline]}" \
    "$(awk -v a="${wall[baseline]}" -v b="${wall[signals]}" 'BEGIN { print a / b }')"
  for threads in ${thread_counts}; do
    printf '%-34s %8s %8.2f\n' "A / C, ${threads} thread(s)" "" \
      "$(awk -v a="${wall[${threads}]}" -v c="${wall[baseline]}" 'BEGIN { print a / c }')"
  done
fi
