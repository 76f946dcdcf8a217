"""QUORVEL.ZIP as a DOS user gets it: the FreeDOS layout with 8.3 names and
an entry for every folder, made as FreeDOS's guide says (best Deflate, DOS
names and attributes), the release date on every entry, the same bytes when
made again, the program unchanged inside, an LSM with the template's
required fields, texts that TYPE and MORE show well, the MIT licence, a
README whose option ranges are the ones the program takes, and sources that
are the tracked files of the tree and build the same package again.

    check_package.py [TEST...] --zip QUORVEL.ZIP --exe QUORVEL.EXE
        --figures FIGURES --elf QUORVEL.ELF --quorvel-pc QUORVEL-PC --work DIR
        --licence LICENSE --source DIR --cmake CMAKE --make-package COMMAND...
"""

import argparse
import datetime
import io
import os
import re
import shutil
import subprocess
import sys
import unittest
import zipfile

ENTRIES = ["APPINFO/", "APPINFO/QUORVEL.LSM", "BIN/", "BIN/QUORVEL.EXE", "DOC/", "DOC/QUORVEL/",
           "DOC/QUORVEL/LICENSE.TXT", "DOC/QUORVEL/README.TXT", "SOURCE/", "SOURCE/QUORVEL/",
           "SOURCE/QUORVEL/SOURCES.ZIP"]
SOURCES = "SOURCE/QUORVEL/SOURCES.ZIP"
TEXTS = ["APPINFO/QUORVEL.LSM", "DOC/QUORVEL/LICENSE.TXT", "DOC/QUORVEL/README.TXT"]
DOS_NAME = re.compile(r"^[A-Z0-9_$~!#%&{}@^'()-]{1,8}(\.[A-Z0-9_$~!#%&{}@^'()-]{1,3})?$")
# The fields the LSM template asks for in every FreeDOS package.
LSM_FIELDS = ["Title", "Version", "Entered-date", "Description", "Summary", "Keywords", "Author",
              "Maintained-by", "Primary-site", "Platforms", "Copying-policy"]
MSDOS_SYSTEM = 0  # "made by" MS-DOS: what zip -k writes
DOS_DIRECTORY = 0x10

args = None


def dos_lines(data):
    """The lines of a DOS text; fails on a line end other than CR LF."""
    text = data.decode("cp437")
    assert text.endswith("\r\n"), "the text does not end with CR LF"
    lines = text[:-2].split("\r\n")
    for number, line in enumerate(lines, 1):
        assert "\r" not in line and "\n" not in line, f"line {number}: a bare CR or LF"
    return lines


