#!/usr/bin/env bash
# Builds and runs the table-layer benchmarks, and prints the figures.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_BENCH=ON
cmake --build build-bench --target kv_bench
build-bench/bench/kv_bench --benchmark_counters_tabular=true "$@"
