#!/usr/bin/env bash
# Stress and fault runs of the built locate-point, each with its one right
# answer: huge standard input, odd standard streams, huge arguments. Every case
# prints its exit status, the child's peak resident memory and its run time;
# only the answers and the memory bound are checked, never a time.
#
#   run_stress.sh LOCATE_POINT RUN_MEASURED
set -uo pipefail

program=$1
measure=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

readonly query='0 0 10 5 5 0'
readonly trace_line="exception: 'Invalid impl' of type class std::runtime_error"
readonly flat_kib=2048
failures=0

# Runs the program under the measuring helper with the arguments given and the
# standard streams of the caller. It may run in a subshell of a pipeline, so
# its figures travel through the report file.
measured() {
  rm -f "$work/report"
  "$measure" "$work/report" "$program" "$@"
}

# Prints the figures of the last run and leaves status, peak_kib and seconds set.
figures() {
  local s=status=none p=peak_kib=0 t=seconds=0
  [[ -f $work/report ]] && read -r s p t <"$work/report"
  status=${s#status=}
  peak_kib=${p#peak_kib=}
  seconds=${t#seconds=}
  printf '%-52s status %-3s peak %6s KiB %8s s\n' "$1" "$status" "$peak_kib" "$seconds"
}

fail() {
  echo "  FAIL: $*"
  failures=$((failures + 1))
}

# The bytes of a file, escaped for a message.
shown() { head -c 120 "$1" | od -An -c | tr -s ' \n' ' '; }

# expect NAME STATUS OUT [ERR]: the last run exited with STATUS and wrote
# exactly OUT to standard output and ERR (default nothing) to standard error.
expect() {
  local name=$1 want_status=$2 want_out=$3 want_err=${4-}
  figures "$name"
  [[ $status == "$want_status" ]] || fail "$name: exit status $status, want $want_status"
  printf '%b' "$want_out" | cmp -s - "$work/out" ||
    fail "$name: standard output [$(shown "$work/out")], want [$(printf '%b' "$want_out")]"
  printf '%b' "$want_err" | cmp -s - "$work/err" ||
    fail "$name: standard error [$(shown "$work/err")], want [$(printf '%b' "$want_err")]"
}

# expect_flat NAME: the last run's peak stayed within flat_kib of the plain run.
expect_flat() {
  local growth=$((peak_kib - plain_kib))
  printf '%-52s %+d KiB against the plain run\n' "  memory" "$growth"
  ((growth <= flat_kib && growth >= -flat_kib)) ||
    fail "$1: peak $peak_kib KiB, plain run $plain_kib KiB: not within $flat_kib KiB"
}

# expect_write_failure NAME: status 1 and one line on standard error naming
# the failed write.
expect_write_failure() {
  figures "$1"
  [[ $status == 1 ]] || fail "$1: exit status $status, want 1"
  local line
  line=$(<"$work/err")
  [[ $(wc -l <"$work/err") == 1 && $line == "locate-point: cannot write standard output: "?* ]] ||
    fail "$1: standard error [$(shown "$work/err")], want the one line on the failed write"
  echo "  stderr: $line"
}

# Input: the plain query, then huge inputs whose peak memory must match it.

printf '%s' "$query" | measured >"$work/out" 2>"$work/err"
expect "plain query" 0 TOP
plain_kib=$peak_kib

mib=256
{ yes $'\t\v\f\r ' | head -c $((mib << 20)); printf '%s' "$query"; } |
  measured >"$work/out" 2>"$work/err"
expect "$mib MiB of every white space, then the query" 0 TOP
expect_flat "$mib MiB of white space"
echo "  $(awk -v m="$mib" -v s="$seconds" 'BEGIN { printf "%.0f MiB/s", (s > 0 ? m / s : 0) }')"

mib=64
head -c $((mib << 20)) /dev/zero | tr '\0' 1 | measured >"$work/out" 2>"$work/err"
expect "$mib MiB of digits" 0 ERROR
expect_flat "$mib MiB of digits"

{ head -c $((mib << 20)) /dev/zero | tr '\0' 0; printf ' 0 10 5 5 0'; } |
  measured >"$work/out" 2>"$work/err"
expect "$mib MiB of leading zeros, then the query" 0 TOP
expect_flat "$mib MiB of leading zeros"

# Standard input that cannot be read: the locator's own ERROR, status 0.

measured <&- >"$work/out" 2>"$work/err"
expect "standard input closed" 0 ERROR
measured <"$work" >"$work/out" 2>"$work/err"
expect "standard input a directory" 0 ERROR
measured </dev/null >"$work/out" 2>"$work/err"
expect "standard input /dev/null" 0 ERROR

# Standard output that cannot be written: status 1 and the one line.

printf '%s' "$query" | measured >/dev/full 2>"$work/err"
expect_write_failure "standard output /dev/full"
printf '%s' "$query" | measured >&- 2>"$work/err"
expect_write_failure "standard output closed"
printf '%s' "$query" | measured 14 test-case >/dev/full 2>"$work/err"
expect_write_failure "standard output /dev/full, number refused"

# Every argument form with arguments as long as Linux passes: one argument may
# hold at most 128 KiB with its terminating NUL (MAX_ARG_STRLEN).

long=$((128 * 1024 - 1))
fill() { head -c "$2" /dev/zero | tr '\0' "$1"; }
digits=$(fill 9 "$long")
letters=$(fill x "$((long - 2))")
blanks=$(fill ' ' "$((long - 1))")
zeros=$(fill 0 "$((long - 1))")

# argument_form NAME OUT STATUS ERR ARG...: one row of the argument forms.
argument_form() {
  local name=$1 want_out=$2 want_status=$3 want_err=$4
  shift 4
  printf '%s' "$query" | measured "$@" >"$work/out" 2>"$work/err"
  expect "$name" "$want_status" "$want_out" "$want_err"
}

echo "arguments of $long bytes"
argument_form "no arguments" TOP 0 ""
argument_form "one: a long number" TOP 0 "" "$digits"
argument_form "N test-case: 4 and long letters" "" 0 "" "4$letters" test-case
argument_form "N test-case: long blanks, then 4" "" 0 "" "$blanks"4 test-case
argument_form "N test-case: long zeros, then 4" "" 0 "" "$zeros"4 test-case
argument_form "N test-case: long number" 'ERROR\n' 1 "" "$digits" test-case
argument_form "N test-case: long negative number" 'ERROR\n' 1 "" "-${digits:1}" test-case
argument_form "N test-case: long letters" 'ERROR\n' 1 "" "$letters" test-case
argument_form "two, other keyword: long" TOP 0 "" 4 "$letters"
argument_form "N test-case --is-trace: 4 and long letters" "" 0 "" "4$letters" test-case --is-trace
argument_form "N test-case --is-trace: 14 and long letters" 'ERROR\n' 1 "$trace_line\n" \
  "14$letters" test-case --is-trace
argument_form "N test-case --is-trace: long number" 'ERROR\n' 1 "" "$digits" test-case --is-trace
argument_form "three, other third: long" TOP 0 "" 4 test-case "$letters"
argument_form "three, all long" TOP 0 "" "$digits" "$letters" "$letters"
argument_form "four, long fourth" TOP 0 "" 4 test-case --is-trace "$letters"
argument_form "four, all long" TOP 0 "" "$digits" "$digits" "$digits" "$digits"

if ((failures)); then
  echo "$failures stress check(s) failed"
  exit 1
fi
echo "all stress checks passed"
