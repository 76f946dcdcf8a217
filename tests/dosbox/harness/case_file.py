"""Reads a DOSBox case file: the DOS lines to run, the files to put on drive
C: first, DOSBox settings, and the checks that must hold afterwards.

A case file is a few sections, each a header line in brackets and the lines
under it; '#' lines before the first section describe the case. See
tests/dosbox/README.md for every section.
"""

from __future__ import annotations

import re
from dataclasses import dataclass, field

# The sections and what their header takes after the section's name.
HEADER_ARGUMENTS = {
    "dos": 0,
    "file": 1,
    "config": 0,
    "lines": 1,
    "contains": 1,
    "lacks": 1,
    "attrs": 1,
    "values": 1,
    "same": 2,
    "exists": 0,
    "missing": 0,
    "fields": 1,
    "pcs": None,  # one or more PC names
    "skip": 1,
}
# The PCs a case can run on: DOSBox, and FreeDOS in QEMU. A case without a
# [pcs] section runs on DOSBox alone.
PCS = ("dosbox", "freedos")
DEFAULT_PCS = ("dosbox",)
CHECKS = ("lines", "contains", "lacks", "attrs", "values", "same", "exists", "missing", "fields")
# A check that holds on one PC only names it first: [freedos: fields X.BIN].
HEADER = re.compile(r"^\[(?:(" + "|".join(PCS) + r"):\s*)?(" + "|".join(HEADER_ARGUMENTS)
                    + r")((?:\s+\S+)*)\s*\]\s*$")
SAME_LINE = re.compile(r"^\s*[0-9A-Fa-f]+(\s+[0-9A-Fa-f]+)*\s*$")
EXIT_CODE = re.compile(r"^exitcode\s+(\d+)\s*$", re.IGNORECASE)
DOS_NAME = re.compile(r"^[A-Za-z0-9_$~!#%&{}@^'()-]{1,8}(\.[A-Za-z0-9_$~!#%&{}@^'()-]{1,3})?$")
DEFAULT_TIMEOUT = 30
# The lines under [attrs NAME] and [values NAME].
ATTRS_LINE = re.compile(r"^\s*(\d+)(?:-(\d+))?\s*:\s*((?:[0-9A-Fa-f]{1,2}(?:\*\d+)?\s*)+)$")
VALUES_LINE = re.compile(r"^\s*(\S+)\s+(\+?)([0-9A-Fa-f]+)-([0-9A-Fa-f]+)\s*$")
# Before the harness puts the build's symbols in, a bound may name them: {NAME+F}.
VALUES_LINE_WITH_SYMBOLS = re.compile(
    r"^\s*(\S+)\s+(\+?)([0-9A-Fa-f]+|\{[^}]+\})-([0-9A-Fa-f]+|\{[^}]+\})\s*$")


class CaseError(Exception):
    """A case file that cannot be run as written."""


@dataclass
class DosLine:
    text: str
    case_line: int
    exit_code: int | None = None  # what its `exitcode N` line expects


@dataclass
class Check:
    kind: str
    arguments: list[str]
    body: list[str]
    case_line: int
    only_on: str | None = None  # the one PC it holds on, or None for every PC


@dataclass
class Case:
    description: list[str] = field(default_factory=list)
    dos: list[DosLine] = field(default_factory=list)
    files: dict[str, list[str]] = field(default_factory=dict)
    config: dict[tuple[str, str], str] = field(default_factory=dict)
    timeout: int = DEFAULT_TIMEOUT
    checks: list[Check] = field(default_factory=list)
    pcs: tuple[str, ...] = DEFAULT_PCS
    skips: dict[str, list[str]] = field(default_factory=dict)  # PC: why the case does not run there


def _without_trailing_blank_lines(lines):
    while lines and not lines[-1].strip():
        lines = lines[:-1]
    return lines


def _check_dos_name(name, where):
    if not DOS_NAME.match(name):
        raise CaseError(f"{where}: {name!r} is not a DOS file name (8.3, no path)")


