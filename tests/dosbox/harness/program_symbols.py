"""The symbols of the linked QUORVEL.EXE, for case files that name offsets of
its layout: `{QUORVEL_NOTICE_TEXT}` or `{QUORVEL_RESIDENT_STACK_START-QUORVEL_NOTICE_TEXT}`
in a [file] section becomes the value in four hex digits, so a driver script
follows the layout of the build it tests."""

from __future__ import annotations

import re
import subprocess

REFERENCE = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*(?:\s*[-+]\s*(?:[A-Za-z_][A-Za-z0-9_]*|[0-9A-Fa-f]+))*)\}")
TERM = re.compile(r"\s*([-+]?)\s*([A-Za-z_][A-Za-z0-9_]*|[0-9A-Fa-f]+)")


class SymbolError(Exception):
    pass


def read_symbols(elf):
    """Name to value, from `nm` of the linked program."""
    listing = subprocess.run(["nm", str(elf)], check=True, capture_output=True, text=True).stdout
    symbols = {}
    for line in listing.splitlines():
        words = line.split()
        if len(words) == 3:
            symbols[words[2]] = int(words[0], 16)
    return symbols


# The lines of realpc/figures.sh that give the kept bytes, and their names.
FIGURES = {
    "kept resident, memory mode": "QUORVEL_KEPT_MEMORY_MODE",
    "kept resident, disk mode": "QUORVEL_KEPT_DISK_MODE",
    "with an EGA or VGA, memory mode": "QUORVEL_KEPT_MEMORY_MODE_VGA",
    "with an EGA or VGA, disk mode": "QUORVEL_KEPT_DISK_MODE_VGA",
}


def read_figures(script, elf, exe):
    """The build's own figures as symbols: {QUORVEL_KEPT_MEMORY_MODE} and
    {QUORVEL_KEPT_DISK_MODE}, the bytes kept resident as the figures script
    reads them off the build."""
    listing = subprocess.run([str(script), str(elf), str(exe)], check=True, capture_output=True,
                             text=True).stdout
    figures = {}
    for line in listing.splitlines():
        for start, name in FIGURES.items():
            number = re.search(r"(\d+) bytes$", line)
            if line.startswith(start) and number:
                figures[name] = int(number.group(1))
    if len(figures) != len(FIGURES):
        raise SymbolError(f"{script} did not give the kept bytes of every mode")
    return figures


def _value(expression, symbols):
    total = 0
    for sign, term in TERM.findall(expression):
        if term in symbols:
            value = symbols[term]
        elif re.fullmatch(r"[0-9A-Fa-f]+", term):
            value = int(term, 16)
        else:
            raise SymbolError(f"no symbol {term} in the program")
        total += -value if sign == "-" else value
    if not 0 <= total <= 0xFFFF:
        raise SymbolError(f"{{{expression}}} is {total}, not a 16-bit value")
    return total


def substitute(lines, symbols):
    return [REFERENCE.sub(lambda m: f"{_value(m.group(1), symbols):04X}", line) for line in lines]
