"""Reads what each PC left behind into the same observations, normalises
only what must differ between them, and shows where they disagree side by
side.

What must differ:
- the shells' own lines: the virtual PC's shell shows its prompt and the
  command typed; DOSBox runs a batch file with ECHO OFF. Rows that begin
  with the prompt are blanked on the virtual PC's screens, and the cursor is
  compared only as "put back or not".
- the block's fields that hold the clock and the date, segments, saved
  vectors, the resident code itself and the resident stack (LEFT_OUT).
- on the blank screen, the message's row: where it is along its path
  depends on when the ticks fell.
"""

from __future__ import annotations

import difflib
import re
import sys
from collections import Counter
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "dosbox" / "harness"))
import screen_dump  # noqa: E402

PROMPT = "C:\\>"
VIDEO_LINE = re.compile(r"^mode [0-9A-F]{2}h page \d+ columns \d+$")

# Fields of the block left out, each for the reason given.
LEFT_OUT = {
    # the clock and the date: DOSBox runs on the host's time
    "clock_minute", "clock_hour", "ticks_to_minute", "dos_seconds", "date_text",
    "blank_minutes", "blank_hours", "total_minutes", "total_hours",
    # segments and the vectors saved at installation: where DOS put things
    "resident_segment", "indos_flag", "critical_error_flag", "critical_error_vector_kept",
    "hook_table", "hook_table.prev_int11",
    "hook_table.prev_int16", "hook_table.prev_int1c", "hook_table.prev_int21",
    # the extended memory driver's entry and the handle it gave: each PC's own
    "xms_entry", "xms_handle",
    # the code: the virtual PC runs the handlers natively, the real build
    # holds its machine code here (the password code's area holds the saved
    # cells of a copy without a password, each shell's own screen)
    "resident_code_before", "resident_code_after", "password_code",
    # the resident stack (the notice's bytes once installed) and the stack
    # pointer saved on the way in: what lies there is each machine's own
    "notice_text", "saved_sp", "saved_ss",
    # the DOS calls the hook has seen: the shells and the driver make their
    # own (a count-down to the next clock refresh, the last function)
    "refresh_countdown", "dos_function_entered",
    # where each shell left the cursor when the screen was saved
    "saved_cursor",
    # how far the idle count has run since the last key read: a tick may fall
    # before the block is read, the more often since the kept part is copied
    # into upper memory at installation (idle_reload, which the count starts
    # from, stays in)
    "idle_countdown",
    # the brackets' scratch word for the return address: the virtual PC's
    # registers hold the handler's own offset there, the real build's
    # record no instruction pointer
    "entry_return",
}
# Left out while blank: how far the idle and move counts have run and where
# the message is along its path depend on when the ticks fell.
LEFT_OUT_WHILE_BLANK = {"idle_countdown", "move_countdown", "msg_row", "msg_column", "move_phase"}
# Left out once a copy is resident: the last key read through the hook, the
# read function its caller used, and the idle countdown that each such read
# reloads and the ticks run down from there. The virtual PC's shell reads
# its command lines through the keyboard; DOSBox's batch file does not.
LEFT_OUT_WHILE_RESIDENT = {"last_key", "key_read_function", "idle_countdown"}
# The request for a mouse report, raised every fourth tick and taken at the
# next keyboard call: whether it is up when the block is read is a matter of
# when the ticks fell. The rest of state_flags is compared.
MOUSE_DUE = 0x04


class ReadError(Exception):
    pass


# ---- the virtual PC ------------------------------------------------------

def read_virtual(stdout, reads):
    """The script's output cut into (label, kind) pieces: label -> lines for
    lines and blocks, label -> {"text": rows, "attrs": rows} for screens."""
    lines = stdout.splitlines()
    at = 0
    seen = {}

    def take():
        nonlocal at
        if at >= len(lines):
            raise ReadError("the virtual PC's script printed less than its commands ask for")
        at += 1
        return lines[at - 1]

    for label, kind in reads:
        if kind == "line":
            seen.setdefault(label, []).append(take())
        elif kind == "attrs":
            seen[label]["attrs"].append(bytes(int(word, 16) for word in take().split()))
        elif kind in ("screen", "block"):
            rows = []
            while at < len(lines) and not VIDEO_LINE.match(lines[at]):
                rows.append(take())
            seen[label] = {"text": rows, "attrs": []} if kind == "screen" else rows
    return seen


def virtual_screen(seen):
    rows = list(seen["text"])
    rows += [""] * (len(seen["attrs"]) - len(rows))
    text = [row.ljust(80)[:80] for row in rows]
    return screen_dump.Screen(80, text, seen["attrs"])


def shell_cells(screen, typed):
    """The cells the virtual PC's shell wrote: on each row that begins with
    its prompt, the prompt and the command typed behind it (one of `typed`),
    or the prompt alone. Row -> number of cells from column 0."""
    cells = {}
    for row, text in enumerate(screen.text):
        if text.startswith(PROMPT):
            commands = [PROMPT + command for command in typed if text.startswith(PROMPT + command)]
            cells[row] = max((len(c) for c in commands), default=len(PROMPT))
    return cells


def without_cells(screen, cells):
    """The screen with those cells' characters blanked (their attributes
    stay: the shell writes with the attribute a cell already has)."""
    text = list(screen.text)
    for row, count in cells.items():
        if row < len(text):
            text[row] = " " * count + text[row][count:]
    return screen_dump.Screen(screen.columns, text, screen.attributes)


def virtual_cursor(line):
    match = re.fullmatch(r"row (\d+) column (\d+)", line)
    return (int(match.group(1)), int(match.group(2))) if match else line


