#!/usr/bin/env bash
# Measures the CPU an idle interactive session takes: quorvel-pc runs in a
# tmux pane at the DOS prompt for a few seconds and its user and system time
# are read from /proc.
#   measure_idle_cpu.sh PATH-TO-quorvel-pc [SECONDS]
set -eu
program=$1
seconds=${2:-5}
socket=$(mktemp -u /tmp/quorvel-idle-XXXXXX)
drive=$(mktemp -d)
trap 'tmux -S "$socket" kill-server >/dev/null 2>&1; rm -rf "$drive" "$socket"' EXIT
tmux -S "$socket" new-session -d -s idle -x 100 -y 30 \
    "exec $program --clock '2026-01-05 09:00:00' --drive C=$drive"
sleep 1
pid=$(tmux -S "$socket" display -p -t idle '#{pane_pid}')
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "idle session: %.2f%% of one core over %d s\n", 100 * t / hz / s, s }'
