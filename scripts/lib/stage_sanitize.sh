#!/usr/bin/env bash
# The unit and integration tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/. Every report ends the run with a failure: nothing is
# built to recover from undefined behaviour, and ASan halts at its first error.
#
# Left out or relaxed, and why:
# - The end-to-end tests of the real binary under Xvfb (label e2e) are left to the main run.
#   Under ASan they take several minutes and fail their own timing checks (a quit must end the
#   game within two seconds), which says nothing about memory.
# - The load tests (label load) run with VOSKAR_LOAD_BUDGETS=relaxed: a sanitized build (slower,
#   and keeping freed memory in quarantine) cannot keep the host's real tick rate, update time and
#   memory growth, so those budgets are loosened (tests/load/load_support.h). Every other check of
#   theirs holds as in the main run, and any failure fails this stage.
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
(cd "$root/build-asan" && VOSKAR_LOAD_BUDGETS=relaxed ctest --output-on-failure -L load --timeout 600)
echo "sanitized load tests took $((SECONDS - t0)) s (time and memory budgets relaxed)"
echo "sanitize stage took $((SECONDS - started)) s"