def virtual_save_file(line):
    return "missing" if line == "missing" else "exists"


# ---- DOSBox ----------------------------------------------------------------

def dosbox_cursors(log_lines):
    cursors = []
    for line in log_lines:
        match = re.fullmatch(r"cursor ([0-9A-F]{2}) ([0-9A-F]{2})", line)
        if match:
            cursors.append((int(match.group(1), 16), int(match.group(2), 16)))
    return cursors


def dosbox_save_files(log_lines):
    return ["exists" if line.startswith("exists ") else "missing"
            for line in log_lines if line.startswith(("exists ", "missing "))]


# ---- both ------------------------------------------------------------------

def dos_text_lines(data):
    if data is None:
        return ["(no file)"]
    text = data.decode("cp437").replace("\r\n", "\n").replace("\a", "")
    return [line.rstrip() for line in text.split("\n")]


def file_lines(data):
    """A text file's lines up to its end-of-file mark (Ctrl-Z), or its bytes
    in hex when it holds other control characters. DOSBox's COPY CON keeps
    the Ctrl-Z and the line end behind it; DOS's stops at the mark."""
    if data is None:
        return ["(no file)"]
    text = data.split(b"\x1a", 1)[0]
    if all(byte >= 0x20 or byte in (0x0D, 0x0A) for byte in text):
        return dos_text_lines(text)
    return [text.hex(" ")]


def block_lines(lines, resident_before, blank=False):
    """The block's lines, the fields that must differ left out;
    `resident_before` says whether a copy was resident while the shells read
    this step's command line."""
    if not lines or lines == ["no resident copy"]:
        return ["no resident copy"]
    left_out = LEFT_OUT | (LEFT_OUT_WHILE_RESIDENT if resident_before else set())
    if blank:
        left_out |= LEFT_OUT_WHILE_BLANK
    return [_without_mouse_request(_without_prompt(_without_salt(line)))
            for line in lines if line.partition(" ")[0] not in left_out]


def _without_mouse_request(line):
    name, _, value = line.partition(" ")
    if name != "state_flags" or not value.isdigit():
        return line
    return f"{name} {int(value) & ~MOUSE_DUE} (the mouse report's request left out)"


# The top row as line_save holds it while the menu covers it: the virtual PC's
# shell has its prompt there after CLS, DOSBox's batch file an empty row.
PROMPT_CELLS = "".join(f"{ord(c):02X}07" for c in PROMPT)
BLANK_CELLS = "2007" * len(PROMPT)


def _without_prompt(line):
    """The shell's prompt saved with the top row shows as the blank cells it
    covers, as on the screens."""
    name, _, value = line.partition(" ")
    if name != "line_save" or not value.startswith(PROMPT_CELLS):
        return line
    return f"{name} {BLANK_CELLS}{value[len(PROMPT_CELLS):]}"


def _without_salt(line):
    """A password is kept hashed with a salt taken from the clock at start:
    only whether one is set can agree."""
    name, _, value = line.partition(" ")
    if name != "password":
        return line
    return "password (set, salted from the clock)" if value else "password (none)"


def screen_lines(screen):
    out = []
    for row, (text, attrs) in enumerate(zip(screen.text, screen.attributes)):
        out.append(f"{row:2} {text.rstrip()}")
    for row, attrs in enumerate(screen.attributes):
        out.append(f"{row:2} attributes {screen_dump.run_lengths(attrs)}")
    return out


def blank_screen_lines(screen):
    """The fill and, row by row without the row's number, the cells that are
    not the fill: the message's column, text and attributes."""
    cells = Counter()
    for text, attrs in zip(screen.text, screen.attributes):
        cells.update(zip(text, attrs))
    if not cells:
        return ["(no screen)"]
    (fill_char, fill_attr), _ = cells.most_common(1)[0]
    out = [f"fill {fill_char!r} attribute {fill_attr:02X}"]
    for text, attrs in zip(screen.text, screen.attributes):
        columns = [c for c, cell in enumerate(zip(text, attrs)) if cell != (fill_char, fill_attr)]
        if columns:
            first, last = columns[0], columns[-1] + 1
            out.append(f"column {first}: {text[first:last]!r} attributes "
                       f"{screen_dump.run_lengths(attrs[first:last])}")
    return out


def cursor_put_back(before, after):
    return ["put back"] if before == after else [f"before {before}, after {after}"]


def side_by_side(label, left, right, width=58, real="DOSBox"):
    """The two sides' lines in two columns, '|' where they agree and '!' where
    they do not, with two agreeing lines of context around each change."""
    out = [f"== {label}", f"   {'the virtual PC':<{width}} ! {real}"]
    matcher = difflib.SequenceMatcher(a=left, b=right, autojunk=False)
    for group in matcher.get_grouped_opcodes(2):
        for tag, i1, i2, j1, j2 in group:
            if tag == "equal":
                for line in left[i1:i2]:
                    out.append(f"   {line[:width]:<{width}} | {line[:width]}")
                continue
            a, b = left[i1:i2], right[j1:j2]
            for k in range(max(len(a), len(b))):
                x = a[k] if k < len(a) else ""
                y = b[k] if k < len(b) else ""
                out.append(f"   {x[:width]:<{width}} ! {y[:width]}")
        out.append("   ...")
    return out


def differences(virtual, dosbox, real="DOSBox"):
    """Every observation on which the two disagree, shown side by side."""
    shown = []
    for label in virtual:
        left, right = virtual[label], dosbox.get(label, ["(not observed)"])
        if left != right:
            shown += side_by_side(label, left, right, real=real)
    return shown
