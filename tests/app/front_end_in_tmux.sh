#!/usr/bin/env bash
# Drives quorvel-pc's interactive front end in a real terminal (a tmux pane
# on a private server): keys typed there reach the PC's programs, the PC's
# screen and the status line are drawn, Alt+letter arrives as one key, and
# the prefix key's quit leaves the terminal as it was.
#   front_end_in_tmux.sh PATH-TO-quorvel-pc
set -u
program=$1
if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: skipped"
    exit 77
fi

socket=$(mktemp -u /tmp/quorvel-tmux-XXXXXX)
drive=$(mktemp -d)
cleanup() {
    tmux -S "$socket" kill-server >/dev/null 2>&1
    rm -rf "$drive" "$socket"
}
trap cleanup EXIT

t() { tmux -S "$socket" "$@"; }
screen() { t capture-pane -p -t front; }
fail() {
    echo "FAILED: $1"
    echo "--- the pane:"
    screen
    exit 1
}
# Waits until the pane shows the text (a fixed string), at most ten seconds.
wait_for() {
    for _ in $(seq 1 100); do
        if screen | grep -qF -- "$1"; then
            return 0
        fi
        sleep 0.1
    done
    fail "the pane never showed \"$1\""
}

t new-session -d -s front -x 100 -y 30 \
    "TERM=xterm-256color COLORTERM= $program --clock '2026-01-05 09:00:00' --drive C=$drive; echo \"EXITED \$?\"; sleep 60" \
    || fail "tmux did not start"

wait_for 'C:\>'
wait_for '2026-01-05 09:00'
wait_for 'VGA │ DOS 5.00'
[ "$(t display -p -t front '#{alternate_on}')" = 1 ] || fail "the PC is not on the alternate screen"

t send-keys -t front 'echo typed in tmux' Enter
wait_for 'typed in tmux'
# The echo's output on a line of its own, below the command line.
screen | grep -qx 'typed in tmux' || fail "the echo's output is not on its own line"

t send-keys -t front 'KEYS' Enter
wait_for 'Esc twice ends'
t send-keys -t front M-m
wait_for '3200h'
t send-keys -t front F1
wait_for '3B00h'
t send-keys -t front Escape
sleep 0.3
t send-keys -t front Escape
wait_for '011Bh'
sleep 0.3
[ "$(screen | grep -c '011Bh')" = 2 ] || fail "two lone Esc keys did not arrive as two keys"

t send-keys -t front C-]
t send-keys -t front s
wait_for 'Scroll Lock'
t send-keys -t front C-]
t send-keys -t front s
for _ in $(seq 1 50); do
    screen | grep -qF 'Scroll Lock' || break
    sleep 0.1
done
screen | grep -qF 'Scroll Lock' && fail "Scroll Lock off still shows a mark"

# QUORVEL blanks the screen a virtual minute later (the speed keys make
# that a moment), a key gives it back, and Alt-M opens its menu in its
# colours: black on light grey.
t send-keys -t front 'QUORVEL T1' Enter
wait_for 'is now resident'
t send-keys -t front C-] f
wait_for '10×'
t send-keys -t front C-] f
wait_for '100×'
wait_for 'Quorvel ON!'
screen | grep -qF 'is now resident' && fail "the screen did not blank"
# While QUORVEL keeps the screen blank the terminal is dark: no lit status
# line, no cursor.
for _ in $(seq 1 50); do
    [ -z "$(screen | sed -n 26p)" ] && [ "$(t display -p -t front '#{cursor_flag}')" = 0 ] && break
    sleep 0.1
done
[ -z "$(screen | sed -n 26p)" ] || fail "the status line stays lit on the blank screen"
[ "$(t display -p -t front '#{cursor_flag}')" = 0 ] || fail "the cursor shows on the blank screen"
t send-keys -t front Space
wait_for 'is now resident'
wait_for '│ 1× │'
[ "$(t display -p -t front '#{cursor_flag}')" = 1 ] || fail "the cursor did not come back"
# A bell of the PC (Ctrl-G echoed) rings the terminal's bell.
t set-option -t front monitor-bell on >/dev/null
t send-keys -t front 'echo ' C-g Enter
for _ in $(seq 1 50); do
    [ "$(t display -p -t front '#{window_bell_flag}')" = 1 ] && break
    sleep 0.1
done
[ "$(t display -p -t front '#{window_bell_flag}')" = 1 ] || fail "the PC's bell did not ring the terminal's"
t send-keys -t front 'cls' Enter
sleep 0.3
t send-keys -t front M-m
wait_for 'Display new, Clear'
t capture-pane -p -e -t front | head -1 | grep -qF $'\e[30m\e[47m<esc> exit' ||
    fail "the menu is not black on light grey"
t send-keys -t front Escape
sleep 0.3
screen | grep -qF 'Display new' && fail "Esc did not close the menu"

# On a terminal smaller than the PC's screen (80×24, the usual default) the
# view follows the cursor: the line typed on stays in view just above the
# status line, which keeps the hint to the front end's keys in sight.
t resize-window -t front -x 80 -y 24
wait_for "Smaller than the PC's 80×25 screen"
for i in $(seq 1 14); do
    t send-keys -t front "echo line $i" Enter
done
wait_for 'line 14'
t send-keys -t front 'echo last'
for _ in $(seq 1 60); do
    [ "$(screen | sed -n 23p)" = 'C:\>echo last' ] && break
    sleep 0.1
