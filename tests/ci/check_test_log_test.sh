#!/usr/bin/env bash
# CI's check of a workflow's log (.ci/check_test_log.sh) on logs written as
# CTest writes them: a clone without the FreeDOS floppy passes with its
# FreeDOS tests skipped, and every other skip of a tool's test fails.
#
#   check_test_log_test.sh .ci/check_test_log.sh
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/floppy.img"
failures=0

# A log of the given tests, each "NAME" passed or "NAME skipped", in CTest's words.
ctest_log() {
  local number=0 test name skipped=()
  echo "Test project /build/default"
  for test in "$@"; do
    number=$((number + 1))
    name=${test% skipped}
    if [ "$name" != "$test" ]; then
      printf '%3d/%d Test #%d: %s ......***Skipped   0.01 sec\n' $number $# $number "$name"
      skipped+=("$(printf '\t%3d - %s (Skipped)' $number "$name")")
    else
      printf '%3d/%d Test #%d: %s ......   Passed    0.42 sec\n' $number $# $number "$name"
    fi
  done
  echo
  echo "100% tests passed, 0 tests failed out of $#"
  if [ ${#skipped[@]} -gt 0 ]; then
    echo
    echo "The following tests did not run:"
    printf '%s\n' "${skipped[@]}"
  fi
}

every_group=(dosbox_driver_keys dosbox_quorvel_notice differential_blank_memory
  freedos_quorvel_notice FastPathsAgree.TimerTick package_layout_texts_and_bytes
  dosbox_package_notice web_page_blanks_in_chromium Cp437.UpperHalfMatchesTheSystemConverter)
without() { local test; for test in "${every_group[@]}"; do [ "$test" = "$1" ] || echo "$test"; done; }

# What `ctest -N` lists for a build of the given tests.
ctest_list() {
  local number=0 test
  echo "Test project /build/sanitize"
  for test in "$@"; do
    number=$((number + 1))
    printf '  Test %4s: %s\n' "#$number" "$test"
  done
  echo
  echo "Total Tests: $#"
}

# Where set, `listed` is what the build has (`ctest -N`) and `earlier` the
# tests an earlier workflow's log ran; both go to the check.
listed=()
earlier=()

# expect NAME FLOPPY(there|missing) EXIT TEXT TEST...: the check of a log of
# the TESTs ends with EXIT and prints TEXT.
expect() {
  local name=$1 floppy=$2 want=$3 text=$4
  shift 4
  ctest_log "$@" >"$work/log"
  local image="$work/floppy.img"
  [ "$floppy" = there ] || image="$work/no/floppy.img"
  local more=()
  if [ ${#listed[@]} -gt 0 ]; then
    ctest_list "${listed[@]}" >"$work/tests"
    more=("$work/tests")
    if [ ${#earlier[@]} -gt 0 ]; then
      ctest_log "${earlier[@]}" >"$work/earlier"
      more+=("$work/earlier")
    fi
  fi
  local said got
  said=$(bash "$check" "$work/log" "$image" "${more[@]}" 2>&1)
  got=$?
  if [ $got != "$want" ] || ! grep -qF -- "$text" <<<"$said"; then
    echo "FAILED $name: exit code $got (expected $want), output:"
    sed 's/^/    /' <<<"$said"
    echo "  expected it to say: $text"
    failures=$((failures + 1))
  fi
}

expect a_clone_without_the_floppy_passes_its_freedos_tests_skipped missing 0 \
  "2 FreeDOS tests skipped: no FreeDOS boot floppy at $work/no/floppy.img" \
  "${every_group[@]/freedos_quorvel_notice/freedos_quorvel_notice skipped}" \
  "freedos_differential_blank_disk skipped"
expect with_the_floppy_a_skipped_freedos_differential_case_fails there 1 \
  "  freedos_differential_blank_disk" \
  "${every_group[@]}" "freedos_differential_blank_disk skipped"
expect with_the_floppy_a_skipped_freedos_case_fails there 1 "  freedos_kernel_day" \
  "${every_group[@]}" "freedos_kernel_day skipped"
expect without_the_floppy_a_skipped_differential_case_still_fails missing 1 \
  "  differential_blank_disk" "${every_group[@]}" "differential_blank_disk skipped"
expect a_skipped_converter_test_fails there 1 "  Cp437.UpperHalfMatchesTheSystemConverter" \
  "${every_group[@]/%Converter/Converter skipped}"
for tool_test in front_end_in_tmux format_follows_clang_format real_build_starts_in_48_kb \
  dosbox_quorvel_notice web_page_blanks_in_chromium package_layout_texts_and_bytes; do
  expect "a_skipped_${tool_test}_fails" there 1 "  $tool_test" \
    $(without "$tool_test") "$tool_test skipped"
done
expect every_test_run_passes there 0 "" "${every_group[@]}"
expect a_skip_of_a_test_that_needs_no_tool_passes there 0 "" \
  "${every_group[@]}" "Screen.SomethingSkippedByItsOwnChoice skipped"
expect with_the_floppy_no_freedos_tests_fails there 1 "FreeDOS tests were not added" \
  $(without freedos_quorvel_notice)
expect without_the_floppy_no_freedos_tests_passes missing 0 "" \
  $(without freedos_quorvel_notice)
expect no_dosbox_tests_fails there 1 "DOSBox or differential tests were not added" \
  $(without dosbox_quorvel_notice)
expect no_fast_paths_tests_fails there 1 "fast paths' tests" $(without FastPathsAgree.TimerTick)
expect no_package_tests_fails there 1 "QUORVEL.ZIP were not added" \
  $(without dosbox_package_notice)
expect no_web_page_test_fails there 1 "web page's test was not added" \
  $(without web_page_blanks_in_chromium)

# The sanitize run leaves out the emulated cases, which the default run ran.
emulated=(dosbox_driver_keys dosbox_quorvel_notice freedos_quorvel_notice dosbox_package_notice)
kept=(differential_blank_memory FastPathsAgree.TimerTick package_layout_texts_and_bytes
  web_page_blanks_in_chromium Cp437.UpperHalfMatchesTheSystemConverter)
listed=("${every_group[@]}")
earlier=("${every_group[@]}")
expect tests_left_out_here_that_ran_before_pass there 0 "" "${kept[@]}"
listed=("${every_group[@]}" freedos_kernel_day)
expect a_test_of_the_build_that_ran_nowhere_fails there 1 "  freedos_kernel_day" \
  "${kept[@]}"
earlier=()
expect without_an_earlier_log_a_test_left_out_fails there 1 "  dosbox_driver_keys" \
  "${kept[@]}" freedos_kernel_day
listed=("${every_group[@]}")
expect every_test_of_the_build_run_here_passes there 0 "" "${every_group[@]}"
listed=()
earlier=()

[ $failures = 0 ] || exit 1
echo "the CI log check passed and failed each log as it should"
