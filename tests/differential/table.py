"""The table of cases that drives both PCs: the virtual PC (quorvel-pc
--script) and DOSBox (the DOSBox harness with DRIVER.COM).

A case starts with `case NAME` and lists its steps, one a line; `#` lines
and blank lines are skipped. Keys are BIOS key values in hex (scan code,
character): 3200 is Alt-M, 1C0D Enter.

    run ARGS       QUORVEL ARGS, its standard output to a file: the output,
                   the exit code, and the resident block afterwards
    tool ARGS      QUORVEL ARGS on a cleared screen, writing to the screen:
                   the screen, the exit code, and the block afterwards
    keys HHHH ...  keys in the BIOS buffer before the next run or tool
    blank ARGS     installs with ARGS, waits for the blank and the first
                   move: the screen before, the blank screen (the fill, the
                   message's text and attributes, not its row), the block
                   while blank, the save file, and the screen and cursor
                   given back after a key
    mousewake ARGS as blank, but a mouse move gives the screen back (column
                   5, row 3), and the block afterwards is read too
    menu HHHH ...  a program reads a key with these keys in the buffer while
                   QUORVEL is resident: the key it gets, the screen after
                   and the block
    shell LINE     a command line for the shell, its standard output to a
                   file: the output
    quiet LINE     the same, its output not compared: the shells' own
                   messages, such as COPY's count, differ
    line NAME TEXT a line of the file NAME, laid on drive C: before the case
                   runs (TEXT is taken as it is: %, < and > included)
    show NAME      the bytes of the file NAME at the end of the case
    skip freedos REASON
                   the case is not compared with FreeDOS, and why
"""

from __future__ import annotations

import re
from dataclasses import dataclass, field

KEY = re.compile(r"^[0-9A-Fa-f]{4}$")
NAME = re.compile(r"^[a-z0-9_]+$")
FILE_NAME = re.compile(r"^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$")
# The BIOS key buffer holds 15 keys.
MOST_KEYS = 15
# Both PCs' command lines hold at most 127 bytes; the file name and the
# redirection take some.
LONGEST_ARGS = 100


class TableError(Exception):
    pass


@dataclass
class Step:
    kind: str  # run, tool, blank, menu, shell, quiet, line, show
    args: str = ""
    text: str = ""  # line: the file's line
    keys: list[int] = field(default_factory=list)
    line: int = 0


@dataclass
class Case:
    name: str
    line: int
    steps: list[Step] = field(default_factory=list)
    skips: dict[str, str] = field(default_factory=dict)  # PC: why the case is not run there


def _keys(text, where):
    words = text.split()
    if not words or not all(KEY.match(word) for word in words):
        raise TableError(f"{where}: keys are four hex digits each")
    if len(words) > MOST_KEYS:
        raise TableError(f"{where}: at most {MOST_KEYS} keys fit in the BIOS buffer")
    return [int(word, 16) for word in words]


def parse_table(text, path="cases"):
    cases = []
    pending_keys = None
    for number, raw in enumerate(text.splitlines(), start=1):
        line = raw.rstrip()
        where = f"{path}:{number}"
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        verb, _, rest = line.strip().partition(" ")
        if verb == "case":
            if not NAME.match(rest):
                raise TableError(f"{where}: a case name is small letters, digits and _")
            if any(case.name == rest for case in cases):
                raise TableError(f"{where}: a second case {rest}")
            if pending_keys is not None:
                raise TableError(f"{where}: keys with no run or tool after them")
            cases.append(Case(rest, number))
            continue
        if not cases:
            raise TableError(f"{where}: a step before the first case")
        if verb == "keys":
            pending_keys = _keys(rest, where)
            continue
        if verb == "skip":
            pc, _, reason = rest.partition(" ")
            if pc != "freedos" or not reason.strip():
                raise TableError(f"{where}: a skip is `skip freedos REASON`")
            cases[-1].skips[pc] = reason.strip()
            continue
        if verb not in ("run", "tool", "blank", "mousewake", "menu", "shell", "quiet", "line", "show"):
            raise TableError(f"{where}: no step {verb}")
        step = Step(verb, line=number)
        if verb in ("line", "show"):
            name, _, text = rest.partition(" ")
            if not FILE_NAME.match(name):
                raise TableError(f"{where}: {verb} names a file in capitals, 8.3")
            step.args, step.text = name, text
            if pending_keys is not None:
                raise TableError(f"{where}: keys go before a run, a tool or a shell line")
            cases[-1].steps.append(step)
            continue
        if verb == "menu":
            step.keys = _keys(rest, where)
        else:
            step.args = rest
            if len(rest) > LONGEST_ARGS or any(c in rest for c in "<>|%\t"):
                raise TableError(f"{where}: the arguments must be short and hold no < > | % or tab")
        if pending_keys is not None:
            if verb not in ("run", "tool", "shell", "quiet"):
                raise TableError(f"{where}: keys go before a run, a tool or a shell line")
            step.keys = pending_keys
            pending_keys = None
        cases[-1].steps.append(step)
    if pending_keys is not None:
        raise TableError(f"{path}: keys with no run or tool after them at the end")
    for case in cases:
        if not any(step.kind not in ("line", "show") for step in case.steps):
            raise TableError(f"{path}:{case.line}: case {case.name} has no steps")
    return cases