class Layout(unittest.TestCase):
    def setUp(self):
        self.zip = zipfile.ZipFile(args.zip)

    def test_entries_are_the_package_layout_in_order(self):
        self.assertEqual([info.filename for info in self.zip.infolist()], ENTRIES)

    def test_every_name_is_a_dos_name(self):
        for name in ENTRIES:
            for part in name.rstrip("/").split("/"):
                self.assertRegex(part, DOS_NAME, name)

    def test_entries_are_dos_entries_with_the_release_date_and_no_extra_fields(self):
        dates = set()
        for info in self.zip.infolist():
            with self.subTest(entry=info.filename):
                self.assertEqual(info.create_system, MSDOS_SYSTEM)
                self.assertEqual(info.extra, b"")
                if info.is_dir():
                    self.assertEqual(info.external_attr & DOS_DIRECTORY, DOS_DIRECTORY)
                    self.assertEqual(info.file_size, 0)
                else:
                    self.assertEqual(info.external_attr & DOS_DIRECTORY, 0)
                    self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED)
            dates.add(info.date_time)
        self.assertEqual(len(dates), 1)
        self.assertEqual(self.zip.testzip(), None)

    def test_deflate_is_the_best_there_is(self):
        for info in self.zip.infolist():
            if not info.is_dir():
                # Bits 1 and 2 of the flags: 01b is "maximum compression" (zip -9).
                self.assertEqual(info.flag_bits & 0x6, 0x2, info.filename)

    def test_the_program_inside_is_quorvel_exe_unchanged(self):
        with open(args.exe, "rb") as exe:
            self.assertEqual(self.zip.read("BIN/QUORVEL.EXE"), exe.read())

    def test_texts_are_dos_texts_that_fit_79_columns(self):
        for name in TEXTS:
            for number, line in enumerate(dos_lines(self.zip.read(name)), 1):
                where = f"{name} line {number}"
                self.assertLessEqual(len(line), 79, where)
                self.assertNotIn("\t", line, where)
                self.assertNotRegex(line, r"@[A-Z_]+@", where)
                self.assertTrue(all(c == "\x1a" or ord(c) >= 32 for c in line) or not line, where)

    def lsm_fields(self):
        """The LSM's fields in order, each with its lines."""
        lines = dos_lines(self.zip.read("APPINFO/QUORVEL.LSM"))
        self.assertEqual(lines[0], "Begin3")
        self.assertEqual(lines[-1], "End")
        fields = {}
        for line in lines[1:-1]:
            if line.startswith(" "):
                fields[name].append(line.strip())
                continue
            match = re.match(r"^([A-Za-z-]+):\s+(\S.*)$", line)
            self.assertTrue(match, line)
            name = match.group(1)
            self.assertNotIn(name, fields)
            fields[name] = [match.group(2)]
        return fields

    def test_lsm_has_every_required_field_and_the_entered_date(self):
        fields = self.lsm_fields()
        for field in LSM_FIELDS:
            self.assertTrue(fields.get(field), field)
        entered = datetime.date.fromisoformat(fields["Entered-date"][0])
        self.assertEqual(self.zip.infolist()[0].date_time[:3],
                         (entered.year, entered.month, entered.day))

    def test_lsm_values_have_their_form(self):
        fields = self.lsm_fields()
        self.assertEqual(len(fields["Description"]), 1, "Description is one line")
        self.assertRegex(fields["Primary-site"][0], r"^(https?|ftp)://\S+$")
        for field in ("Author", "Maintained-by"):
            self.assertRegex(fields[field][0], r"<[^@\s]+@[^@\s]+\.[a-z]+>", f"{field}: a contact")
        self.assertEqual(fields["Copying-policy"], ["MIT"])

    def test_the_licence_is_the_projects_mit_licence(self):
        with open(args.licence, encoding="utf-8") as licence:
            expected = licence.read().rstrip("\n").split("\n")
        self.assertEqual(dos_lines(self.zip.read("DOC/QUORVEL/LICENSE.TXT")), expected)
        self.assertEqual(expected[0], "MIT License")
        readme = " ".join(dos_lines(self.zip.read("DOC/QUORVEL/README.TXT")))
        self.assertIn("MIT licence", readme)

    def test_readme_gives_the_real_builds_resident_sizes(self):
        figures = subprocess.run([args.figures, args.elf, args.exe], check=True,
                                 capture_output=True, text=True).stdout
        readme = "\r\n".join(dos_lines(self.zip.read("DOC/QUORVEL/README.TXT")))
        for key in ("QUORVEL.EXE", "kept resident, memory mode", "kept resident, disk mode",
                    "with a password (W), memory mode"):
            value = next(line.split()[-2] for line in figures.splitlines() if line.startswith(key))
            self.assertIn(f"{value} bytes", readme, key)

    def test_made_again_elsewhere_it_is_the_same_bytes(self):
        again = os.path.join(args.work, "again")
        shutil.rmtree(again, ignore_errors=True)
        os.makedirs(again)
        out = os.path.join(again, "QUORVEL.ZIP")
        env = dict(os.environ, TZ="Pacific/Kiritimati")
        subprocess.run(["sh", "-c", "umask 077 && exec \"$@\"", "sh", *args.make_package, out],
                       check=True, env=env)
        with open(out, "rb") as made, open(args.zip, "rb") as built:
            self.assertEqual(made.read(), built.read())


