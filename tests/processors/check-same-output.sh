#!/usr/bin/env bash
# kestrova-cli prints the same bytes whatever the processor offers: signal, backtest and watch over
# the fixtures, run as they are and again with the C library's processor-specific code hidden
# (GLIBC_TUNABLES: its builds without AVX2 and fused multiply-add, or without AVX-512, as an older
# processor would run them) and with each vector width of teaching forced.
# Usage: check-same-output.sh KESTROVA_CLI DATA_DIR
set -euo pipefail
cli=$1 data=$2
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
# The run reads and writes nothing of the user's.
export HOME="${work}/home" XDG_CONFIG_HOME="${work}/config" XDG_CACHE_HOME="${work}/cache"
mkdir -p "${HOME}"

runs=(
  "signal ${data}/EURUSD60.csv --seed 5 --json"
  "signal ${data}/USDJPY1440.csv --seed 6 --json"
  "signal ${data}/import_metatrader_60.csv --decimals 5 --timeframe 1 --seed 5 --json"
  "signal --short 1.3358,1.3355,1.3358,1.3357,1.33575,1.33565,1.3357,1.3357,1.33569,1.33568 --long 1.31,1.34,1.32,1.35,1.33,1.36,1.34,1.37,1.35,1.3568 --seed 7 --json"
  "signal --short 481.5,483.2,482.7,486.1,488.4,487.9,490.3,493.8,495.2,499.9 --long 452,471,460,478,466,485,474,492,481,499.9 --decimals 2 --timeframe 5 --seed 3 --json"
  "backtest ${data}/backtest_eurusd_60.csv --bars 8 --seed 7 --json"
  "watch ${data}/EURUSD60.csv ${data}/XAUUSD1440.csv --no-cache --json"
)
variants=(
  ""
  "GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA"
  "GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F"
  "KESTROVA_VECTOR_WIDTH=2"
  "KESTROVA_VECTOR_WIDTH=4"
  "KESTROVA_VECTOR_WIDTH=8"
  "GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA KESTROVA_VECTOR_WIDTH=2"
)

status=0
for i in "${!runs[@]}"; do
  read -r -a args <<<"${runs[$i]}"
  "${cli}" "${args[@]}" >"${work}/expected" 2>/dev/null
  for variant in "${variants[@]:1}"; do
    read -r -a settings <<<"${variant}"
    env "${settings[@]}" "${cli}" "${args[@]}" >"${work}/got" 2>/dev/null
    if ! cmp -s "${work}/expected" "${work}/got"; then
      echo "FAILED: kestrova-cli ${runs[$i]} prints otherwise under ${variant}" >&2
      status=1
    fi
  done
done
exit ${status}
