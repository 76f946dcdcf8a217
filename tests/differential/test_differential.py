#!/usr/bin/env python3
"""The differential machinery without either PC: the table, the two
translations and the comparer's normalising.

    test_differential.py [TABLE]   (TABLE: the real table, which must parse)
"""

from __future__ import annotations

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import compare  # noqa: E402
import screen_dump  # noqa: E402  (compare put the harness on the path)
import table  # noqa: E402
import translate  # noqa: E402

TABLE = None


def screen(rows, attrs=0x07):
    text = [row.ljust(80) for row in rows] + [" " * 80] * (25 - len(rows))
    return screen_dump.Screen(80, text, [bytes([attrs]) * 80 for _ in range(25)])


class Table(unittest.TestCase):
    def test_steps_and_keys(self):
        cases = table.parse_table("case a\nrun T2\nkeys 3200 1C0D\ntool M\n# note\nmenu 011B\n")
        self.assertEqual([s.kind for s in cases[0].steps], ["run", "tool", "menu"])
        self.assertEqual(cases[0].steps[1].keys, [0x3200, 0x1C0D])
        self.assertEqual(cases[0].steps[2].keys, [0x011B])
        skipped = table.parse_table("case b\nskip freedos the shells differ\nrun T2\n")
        self.assertEqual(skipped[0].skips, {"freedos": "the shells differ"})

    def test_mistakes_are_named(self):
        for text, problem in [
            ("run T2\n", "before the first case"),
            ("case a\nrun T2\ncase a\nrun T3\n", "a second case"),
            ("case a\nfly T2\n", "no step fly"),
            ("case a\nkeys 32\nrun M\n", "four hex digits"),
            ("case a\nkeys " + "3200 " * 16 + "\nrun M\n", "at most 15"),
            ("case a\nkeys 3200\nblank T.\n", "before a run, a tool or a shell line"),
            ("case a\nline note.txt x\nrun T2\n", "in capitals, 8.3"),
            ("case a\nline A.BAT @ECHO OFF\nshow A.BAT\n", "has no steps"),
            ("case a\nrun T2 > X\n", "hold no"),
            ("case a\n", "has no steps"),
            ("case a\nrun T2\nkeys 3200\n", "at the end"),
            ("case a\nskip dosbox why\nrun T2\n", "`skip freedos REASON`"),
            ("case a\nskip freedos\nrun T2\n", "`skip freedos REASON`"),
        ]:
            with self.subTest(text=text), self.assertRaises(table.TableError) as raised:
                table.parse_table(text)
            self.assertIn(problem, str(raised.exception))

    def test_the_real_table_parses(self):
        if TABLE:
            self.assertTrue(table.parse_table(Path(TABLE).read_text(encoding="utf-8"), TABLE))


