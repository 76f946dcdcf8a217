#!/usr/bin/env python3
"""The harness without DOSBox: a case file is read as written or refused
with its line, and every check holds on what it expects and fails, showing
the difference, on what it does not."""

from __future__ import annotations

import tempfile
import unittest
from pathlib import Path

import case_file
import checks
import dosbox_run
import freedos_run
import screen_dump


def screen_bytes(rows, attribute=0x07):
    """An 80x25 dump with the given text rows."""
    cells = bytearray()
    for row in range(25):
        text = rows[row] if row < len(rows) else ""
        for char in text.ljust(80).encode("cp437"):
            cells += bytes([char, attribute])
    return bytes(cells)


class CaseFileTest(unittest.TestCase):
    def test_sections_are_read_as_written(self):
        case = case_file.parse_case(
            "# What it shows.\n"
            "[config]\ntimeout = 5\ndosbox.machine = hercules\n"
            "[file S.TXT]\nkey 1C0D\n\nread\n\n"
            "[dos]\nDRIVER S.TXT\nexitcode 2\nECHO done\n"
            "[lines DRIVER.LOG]\nkey 1C0D\n"
        )
        self.assertEqual(case.description, ["What it shows."])
        self.assertEqual(case.timeout, 5)
        self.assertEqual(case.config, {("dosbox", "machine"): "hercules"})
        self.assertEqual(case.files, {"S.TXT": ["key 1C0D", "", "read"]})
        self.assertEqual([(line.text, line.exit_code) for line in case.dos],
                         [("DRIVER S.TXT", 2), ("ECHO done", None)])
        self.assertEqual([(check.kind, check.arguments, check.body) for check in case.checks],
                         [("lines", ["DRIVER.LOG"], ["key 1C0D"])])

    def test_a_slip_is_refused_with_its_line(self):
        refused = {
            "[dos]\nexitcode 1\n": ":2: `exitcode` must follow",
            "[dos]\nX\nexitcode 256\n": ":3: an exit code is at most 255",
            "[dos]\nX\n[lines]\n": ":3: [lines] takes 1 name(s), not 0",
            "[dos]\nX\n[lines SUB\\LOG.TXT]\n": "is not a DOS file name",
            "[dos]\nX\n[attrs A.SCR]\n0: 07*\n": "is not `ROW: runs`",
            "[dos]\nX\n[values A.LOG]\nticks 12\n": "is not `WORD MIN-MAX`",
            "[dos]\nX\n[contains A.LOG]\n~(unclosed\n": "bad pattern",
            "[dos]\nX\n[config]\ntimeout = 0\n": "the timeout is 1 to 1800 seconds",
            "[dos]\nX\n[pcs]\n": "[pcs] names at least one PC",
            "[dos]\nX\n[pcs dosbox qemu]\n": "'qemu' is not a PC",
            "[dos]\nX\n[pcs freedos]\n[pcs dosbox]\n": "[pcs] is there twice",
            "[dos]\nX\n[skip freedos]\n": "[skip freedos] needs the reason",
            "[dos]\nX\n[pcs freedos]\n[skip freedos]\nwhy\n": "both runs on freedos and skips it",
            "[dos]\nX\n[freedos: dos]\n": "only a check can be for one PC",
            "[dos]\nX\n[config]\nmachine = vga\n": "is not `section.key`",
            "DRIVER\n[dos]\n": ":1: text before the first section",
            "[lines A.LOG]\n": "no [dos] section",
        }
        for text, message in refused.items():
            with self.subTest(text=text), self.assertRaises(case_file.CaseError) as refusal:
                case_file.parse_case(text)
            self.assertIn(message, str(refusal.exception))

    def test_a_case_names_its_pcs_and_checks_that_hold_on_one_pc(self):
        plain = case_file.parse_case("[dos]\nX\n")
        self.assertEqual((plain.pcs, plain.skips), (("dosbox",), {}))
        case = case_file.parse_case(
            "[pcs dosbox freedos]\n[dos]\nX\n[lines A.LOG]\na\n[freedos: lines A.LOG]\nb\n")
        self.assertEqual(case.pcs, ("dosbox", "freedos"))
        self.assertEqual([check.only_on for check in case.checks], [None, "freedos"])
        skipping = case_file.parse_case("[skip freedos]\nA reason.\n[dos]\nX\n")
        self.assertEqual(skipping.skips, {"freedos": ["A reason."]})

    def test_freecom_records_an_exit_code_in_one_line(self):
        case = case_file.parse_case("[dos]\nPROG\nexitcode 1\n")
        lines = dosbox_run.batch_lines(case, shell_has_errorlevel=True)
        self.assertEqual(lines[2:], ["PROG", "ECHO %ERRORLEVEL%>_EXIT0.TXT", "ECHO end>_END.TXT"])

    def test_freedos_settings_are_checked(self):
        def chosen(config):
            return freedos_run.settings(case_file.parse_case(f"[config]\n{config}\n[dos]\nX\n"))
        self.assertEqual(chosen("freedos.floppy = readonly")["floppy"], "readonly")
        self.assertEqual(chosen("dosbox.machine = hercules")["drive_b"], "none")
        for config, message in [("freedos.floppy = wet", "one of writable, readonly"),
                                ("freedos.disk = c", "freedos.disk is not a setting")]:
            with self.subTest(config=config), self.assertRaises(freedos_run.SettingError) as error:
                chosen(config)
            self.assertIn(message, str(error.exception))

    def test_the_guests_progress_lines_are_those_after_the_boot(self):
        for serial, lines in [
            (b"", []),
            (b"2 of 24 guest hours\r\n", []),  # before the boot: not the case's
            (b"booted\r\n", []),
            (b"booted\r\n2 of 24 guest hours\r\n4 of 24", ["2 of 24 guest hours"]),
            (b"\x1b[2Jbooted\r\n2 of 24\r\n\r\n4 of 24 \r\n", ["2 of 24", "4 of 24"]),
        ]:
            with self.subTest(serial=serial):
                self.assertEqual(freedos_run.guest_lines(serial), lines)

    def test_an_exit_code_is_recorded_by_a_ladder_after_its_line(self):
        case = case_file.parse_case("[dos]\nPROG\nexitcode 1\n")
        lines = dosbox_run.batch_lines(case)
        self.assertEqual(lines[2:4], ["PROG", "IF ERRORLEVEL 0 SET _EXIT=0"])
        self.assertIn("IF ERRORLEVEL 255 SET _EXIT=255", lines)
        self.assertIn("ECHO %_EXIT%>_EXIT0.TXT", lines)
        self.assertEqual(lines[-1], "ECHO end>_END.TXT")


class ChecksTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.drive = checks.Drive(Path(self.folder.name))
        self.put("DRIVER.LOG",
                 b"resident 0192\r\nticks 00000010\r\nticks 00000022\r\nuntouched 0080  \r\n\r\n")
        self.put("S1.SCR", screen_bytes(["Hello", "  world"]))
        self.put("S2.SCR", screen_bytes(["Hello", "  world"]))
        self.put("S3.SCR", screen_bytes(["Hallo"], attribute=0x70))
        self.put("S4.SCR", screen_bytes(["Hallo", "  world"]))

    def tearDown(self):
        self.folder.cleanup()

    def put(self, name, data):
        (Path(self.folder.name) / name).write_bytes(data)

    def failures(self, text):
        case = case_file.parse_case("[dos]\nX\n" + text)
        return checks.run_check(self.drive, case.checks[0])

    def test_each_check_holds_on_what_it_expects_and_fails_on_what_it_does_not(self):
        log = "resident 0192\nticks 00000010\nticks 00000022\nuntouched 0080"
        table = [
            # (check, holds on, fails on, with this in the message)
            ("[lines DRIVER.LOG]\n", log.replace("resident 0192", "~resident [0-9A-F]{4}"),
             log.replace("00000022", "00000023"), "+ticks 00000022"),
            ("[lines S1.SCR]\n", "Hello\n  world", "Hello\nworld", "+  world"),
            ("[contains DRIVER.LOG]\n", "resident\n~ticks 0+22", "ticks 00000022\nresident",
             "'resident' after line 3"),
            ("[contains S3.SCR]\n", "Hallo", "Hello", "does not have 'Hello' anywhere"),
            ("[lacks S4.SCR]\n", "Hello\n~^world", "~wor", "has '~wor' in its line 2"),
            ("[attrs S3.SCR]\n", "0-24: 70*80", "0: 70*79 07",
             "row 0 attributes: expected 70*79 07*1, got 70*80"),
            ("[values DRIVER.LOG]\n", "ticks +12-12\nuntouched 0080-FFFF", "ticks +13-14",
             "rise between `ticks` lines is 12"),
            ("[values DRIVER.LOG]\n", "untouched 0080-FFFF", "note 0-1", "has no `note` value"),
            ("[exists]\n", "DRIVER.LOG\ndriver.log", "NONE.TXT", "NONE.TXT is not on drive C:"),
            ("[missing]\n", "NONE.TXT", "S1.SCR", "S1.SCR is still on drive C:"),
        ]
        for header, holds, fails, message in table:
            with self.subTest(check=header + holds):
                self.assertEqual(self.failures(header + holds), [])
            with self.subTest(check=header + fails):
                found = self.failures(header + fails)
                self.assertEqual(len(found), 1, found)
                self.assertIn(message, found[0])

    def test_same_compares_byte_for_byte_and_says_where(self):
        self.assertEqual(self.failures("[same S1.SCR S2.SCR]\n"), [])
        found = self.failures("[same S1.SCR S4.SCR]\n")
        self.assertIn("differ first at byte 2h (row 0, column 1, character): 65 against 61",
                      found[0])
        self.assertTrue(found[0].endswith("\n    row 0: |Hello| against |Hallo|"), found[0])
        self.assertIn("differ in size", self.failures("[same S1.SCR DRIVER.LOG]\n")[0])

    def test_same_lets_the_offsets_listed_differ_and_no_others(self):
        table = [
            # (offsets listed, the first difference reported, or None)
            ("2", None),
            ("0 2", None),
            ("0", "differ first at byte 2h"),
        ]
        for offsets, message in table:
            with self.subTest(offsets=offsets):
                found = self.failures(f"[same S1.SCR S4.SCR]\n{offsets}\n")
                if message is None:
                    self.assertEqual(found, [])
                else:
                    self.assertIn(message, found[0])
        with self.assertRaisesRegex(case_file.CaseError, "not hex offsets"):
            case_file.parse_case("[dos]\nX\n[same A B]\nFFFF x\n")

    def test_a_file_that_is_not_there_fails_the_check(self):
        self.assertEqual(self.failures("[lines NONE.LOG]\nx\n"), ["NONE.LOG is not on drive C:"])
        self.put("BAD.SCR", b"\x41\x07\x42")
        self.assertIn("BAD.SCR is not a screen dump", self.failures("[lines BAD.SCR]\nx\n")[0])


class ScreenDumpTest(unittest.TestCase):
    def test_cells_read_as_the_screen_shows_them(self):
        data = bytes([0x00, 0x07, 0x01, 0x07, 0xDB, 0x1F, 0x7F, 0x07]) + bytes([0x20, 0x07]) * 36
        screen = screen_dump.decode(data)
        self.assertEqual(screen.columns, 40)
        self.assertEqual(screen.text[0][:4], " ☺█⌂")
        self.assertEqual(screen_dump.run_lengths(screen.attributes[0]), "07*2 1F*1 07*37")


if __name__ == "__main__":
    unittest.main()
