#!/usr/bin/env bash
# The unit and integration tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/. Every report ends the run with a failure: nothing is
# built to recover from undefined behaviour, and ASan halts at its first error.
#
# Left out or relaxed, and why:
# - The end-to-end tests of the real binary under Xvfb (label e2e) are left to the main run.
#   Under ASan they take several minutes and fail their own timing checks (a quit must end the
#   game within two seconds), which says nothing about memory.
# - The load tests (label load) run, but only a sanitizer report, a crash or a hang fails them
#   here: they also hold the host to its tick budget and its memory to a fixed growth, which a
#   sanitized build (slower, and keeping freed memory in quarantine) cannot keep.
set -euo pipefail
. "$(dirname "$0")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}"
started=$SECONDS
build "$root/build-asan" -DVOSKAR_SANITIZE=ON
echo "sanitizer build took $((SECONDS - started)) s"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

t0=$SECONDS
(cd "$root/build-asan" && ctest --output-on-failure -j "$(nproc)" -LE 'e2e|load' --timeout 600)
echo "sanitized unit and integration tests took $((SECONDS - t0)) s"

t0=$SECONDS
log="$root/build-asan/load_tests.log"
(cd "$root/build-asan" && ctest --output-on-failure -L load --timeout 600) >"$log" 2>&1 || true
if grep -a -q -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: UndefinedBehaviorSanitizer|\*\*\*(Timeout|Exception)|Child aborted' "$log"; then
    echo "FAIL: the load tests met a sanitizer report, a crash or a hang:"
    grep -a -E -B2 -A30 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|\*\*\*(Timeout|Exception)|Child aborted' "$log" | head -120
    exit 1
fi
echo "sanitized load tests: no report, crash or hang in $((SECONDS - t0)) s ($(grep -a -E 'tests passed' "$log" || echo 'no load tests'); their time and memory budgets are not held here)"
echo "sanitize stage took $((SECONDS - started)) s"