class Translation(unittest.TestCase):
    def test_shell_lines_and_laid_files_on_both_pcs(self):
        case = table.parse_table("case a\nline T.BAT @ECHO %1 > X\nline T.BAT ECHO b\n"
                                 "keys 1E61\nshell COMMAND /C T.BAT x\nshow X\n")[0]
        self.assertEqual(translate.laid_files(case), {"T.BAT": ["@ECHO %1 > X", "ECHO b"]})
        script = translate.virtual_script(case)
        self.assertEqual(script.lines, ["type COMMAND /C T.BAT x > O3.TXT<Enter><key:1E61>"])
        box = translate.dosbox_case(case, 60)
        self.assertEqual(box.files["T.BAT"], ["@ECHO %1 > X", "ECHO b"])
        self.assertEqual([line.text for line in box.dos],
                         ["DRIVER K3.TXT", "COMMAND /C T.BAT x > O3.TXT"])

    def test_a_run_on_both_pcs(self):
        case = table.parse_table("case a\nkeys 3920\nrun T2\n")[0]
        script = translate.virtual_script(case)
        self.assertEqual(script.lines[0], "type QUORVEL T2> O1.TXT<Enter><key:3920>")
        box = translate.dosbox_case(case, 30)
        dos = [line.text for line in box.dos]
        self.assertEqual(dos[:2], ["DRIVER K1.TXT", "QUORVEL T2> O1.TXT"])
        self.assertIn("IF ERRORLEVEL 16 SET _E=16+", dos)
        self.assertEqual(dos[-1], "DRIVER D1.TXT")
        self.assertEqual(box.files["K1.TXT"], ["key 3920"])
        self.assertIn("dumpres 0000 {QUORVEL_SAVE_AREA} B1.BIN", box.files["D1.TXT"])

    def test_the_virtual_output_is_read_back_in_order(self):
        case = table.parse_table("case a\ntool M\n")[0]
        script = translate.virtual_script(case)
        video = "mode 03h page 0 columns 80"
        output = ["0", "", "C:\\>QUORVEL M", video] + ["07 " * 79 + "07"] * 25 + ["no resident copy", video]
        seen = compare.read_virtual("\n".join(output) + "\n", script.reads)
        self.assertEqual(seen["1 tool exit code"], ["0"])
        self.assertEqual(seen["1 tool screen"]["text"], ["", "C:\\>QUORVEL M"])
        self.assertEqual(len(seen["1 tool screen"]["attrs"]), 25)
        self.assertEqual(seen["1 tool block"], ["no resident copy"])


class Normalising(unittest.TestCase):
    def test_the_shell_cells_are_blanked_on_both_sides(self):
        virtual = screen(["", "C:\\>QUORVEL A", "Bye", "C:\\>ribute"])
        cells = compare.shell_cells(virtual, ["QUORVEL A"])
        self.assertEqual(cells, {1: 13, 3: 4})
        dosbox = screen(["", "", "Bye", "║attribute"])
        self.assertEqual(compare.without_cells(virtual, cells).text,
                         compare.without_cells(dosbox, cells).text)

    def test_a_blank_screen_without_the_message_row(self):
        high = screen(["", "   Moving"], attrs=0x00)
        low = screen(["", "", "", "", "   Moving"], attrs=0x00)
        self.assertEqual(compare.blank_screen_lines(high), compare.blank_screen_lines(low))
        self.assertEqual(compare.blank_screen_lines(high)[1], "column 3: 'Moving' attributes 00*6")

    def test_the_fields_that_must_differ_are_left_out(self):
        block = ["hotkey 12800", "clock_hour 9", "last_key 7181", "move_countdown 3"]
        self.assertEqual(compare.block_lines(["password ☺♫`jQ"], False),
                         ["password (set, salted from the clock)"])
        self.assertEqual(compare.block_lines(block, False),
                         ["hotkey 12800", "last_key 7181", "move_countdown 3"])
        self.assertEqual(compare.block_lines(block, True), ["hotkey 12800", "move_countdown 3"])
        self.assertEqual(compare.block_lines(block, True, blank=True), ["hotkey 12800"])
        self.assertEqual(compare.block_lines([], False), ["no resident copy"])

    def test_a_shown_file_is_its_text_up_to_ctrl_z(self):
        self.assertEqual(compare.file_lines(b"ab\x1a\r\n"), compare.file_lines(b"ab"))
        self.assertEqual(compare.file_lines(b"a\r\nb\r\n"), ["a", "b", ""])
        self.assertEqual(compare.file_lines(b"ab\x00@\r\n"), ["61 62 00 40 0d 0a"])
        self.assertEqual(compare.file_lines(None), ["(no file)"])

    def test_a_difference_is_shown_side_by_side(self):
        shown = compare.differences({"x": ["a", "b", "c"]}, {"x": ["a", "B", "c"]})
        self.assertEqual(shown[0], "== x")
        self.assertTrue(any(line.startswith("   b") and line.endswith("! B") for line in shown))
        self.assertEqual(compare.differences({"x": ["a"]}, {"x": ["a"]}), [])


if __name__ == "__main__":
    if len(sys.argv) > 1:
        TABLE = sys.argv.pop(1)
    unittest.main()