def parse_case(text, path="case"):
    case = Case()
    sections = []  # (name, arguments, body, line number)
    for number, line in enumerate(text.splitlines(), 1):
        header = HEADER.match(line)
        if header:
            only_on, name = header.group(1), header.group(2)
            arguments = header.group(3).split()
            if only_on and name not in CHECKS:
                raise CaseError(f"{path}:{number}: only a check can be for one PC, not [{name}]")
            if HEADER_ARGUMENTS[name] is None:
                if not arguments:
                    raise CaseError(f"{path}:{number}: [{name}] names at least one PC")
            elif len(arguments) != HEADER_ARGUMENTS[name]:
                raise CaseError(
                    f"{path}:{number}: [{name}] takes {HEADER_ARGUMENTS[name]} name(s), "
                    f"not {len(arguments)}"
                )
            sections.append((name, arguments, [], number, only_on))
        elif sections:
            sections[-1][2].append(line)
        elif line.startswith("#") or not line.strip():
            case.description.append(line.lstrip("# "))
        else:
            raise CaseError(f"{path}:{number}: text before the first section: {line!r}")
    if not any(name == "dos" for name, *_ in sections):
        raise CaseError(f"{path}: no [dos] section, so nothing runs")
    for name, arguments, body, number, only_on in sections:
        where = f"{path}:{number}"
        body = _without_trailing_blank_lines(body)
        if name in ("pcs", "skip"):
            _read_pcs(case, name, arguments, body, where)
            continue
        for argument in arguments:
            _check_dos_name(argument, where)
        if name == "dos":
            _read_dos(case, body, number, path)
        elif name == "file":
            if arguments[0].upper() in case.files:
                raise CaseError(f"{where}: [file {arguments[0]}] is there twice")
            case.files[arguments[0].upper()] = body
        elif name == "config":
            _read_config(case, body, number, path)
        else:
            _check_body(name, body, where)
            case.checks.append(Check(name, arguments, body, number, only_on))
    for pc in case.skips:
        if pc in case.pcs:
            raise CaseError(f"{path}: the case both runs on {pc} and skips it")
    return case


def _read_pcs(case, name, arguments, body, where):
    """[pcs NAME...] names the PCs the case runs on; [skip NAME] says under
    it why the case does not run on that PC."""
    for pc in arguments:
        if pc.lower() not in PCS:
            raise CaseError(f"{where}: {pc!r} is not a PC ({', '.join(PCS)})")
    if name == "pcs":
        if case.pcs is not DEFAULT_PCS:
            raise CaseError(f"{where}: [pcs] is there twice")
        if body:
            raise CaseError(f"{where}: [pcs] takes no lines")
        case.pcs = tuple(pc.lower() for pc in arguments)
        return
    if not any(line.strip() for line in body):
        raise CaseError(f"{where}: [skip {arguments[0]}] needs the reason under it")
    case.skips[arguments[0].lower()] = body


def _check_body(name, body, where):
    """What a check's lines must look like, so that a slip in the case shows
    before DOSBox runs."""
    for line in (line for line in body if line.strip()):
        if name in ("exists", "missing"):
            _check_dos_name(line.strip(), where)
        elif name in ("attrs", "values"):
            if not (ATTRS_LINE if name == "attrs" else VALUES_LINE_WITH_SYMBOLS).match(line):
                form = {"attrs": "ROW: runs` or `FIRST-LAST: runs",
                        "values": "WORD MIN-MAX` or `WORD +MIN-MAX"}[name]
                raise CaseError(f"{where}: [{name}] line {line!r} is not `{form}`")
        elif name == "same":
            if not SAME_LINE.match(line):
                raise CaseError(f"{where}: [same] line {line!r} is not hex offsets")
        elif name == "fields":
            if len(line.split(None, 1)) != 2:
                raise CaseError(f"{where}: [fields] line {line!r} is not `NAME VALUE`")
        elif line.startswith("~"):
            try:
                re.compile(line[1:].rstrip())
            except re.error as error:
                raise CaseError(f"{where}: bad pattern {line!r}: {error}") from None


def _read_dos(case, body, first, path):
    for offset, line in enumerate(body, 1):
        number = first + offset
        exit_code = EXIT_CODE.match(line.strip())
        if exit_code:
            if not case.dos or case.dos[-1].exit_code is not None:
                raise CaseError(f"{path}:{number}: `exitcode` must follow the DOS line it checks")
            code = int(exit_code.group(1))
            if code > 255:
                raise CaseError(f"{path}:{number}: an exit code is at most 255")
            case.dos[-1].exit_code = code
        elif line.strip():
            case.dos.append(DosLine(line.rstrip(), number))


def _read_config(case, body, first, path):
    for offset, line in enumerate(body, 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        key, equals, value = line.partition("=")
        key, value = key.strip(), value.strip()
        where = f"{path}:{first + offset}"
        if not equals or not value:
            raise CaseError(f"{where}: a setting is `section.key = value` or `timeout = seconds`")
        if key == "timeout":
            if not value.isdigit() or not 1 <= int(value) <= 1800:
                raise CaseError(f"{where}: the timeout is 1 to 1800 seconds")
            case.timeout = int(value)
            continue
        section, dot, name = key.partition(".")
        if not dot or not section or not name:
            raise CaseError(f"{where}: {key!r} is not `section.key`")
        case.config[(section.lower(), name.lower())] = value
