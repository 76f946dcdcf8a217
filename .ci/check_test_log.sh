#!/usr/bin/env bash
# Checks a workflow's output (configure, build and CTest) as CI must see it:
#
#   check_test_log.sh LOG FLOPPY [TESTS [EARLIER_LOG]]
#
# LOG is what `cmake --workflow` printed; FLOPPY the FreeDOS boot floppy the
# build was configured with. In CI every tool was installed, so a test that
# skips for a missing tool fails the run, and so does a group of tests that
# was never added. The FreeDOS tests are the exception where FLOPPY is
# missing, as in a user's clone: they skip then, and the run says so.
# TESTS, where given, is what `ctest -N` lists for the build: each of its
# tests must have run, in LOG or else in EARLIER_LOG, the log of a workflow
# that ran it already (the sanitize preset leaves out by label the cases
# that run the same 16-bit bytes in every build); and a group of tests
# counts as added when it ran in either.
# Exit code 0 when the log passes, 1 with the reasons on standard error.
set -euo pipefail
[ $# -ge 2 ] && [ $# -le 4 ] ||
  { echo "usage: check_test_log.sh LOG FLOPPY [TESTS [EARLIER_LOG]]" >&2; exit 2; }
log=$1
floppy=$2
tests=${3:-}
earlier=${4:-}
[ -z "$earlier" ] || [ -f "$earlier" ] || { echo "no earlier log $earlier" >&2; exit 2; }

# The tests that skip only where a tool is missing, by their whole name.
tool_tests='front_end_in_tmux|freestanding_16bit_build|format_follows_clang_format'
tool_tests+='|[A-Za-z0-9_]+\.UpperHalfMatchesTheSystemConverter'
tool_tests+='|(real_build|dosbox|differential|web_page|package)_.*'
freedos_tests='freedos_.*'

# CTest's summary names each skipped test: "<tab>  12 - NAME (Skipped)".
skipped=$(sed -nE 's/^[[:space:]]+[0-9]+ - (.+) \(Skipped\)$/\1/p' "$log")
skipped_freedos=$(grep -xE "$freedos_tests" <<<"$skipped" || true)
failed=0
if [ -f "$floppy" ]; then
  tool_tests+="|$freedos_tests"
elif [ -n "$skipped_freedos" ]; then
  echo "note: $(wc -l <<<"$skipped_freedos") FreeDOS tests skipped: no FreeDOS boot floppy" \
       "at $floppy (README.md, Tests on FreeDOS, says where to get one)"
fi
unexpected=$(grep -xE "$tool_tests" <<<"$skipped" || true)
if [ -n "$unexpected" ]; then
  echo "FAILED: a test that needs an installed tool was skipped:" >&2
  sed 's/^/  /' <<<"$unexpected" >&2
  failed=1
fi

# Whether the log, or the earlier one, names a test whose name starts with $1.
added() { grep -qE "Test +#[0-9]+: $1" "$log" ${earlier:+"$earlier"}; }
# The DOSBox tests are only added where DRIVER.COM and QUORVEL.EXE can be built.
if ! added dosbox_driver_ || ! added dosbox_quorvel_ || ! added differential_blank_; then
  echo "FAILED: the DOSBox or differential tests were not added" >&2
  failed=1
fi
if [ -f "$floppy" ] && ! added freedos_quorvel_; then
  echo "FAILED: the FreeDOS tests were not added" >&2
  failed=1
fi
# Likewise the comparison of the fast paths on the emulated processor.
if ! added 'FastPathsAgree\.'; then
  echo "FAILED: the fast paths' tests on the emulated processor were not added" >&2
  failed=1
fi
if ! added package_layout_ || ! added dosbox_package_; then
  echo "FAILED: the tests of QUORVEL.ZIP were not added" >&2
  failed=1
fi
if ! added web_page_; then
  echo "FAILED: the web page's test was not added" >&2
  failed=1
fi
# Every test of the build ran somewhere: none is lost to a filter.
if [ -n "$tests" ]; then
  names() { { grep -ohE 'Test +#[0-9]+: [^ ]+' "$@" || true; } | sed -E 's/^.*: //' | sort -u; }
  listed=$(names "$tests")
  if [ -z "$listed" ]; then
    echo "FAILED: $tests lists no tests" >&2
    failed=1
  fi
  lost=$(comm -23 <(echo "$listed") <(names "$log" ${earlier:+"$earlier"}) | sed '/^$/d')
  if [ -n "$lost" ]; then
    echo "FAILED: $(wc -l <<<"$lost") tests of the build ran in no workflow:" >&2
    sed 's/^/  /' <<<"$lost" >&2
    failed=1
  fi
fi
exit $failed
