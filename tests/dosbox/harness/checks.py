"""The checks a case makes on drive C: after DOSBox has run. Each returns a
list of failures, every one a message that shows what was expected and what
was there."""

from __future__ import annotations

import difflib
import re
import subprocess
from pathlib import Path

import screen_dump
from case_file import ATTRS_LINE, VALUES_LINE


class Drive:
    """The folder DOSBox had as drive C:. DOS names are matched without
    regard to case."""

    def __init__(self, folder: Path):
        self.folder = folder

    def find(self, name):
        for path in self.folder.iterdir():
            if path.name.upper() == name.upper():
                return path
        return None

    def data(self, name):
        path = self.find(name)
        if path is None:
            raise CheckFailed(f"{name} is not on drive C:")
        return path.read_bytes()

    def screen(self, name):
        try:
            return screen_dump.decode(self.data(name))
        except ValueError as error:
            raise CheckFailed(f"{name} is not a screen dump: {error}") from None

    def text_lines(self, name):
        """A text file's lines (a screen dump's rows), trailing blanks and
        trailing empty lines left off."""
        if screen_dump.is_screen_dump(name):
            return self.screen(name).text_rows()
        text = self.data(name).decode("cp437").replace("\r\n", "\n")
        lines = [line.rstrip() for line in text.split("\n")]
        while lines and not lines[-1]:
            lines.pop()
        return lines


class CheckFailed(Exception):
    pass


def _matches(expected, actual, whole):
    """An expected line is the text itself or, after '~', a regular
    expression: the whole line must match it, or (whole=False) part of it."""
    if expected.startswith("~"):
        pattern = re.compile(expected[1:])
        return bool(pattern.fullmatch(actual) if whole else pattern.search(actual))
    return expected == actual if whole else expected in actual


def _filled(lines):
    """The lines that are not blank."""
    return [line for line in lines if line.strip()]


def _show(lines):
    return "\n".join(f"    |{line}" for line in lines) if lines else "    (empty)"


def check_lines(drive, check):
    name = check.arguments[0]
    actual = drive.text_lines(name)
    expected = [line.rstrip() for line in check.body]
    if len(actual) == len(expected) and all(map(_matches, expected, actual, [True] * len(actual))):
        return []
    # A pattern that matches its line shows as that line, so the diff marks
    # only the lines that differ.
    shown = [
        line if index >= len(actual) or not _matches(line, actual[index], True) else actual[index]
        for index, line in enumerate(expected)
    ]
    diff = difflib.unified_diff(shown, actual, "expected", name, lineterm="", n=2)
    return [f"{name} differs:\n" + "\n".join("    " + line for line in diff)]


def check_contains(drive, check):
    name = check.arguments[0]
    actual = drive.text_lines(name)
    position = 0
    for wanted in (line.rstrip() for line in _filled(check.body)):
        found = next(
            (index for index in range(position, len(actual))
             if _matches(wanted, actual[index], False)),
            None,
        )
        if found is None:
            where = f"after line {position}" if position else "anywhere"
            return [f"{name} does not have {wanted!r} {where}; it holds:\n{_show(actual)}"]
        position = found + 1
    return []


def check_lacks(drive, check):
    """No line of the file has any of these lines (patterns) in it."""
    name = check.arguments[0]
    lines = drive.text_lines(name)
    return [f"{name} has {expected!r} in its line {number}: {line!r}"
            for expected in _filled(check.body)
            for number, line in enumerate(lines, 1) if _matches(expected, line, whole=False)]


def check_attrs(drive, check):
    name = check.arguments[0]
    screen = drive.screen(name)
    failures = []
    for line in _filled(check.body):
        match = ATTRS_LINE.match(line)
        first = int(match.group(1))
        last = int(match.group(2) or first)
        try:
            wanted = screen_dump.parse_run_lengths(match.group(3), screen.columns)
        except ValueError as error:
            raise CheckFailed(f"[attrs {name}]: {line!r}: {error}") from None
        if last >= len(screen.attributes) or first > last:
            failures.append(f"{name} has rows 0-{len(screen.attributes) - 1}, not {first}-{last}")
            continue
        for row in range(first, last + 1):
            if screen.attributes[row] != wanted:
                failures.append(
                    f"{name} row {row} attributes: expected {screen_dump.run_lengths(wanted)}, "
                    f"got {screen_dump.run_lengths(screen.attributes[row])}\n"
                    f"    text |{screen.text[row]}|"
                )
    return failures


