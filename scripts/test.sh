#!/usr/bin/env bash
# Installs what is missing, then runs everything CI runs:
#   0. checks the C and C++ files against .clang-format;
#   1. builds everything into build/ with gcc, warnings as errors;
#   2. lints the page's scripts, the shell's scripts for the page and the
#      tests with ESLint (tests/lint);
#   3. runs every test there: the unit tests of the core and the end-to-end
#      tests of the real program under Xvfb;
#   4. builds the window again with gcc as a Debug build (asserts on,
#      warnings as errors) into build-debug/ and runs the window's smoke
#      tests (tests/e2e/shell*.test.js) on it;
#   5. builds everything once more as a Release build (-O3, warnings as
#      errors) into build-rel/: GCC warns at -O3 about things it does not
#      see at -O2;
#   6. builds the unit tests again with clang, asserts on, under
#      AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and
#      runs them; the first report stops the run.
# Stops at the first step that fails.
set -euo pipefail
cd "$(dirname "$0")/.."

step_start=$SECONDS
step() {
  printf '\n==== %s  (previous step %ds)\n' "$*" $((SECONDS - step_start))
  step_start=$SECONDS
}

step "install what is missing (scripts/deps.sh)"
bash scripts/deps.sh

step "style: clang-format over the C and C++ files (.clang-format; bash scripts/check-format.sh --fix formats them)"
bash scripts/check-format.sh

step "build: gcc, -Wall -Wextra -Werror, into build/"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOTES_WERROR=ON
cmake --build build -j2

step "end-to-end tests' WebDriver client (npm ci, node $(node --version))"
(cd tests/e2e && npm ci --no-audit --no-fund --loglevel=error)

step "lint: ESLint over src/, host/src/shell/scripts/, the tests and the benchmarks (tests/lint, npm ci)"
(cd tests/lint && npm ci --no-audit --no-fund --loglevel=error && npm run --silent lint)

step "tests: unit and end-to-end (ctest in build/)"
ctest --test-dir build --output-on-failure

step "build: gcc, Debug (asserts on), -Werror, the window only, into build-debug/"
# The main build defines NDEBUG and the sanitizer build leaves the window
# out: only here do the window's own asserts run.
cmake -S . -B build-debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUOTES_WERROR=ON -DQUOTES_BUILD_TESTS=OFF
cmake --build build-debug -j2 --target quotes

step "tests: the window's smoke tests on the Debug build (tests/e2e/shell*.test.js)"
(cd tests/e2e && QUOTES_BIN="$PWD/../../build-debug/host/src/shell/quotes" \
  node --test shell.test.js shell-damaged.test.js shell-offline.test.js)

step "build: gcc, Release (-O3), -Werror, everything, into build-rel/"
cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOTES_WERROR=ON
cmake --build build-rel -j2

step "build: clang, asserts on, AddressSanitizer + UndefinedBehaviorSanitizer, -Werror, unit tests into build-asan/"
# Debug keeps the asserts; -O1 keeps the run quick.
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DQUOTES_SANITIZE=ON -DQUOTES_WERROR=ON -DQUOTES_BUILD_SHELL=OFF
cmake --build build-asan -j2 --target core_tests

step "tests: unit tests under the sanitizers (halt on the first error)"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j2

step "done: every test passed"
