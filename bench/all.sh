#!/usr/bin/env bash
# Builds the program and its benchmarks and prints every speed and memory figure:
# configuration lookups, the command runner, the largest run, the backup overhead and
# the configuration check of the largest configuration, restore and verify.
# Usage: bash bench/all.sh   (needs root for the rsync daemon's port 873)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target quorvel quorvel_config_bench quorvel_runner_bench >/dev/null

echo "== configuration: load the largest file and do every lookup of a run"
build/quorvel_config_bench --benchmark_color=false
echo
echo "== command runner: 200 children through the runner and through a shell loop"
build/quorvel_runner_bench
echo
echo "== whole runs"
bash bench/largest_run_bench.sh build
bash bench/backup_bench.sh build
bash bench/check_bench.sh build
bash bench/restore_bench.sh build