def check_same(drive, check):
    first, second = check.arguments
    a, b = drive.data(first), drive.data(second)
    if a == b:
        return []
    if len(a) != len(b):
        return [f"{first} ({len(a)} bytes) and {second} ({len(b)} bytes) differ in size"]
    # The offsets listed under the header may differ.
    excepted = {int(word, 16) for line in _filled(check.body) for word in line.split()}
    offset = next((index for index in range(len(a))
                   if a[index] != b[index] and index not in excepted), None)
    if offset is None:
        return []
    where = f"byte {offset:X}h"
    if screen_dump.is_screen_dump(first):
        where += f" ({screen_dump.describe_cell(a, offset)})"
    message = (f"{first} and {second} differ first at {where}: "
               f"{a[offset]:02X} against {b[offset]:02X}")
    if screen_dump.is_screen_dump(first) and screen_dump.is_screen_dump(second):
        rows = zip(drive.screen(first).text, drive.screen(second).text)
        changed = [f"    row {n}: |{x.rstrip()}| against |{y.rstrip()}|"
                   for n, (x, y) in enumerate(rows) if x != y]
        message += "\n" + ("\n".join(changed) if changed
                           else "    (the text is the same; attributes differ)")
    return [message]


def check_exists(drive, check):
    names = [line.strip() for line in _filled(check.body)]
    return [f"{name} is not on drive C:" for name in names if drive.find(name) is None]


def check_missing(drive, check):
    names = [line.strip() for line in _filled(check.body)]
    return [f"{name} is still on drive C:" for name in names if drive.find(name)]


def check_values(drive, check):
    name = check.arguments[0]
    lines = drive.text_lines(name)
    failures = []
    for line in _filled(check.body):
        match = VALUES_LINE.match(line)
        if not match:
            failures.append(f"[values] line {line!r} names symbols the harness was not given")
            continue
        word, rise = match.group(1), match.group(2)
        low, high = int(match.group(3), 16), int(match.group(4), 16)
        values = []
        for logged in lines:
            words = logged.split()
            if words and words[0] == word:
                try:
                    values.append(int(words[-1], 16))
                except ValueError:
                    failures.append(f"{name}: {logged!r} does not end in a hex number")
        if rise:
            values = [later - earlier for earlier, later in zip(values, values[1:])]
        what = f"rise between `{word}` lines" if rise else f"`{word}` value"
        if not values:
            failures.append(f"{name} has no {what}; it holds:\n{_show(lines)}")
        for value in values:
            if not low <= value <= high:
                failures.append(f"{name}: a {what} is {value:X}, not within {low:X}-{high:X}")
    return failures


# The tool that shows a dumped block's fields as the virtual PC's `field`
# command does (run_case.py sets it).
BLOCK_FIELD = None


def check_fields(drive, check):
    """Each `NAME VALUE` line: the field NAME of the block dumped in the file
    shows VALUE."""
    if BLOCK_FIELD is None:
        raise CheckFailed("[fields] needs the block field tool (--block-field)")
    path = drive.find(check.arguments[0])
    if path is None:
        raise CheckFailed(f"{check.arguments[0]} is not on drive C:")
    wanted = [line.split(None, 1) for line in _filled(check.body)]
    shown = subprocess.run([str(BLOCK_FIELD), str(path)] + [name for name, _ in wanted],
                           capture_output=True, text=True)
    if shown.returncode != 0:
        raise CheckFailed(f"{check.arguments[0]}: {shown.stderr.strip()}")
    failures = []
    for (name, value), got in zip(wanted, shown.stdout.splitlines()):
        if got != value.strip():
            failures.append(f"{check.arguments[0]}: field {name} is {got}, expected {value.strip()}")
    return failures


CHECKS = {
    "fields": check_fields,
    "lines": check_lines,
    "contains": check_contains,
    "lacks": check_lacks,
    "attrs": check_attrs,
    "same": check_same,
    "exists": check_exists,
    "missing": check_missing,
    "values": check_values,
}


def run_check(drive, check):
    try:
        return CHECKS[check.kind](drive, check)
    except CheckFailed as failure:
        return [str(failure)]
