#!/usr/bin/env bash
# Builds the command-table fuzz target with clang (address and undefined-
# behaviour sanitizers) in build-fuzz/ and runs it for SECONDS (default 60).
# New inputs go to fuzz/corpus-run/, crashes to artifacts/.
set -euo pipefail
SECONDS_TO_RUN="${1:-60}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUOTES_BUILD_FUZZ=ON -DQUOTES_BUILD_SHELL=OFF -DQUOTES_BUILD_TESTS=OFF >/dev/null
ninja -C build-fuzz -j2 command_fuzz
# The dictionary: fixed keys and values, plus the command table's names.
cat fuzz/command.dict > build-fuzz/command.dict
./build-fuzz/fuzz/command_fuzz --print-command-dict >> build-fuzz/command.dict
mkdir -p fuzz/corpus-run artifacts
exec ./build-fuzz/fuzz/command_fuzz \
  -max_total_time="$SECONDS_TO_RUN" -timeout=20 -rss_limit_mb=4096 \
  -dict=build-fuzz/command.dict -artifact_prefix=artifacts/ -print_final_stats=1 \
  fuzz/corpus-run fuzz/corpus
