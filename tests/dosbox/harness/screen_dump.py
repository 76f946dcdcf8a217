"""Screen dumps written by the driver's `screen` command: rows x columns cells
of (character, attribute), read back as text rows (code page 437, each cell
as the screen shows it) and attribute rows."""

from __future__ import annotations

from dataclasses import dataclass

# What the screen shows for the control bytes; cell 00 shows blank.
_LOW_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
_GLYPHS = [
    _LOW_GLYPHS[byte] if byte < 0x20 else "⌂" if byte == 0x7F else bytes([byte]).decode("cp437")
    for byte in range(256)
]


def is_screen_dump(name):
    return name.upper().endswith(".SCR")


@dataclass
class Screen:
    columns: int
    text: list[str]  # one string per row, every cell a character
    attributes: list[bytes]  # one per row

    def text_rows(self):
        """The rows as a reader compares them: trailing blanks and blank rows
        at the bottom left off."""
        rows = [row.rstrip() for row in self.text]
        while rows and not rows[-1]:
            rows.pop()
        return rows


def columns_of(size):
    """80 columns unless the size only fits 40; None when it fits neither."""
    for columns in (80, 40):
        if size and size % (2 * columns) == 0:
            return columns
    return None


def decode(data):
    columns = columns_of(len(data))
    if columns is None:
        raise ValueError(f"{len(data)} bytes are not whole rows of 80 or 40 cells")
    text, attributes = [], []
    for start in range(0, len(data), 2 * columns):
        row = data[start : start + 2 * columns]
        text.append("".join(_GLYPHS[byte] for byte in row[0::2]))
        attributes.append(bytes(row[1::2]))
    return Screen(columns, text, attributes)


def run_lengths(attributes):
    """An attribute row as runs: "07*80", "1F*10 07*70"."""
    runs = []
    for byte in attributes:
        if runs and runs[-1][0] == byte:
            runs[-1][1] += 1
        else:
            runs.append([byte, 1])
    return " ".join(f"{byte:02X}*{count}" for byte, count in runs)


def parse_run_lengths(text, columns):
    """The attributes that "1F*10 07*70" stands for; a run without a count
    is one cell. Raises ValueError on anything else."""
    cells = bytearray()
    for run in text.split():
        byte, star, count = run.partition("*")
        value = int(byte, 16)
        times = int(count) if star else 1
        if not 0 <= value <= 0xFF or times < 1:
            raise ValueError(run)
        cells += bytes([value]) * times
    if len(cells) != columns:
        raise ValueError(f"the runs cover {len(cells)} cells, not {columns}")
    return bytes(cells)


def describe_cell(data, offset):
    """Where a byte of a dump lies: row, column, and whether it is the
    character or the attribute."""
    columns = columns_of(len(data)) or 80
    cell = offset // 2
    part = "attribute" if offset % 2 else "character"
    return f"row {cell // columns}, column {cell % columns}, {part}"
