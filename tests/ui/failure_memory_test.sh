#!/usr/bin/env bash
# The resident size of the real program over many failure boxes, under Xvfb
# and openbox, driven through X as a user drives it: "abc" in the frequency
# field and a click on "Go", then Return to close each box and Return on "Go"
# (which has the focus again) for the next. After a warm-up, which also uses
# up the free space that start-up leaves in the heap, the resident size may
# grow by at most MAX_BYTES_PER_BOX a box on average.
#
# The offscreen platform cannot show this: its theme puts no icons on a
# dialog's buttons, and a box closed before it is drawn draws no icon.
#
#   failure_memory_test.sh PROGRAM [BOXES [WARMUP [MAX_BYTES_PER_BOX]]]
set -euo pipefail
program=$1
boxes=${2:-300}
warmup=${3:-200}
max_per_box=${4:-600}
. "$(dirname "$0")/../support/session.sh"

start_desktop 1280x1024x24

"$program" >"$work/program.log" 2>&1 &
pid=$!
pids+=($pid)
window=$(veltrano_window) || fail "no window captioned 'Veltrano V1.0'"

# Waits until the window with the focus is captioned NAME (up to 20 s).
wait_active() {
  local want=$1 got=""
  for _ in $(seq 2000); do
    got=$(xdotool getactivewindow getwindowname 2>/dev/null || true)
    [ "$got" = "$want" ] && return 0
    sleep 0.01
  done
  fail "the active window is '$got', not '$want'"
}

rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
heap_kib() { awk '/\[heap\]/ {h = 1; next} h && /^Rss:/ {print $2; exit}' "/proc/$pid/smaps"; }

# A failure box is captioned with the application title.
title=$(basename "$program")
wait_active "Veltrano V1.0"
# The field has the focus with its text selected: typing replaces it.
xdotool type --delay 20 abc
xdotool mousemove --window "$window" 340 60 click 1
total=$((warmup + boxes))
for ((i = 1; i <= total; i++)); do
  wait_active "$title"
  xdotool key Return
  wait_active "Veltrano V1.0"
  [ "$i" -eq "$warmup" ] && before=$(rss_kib)
  [ $((i % 100)) -eq 0 ] && echo "$i boxes: VmRSS $(rss_kib) KiB, heap $(heap_kib) KiB"
  [ "$i" -lt "$total" ] && xdotool key Return
done
after=$(rss_kib)
kill -0 "$pid" 2>/dev/null || fail "the program ended"
per_box=$(((after - before) * 1024 / boxes))
echo "VmRSS $before KiB after $warmup boxes, $after KiB after $total: $per_box bytes a box"
[ "$per_box" -le "$max_per_box" ] ||
  fail "the resident size grew by $per_box bytes a box (at most $max_per_box)"
echo "ok: the resident size stays flat over failure boxes"