done
[ "$(screen | sed -n 23p)" = 'C:\>echo last' ] || fail "the line typed on is not in view at 80×24"
[ "$(t display -p -t front '#{cursor_y}')" = 22 ] || fail "the cursor is not on the line typed on"
sleep 3.5
screen | tail -1 | grep -qF 'Ctrl-] ? for keys' || fail "the hint to the keys is not in sight at 80×24"
t send-keys -t front Escape
sleep 0.3
t send-keys -t front C-]
wait_for 'Ctrl-] pressed'
t send-keys -t front Escape
t resize-window -t front -x 100 -y 30
sleep 0.5
screen | sed -n 26p | grep -qF 'VGA │ DOS 5.00' || fail "no status line below the PC's screen"

t send-keys -t front C-]
t send-keys -t front q
wait_for 'EXITED 0'
[ "$(t display -p -t front '#{alternate_on}')" = 0 ] || fail "the terminal was left on the alternate screen"

# A machine fault (JUMP to an address where no routine stands) ends it with
# exit code 3, the terminal restored and the fault's message shown.
t new-session -d -s fault -x 100 -y 30 \
    "TERM=xterm-256color $program --drive C=$drive; echo \"EXITED \$?\"; sleep 60" ||
    fail "tmux did not start the fault session"
for _ in $(seq 1 100); do
    t capture-pane -p -t fault | grep -qF 'C:\>' && break
    sleep 0.1
done
t send-keys -t fault 'JUMP 1234:5678' Enter
for _ in $(seq 1 100); do
    t capture-pane -p -t fault | grep -qF 'EXITED' && break
    sleep 0.1
done
t capture-pane -p -t fault | grep -qF 'EXITED 3' || fail "a machine fault did not end with 3"
t capture-pane -p -t fault | grep -qF 'machine fault: jump to 1234:5678 where no routine stands' ||
    fail "the machine fault's message is not shown"
[ "$(t display -p -t fault '#{alternate_on}')" = 0 ] ||
    fail "a machine fault left the terminal on the alternate screen"

# Every signal that ends it puts the terminal back: cooked mode with echo,
# the normal screen, autowrap and the cursor.
pid_file=$drive/quorvel-pc.pid
ended_by() {
    local signal=$1 code=$2 session=killed-$1
    rm -f "$pid_file"
    t new-session -d -s "$session" -x 100 -y 30 \
        "TERM=xterm-256color bash -c 'echo \$\$ > $pid_file; exec $program --drive C=$drive'; echo \"EXITED \$?\"; sleep 60" ||
        fail "tmux did not start a session for SIG$signal"
    for _ in $(seq 1 100); do
        t capture-pane -p -t "$session" | grep -qF 'C:\>' && break
        sleep 0.1
    done
    local child
    child=$(cat "$pid_file" 2>/dev/null)
    [ -n "$child" ] || fail "quorvel-pc is not running for SIG$signal"
    kill "-$signal" "$child"
    for _ in $(seq 1 100); do
        t capture-pane -p -t "$session" | grep -qF 'EXITED' && break
        sleep 0.1
    done
    t capture-pane -p -t "$session" | grep -qF "EXITED $code" || fail "SIG$signal did not end quorvel-pc with $code"
    [ "$(t display -p -t "$session" '#{alternate_on} #{wrap_flag} #{cursor_flag}')" = "0 1 1" ] ||
        fail "SIG$signal left the terminal on the alternate screen, without autowrap or cursor"
    local modes
    modes=$(stty -F "$(t display -p -t "$session" '#{pane_tty}')" -a)
    echo "$modes" | grep -qw -- 'icanon' && echo "$modes" | grep -qw -- 'echo' ||
        fail "SIG$signal left the terminal raw"
}
ended_by TERM 143
ended_by USR1 138
ended_by ALRM 142
ended_by PIPE 141

# Stopped by job control (kill -TSTP, as Ctrl-Z would from a shell) it gives
# the terminal back to the shell; fg takes it again in raw mode and redraws.
t new-session -d -s job -x 100 -y 30 "bash --norc --noprofile -i" || fail "tmux did not start a shell"
sleep 0.5
rm -f "$pid_file"
t send-keys -t job "sh -c 'echo \$\$ > $pid_file; exec $program --drive C=$drive'" Enter
for _ in $(seq 1 100); do
    t capture-pane -p -t job | grep -qF 'C:\>' && break
    sleep 0.1
done
child=$(cat "$pid_file" 2>/dev/null)
[ -n "$child" ] || fail "quorvel-pc is not running under the shell"
kill -TSTP "$child"
for _ in $(seq 1 100); do
    t capture-pane -p -t job | grep -qF 'Stopped' && break
    sleep 0.1
done
t capture-pane -p -t job | grep -qF 'Stopped' || fail "SIGTSTP did not stop quorvel-pc"
[ "$(t display -p -t job '#{alternate_on} #{wrap_flag}')" = "0 1" ] ||
    fail "a stopped quorvel-pc kept the alternate screen"
t send-keys -t job 'fg' Enter
for _ in $(seq 1 100); do
    t capture-pane -p -t job | grep -qF 'C:\>' && break
    sleep 0.1
done
[ "$(t display -p -t job '#{alternate_on}')" = 1 ] || fail "fg did not take the alternate screen again"
# The prefix key works without Enter: the terminal is raw again.
t send-keys -t job C-] '?'
for _ in $(seq 1 50); do
    t capture-pane -p -t job | grep -qF 'press Ctrl-] and then' && break
    sleep 0.1
done
t capture-pane -p -t job | grep -qF 'press Ctrl-] and then' || fail "after fg the keys wait for Enter"
t send-keys -t job Space
t send-keys -t job C-] q
for _ in $(seq 1 50); do
    [ "$(t display -p -t job '#{alternate_on}')" = 0 ] && break
    sleep 0.1
done
[ "$(t display -p -t job '#{alternate_on}')" = 0 ] || fail "quorvel-pc did not quit after fg"
echo "the front end drew the PC and took its keys in tmux"