class OptionRanges(unittest.TestCase):
    """Each "Xlo to Xhi" range of README.TXT: the program installs with both
    ends and refuses one beyond each, with exit code 1."""

    def ranges(self):
        text = zipfile.ZipFile(args.zip).read("DOC/QUORVEL/README.TXT").decode("cp437")
        options = text[text.index("THE OPTIONS"):text.index("MORE")]
        found = re.findall(r"\b([A-Z]{1,3})(\d+)\s+to\s+\1(\d+)\b", options)
        self.assertGreaterEqual(len(found), 8, "the option ranges were not found")
        return [(option, int(low), int(high)) for option, low, high in found]

    def exit_code(self, name, command_line):
        folder = os.path.join(args.work, "ranges", name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(os.path.join(folder, "C"))
        script = os.path.join(folder, "run.script")
        with open(script, "w") as out:
            out.write(f"type {command_line}<Enter>\nwait 1 s\nexitcode\n")
        result = subprocess.run(
            [args.quorvel_pc, "--clock", "2026-01-05 09:00:00", "--drive",
             "C=" + os.path.join(folder, "C"), "--script", script],
            check=True, capture_output=True, text=True)
        return result.stdout.split()[-1]

    def test_both_ends_are_taken_and_beyond_them_refused(self):
        for option, low, high in self.ranges():
            cases = [(low, "0"), (high, "0"), (high + 1, "1")]
            if low > 0:
                cases.append((low - 1, "1"))
            for value, expected in cases:
                line = f"QUORVEL {option}{value}"
                with self.subTest(line=line):
                    self.assertEqual(self.exit_code(f"{option}{value}", line), expected)


class Sources(unittest.TestCase):
    """SOURCE\\QUORVEL\\SOURCES.ZIP: the tracked files as they stand, under
    quorvel-VERSION/, and what they build is this package, byte for byte."""

    def setUp(self):
        self.sources = zipfile.ZipFile(io.BytesIO(zipfile.ZipFile(args.zip).read(SOURCES)))
        self.files = [info for info in self.sources.infolist() if not info.is_dir()]

    def test_they_are_the_tracked_files_with_their_bytes_and_modes(self):
        listed = subprocess.run(["git", "-C", args.source, "ls-files", "-z"], capture_output=True)
        if listed.returncode != 0:
            self.skipTest("the source tree is not a git checkout")
        tracked = sorted(name for name in listed.stdout.decode().split("\0")
                         if name and os.path.isfile(os.path.join(args.source, name)))
        tops = {info.filename.split("/")[0] for info in self.sources.infolist()}
        self.assertEqual(len(tops), 1)
        top = tops.pop()
        self.assertRegex(top, r"^quorvel-\d+\.\d+$")
        self.assertEqual([info.filename[len(top) + 1:] for info in self.files], tracked)
        for info in self.files:
            name = info.filename[len(top) + 1:]
            with self.subTest(file=name), open(os.path.join(args.source, name), "rb") as source:
                self.assertEqual(self.sources.read(info), source.read())
                program = os.access(os.path.join(args.source, name), os.X_OK)
                self.assertEqual(info.external_attr >> 16 & 0o777, 0o755 if program else 0o644)

    def test_unpacked_alone_they_build_the_same_program_and_package(self):
        tree = os.path.join(args.work, "rebuild")
        shutil.rmtree(tree, ignore_errors=True)
        for info in self.sources.infolist():
            path = self.sources.extract(info, tree)
            os.chmod(path, info.external_attr >> 16 & 0o777)
        top = os.path.join(tree, self.sources.infolist()[0].filename)

        def run(*command):
            done = subprocess.run(command, cwd=top, capture_output=True, text=True)
            if done.returncode != 0:
                self.fail(f"{' '.join(command)} failed:\n{(done.stdout + done.stderr)[-3000:]}")

        run(args.cmake, "--preset", "default", "-DQUORVEL_BUILD_WEB=OFF",
            "-DQUORVEL_BUILD_TESTS=OFF", "-DQUORVEL_BUILD_BENCHMARKS=OFF")
        run(args.cmake, "--build", "build/default", "-j", "4", "--target", "quorvel_package")
        for built, made in ((args.exe, "QUORVEL.EXE"), (args.zip, "QUORVEL.ZIP")):
            with open(built, "rb") as ours, open(os.path.join(top, "build/default/dos", made),
                                                 "rb") as theirs:
                self.assertEqual(theirs.read(), ours.read(), f"{made} built from the sources")


def main():
    global args
    parser = argparse.ArgumentParser()
    for name in ("--zip", "--exe", "--figures", "--elf", "--quorvel-pc", "--work", "--licence",
                 "--source", "--cmake"):
        parser.add_argument(name, required=True)
    parser.add_argument("--make-package", nargs=argparse.REMAINDER, required=True)
    args, rest = parser.parse_known_args()
    os.makedirs(args.work, exist_ok=True)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
