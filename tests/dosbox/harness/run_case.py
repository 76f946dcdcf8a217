#!/usr/bin/env python3
"""Runs one case on DOSBox or on FreeDOS in QEMU and checks what it left on
drive C:.

    run_case.py CASE --work FOLDER [--program FILE]...
    run_case.py CASE --pc freedos --floppy IMAGE --stop STOP.COM --work FOLDER ...

Exit code 0 when every check holds, 1 when one fails (each failure is
shown), 2 when the case cannot be run as written, 77 when the PC's tools
(DOSBox; QEMU and mtools) or the FreeDOS floppy are not there, or the case
does not run on that PC. The run's folder stays for a look afterwards.
"""

from __future__ import annotations

import argparse
import shutil
import subprocess
import sys
from pathlib import Path

import case_file
import checks
import dosbox_run
import freedos_run
import program_symbols

SKIP = 77


def _exit_code_failures(case, drive):
    failures = []
    for index, line in enumerate(case.dos):
        if line.exit_code is None:
            continue
        found = drive.find(dosbox_run.exit_code_file(index))
        got = (found.read_text(encoding="cp437").strip() if found
               else "none (the line did not finish)")
        if got != str(line.exit_code):
            failures.append(
                f"line {line.case_line} `{line.text}` ended with exit code {got}, "
                f"expected {line.exit_code}"
            )
    return failures


def _run_dosbox(case, arguments, dosbox):
    drive = dosbox_run.prepare(case, arguments.work, arguments.program)
    try:
        seconds, status = dosbox_run.run(dosbox, arguments.work, case.timeout)
    except dosbox_run.Hung as hung:
        return drive, case.timeout, [str(hung)]
    failures = []
    if status != 0:
        failures.append(f"DOSBox ended with status {status}; see {arguments.work / 'dosbox.out'}")
    return drive, seconds, failures


def _run_freedos(case, arguments, qemu):
    """Boots FreeDOS on the case's images; the checks then read the files
    copied off drive C: (also after a hang, to show how far it got)."""
    try:
        freedos_run.prepare(case, arguments.work, arguments.program, arguments.floppy,
                            arguments.stop)
    except subprocess.CalledProcessError as error:
        return arguments.work / "drive", 0, [f"mtools failed making the disks: {error.stderr}"]
    failures = []
    seconds = case.timeout
    try:
        seconds, status = freedos_run.run(qemu, arguments.work, case.timeout, case)
        if status != freedos_run.STOPPED_BY_GUEST:
            failures.append(f"QEMU ended with status {status}, not through STOP.COM; see "
                            f"{arguments.work / 'qemu.out'}")
    except dosbox_run.Hung as hung:
        failures.append(str(hung))
    try:
        drive = freedos_run.read_back(arguments.work)
    except subprocess.CalledProcessError as error:
        return arguments.work / "drive", seconds, failures + [
            f"mtools could not read drive C: back: {error.stderr}"]
    return drive, seconds, failures


def main():
    parser = argparse.ArgumentParser(description="Runs one DOSBox case.")
    parser.add_argument("case", type=Path)
    parser.add_argument("--work", type=Path, required=True, help="the run's folder, made afresh")
    parser.add_argument("--program", type=Path, action="append", default=[],
                        help="a program for drive C:")
    parser.add_argument("--pc", choices=case_file.PCS, default="dosbox",
                        help="the PC to run the case on (default: dosbox)")
    parser.add_argument("--dosbox", default="dosbox",
                        help="the DOSBox program (default: dosbox on PATH)")
    parser.add_argument("--qemu", default="qemu-system-i386",
                        help="QEMU for FreeDOS (default: qemu-system-i386 on PATH)")
    parser.add_argument("--floppy", type=Path,
                        help="FreeDOS's boot floppy, only ever read (for --pc freedos)")
    parser.add_argument("--stop", type=Path,
                        help="STOP.COM, which ends QEMU from DOS (for --pc freedos)")
    parser.add_argument("--symbols", type=Path,
                        help="the linked program whose symbols {NAME} in [file] sections name")
    parser.add_argument("--figures", type=Path,
                        help="the script that prints the build's figures; with --symbols they "
                        "are symbols too, also in [values] sections")
    parser.add_argument("--block-field", type=Path,
                        help="the tool that shows a dumped block's fields, for [fields]")
    arguments = parser.parse_args()
    # QEMU runs in the work folder, so a relative one would name its files
    # twice over.
    arguments.work = arguments.work.resolve()

    try:
        case = case_file.parse_case(arguments.case.read_text(encoding="utf-8"), str(arguments.case))
    except (OSError, case_file.CaseError) as error:
        print(f"cannot run the case: {error}")
        return 2
    if arguments.pc not in case.pcs:
        reason = " ".join(line.strip() for line in case.skips.get(arguments.pc, []))
        print(f"the case does not run on {arguments.pc}" + (f": {reason}" if reason else "")
              + "; skipping")
        return SKIP
    if arguments.pc == "dosbox":
        emulator = shutil.which(arguments.dosbox)
        missing_tool = None if emulator else arguments.dosbox
    else:
        emulator = shutil.which(arguments.qemu)
        missing_tool = next((tool for tool in (arguments.qemu, "mformat", "mcopy")
                             if not shutil.which(tool)), None)
        if arguments.floppy is None or arguments.stop is None:
            print("cannot run the case: --pc freedos needs --floppy and --stop")
            return 2
        if not arguments.floppy.is_file():
            print(f"no FreeDOS boot floppy at {arguments.floppy} (see the README's FreeDOS "
                  "tests); skipping")
            return SKIP
        try:
            freedos_run.settings(case)
        except freedos_run.SettingError as error:
            print(f"cannot run the case: {error}")
            return 2
    if missing_tool:
        print(f"{missing_tool} is not installed; skipping")
        return SKIP
    missing = [str(program) for program in arguments.program if not program.is_file()]
    if missing:
        print(f"cannot run the case: no program {', '.join(missing)}")
        return 2
    if arguments.symbols:
        try:
            symbols = program_symbols.read_symbols(arguments.symbols)
            if arguments.figures:
                program = next((program for program in arguments.program
                                if program.name.upper() == "QUORVEL.EXE"), None)
                if program is None:
                    raise program_symbols.SymbolError("--figures needs QUORVEL.EXE as a --program")
                symbols.update(program_symbols.read_figures(arguments.figures, arguments.symbols,
                                                            program))
                for check in case.checks:
                    if check.kind == "values":
                        check.body = program_symbols.substitute(check.body, symbols)
            case.files = {name: program_symbols.substitute(lines, symbols)
                          for name, lines in case.files.items()}
        except (OSError, subprocess.CalledProcessError, program_symbols.SymbolError) as error:
            print(f"cannot run the case: {error}")
            return 2
    checks.BLOCK_FIELD = arguments.block_field

    if arguments.pc == "dosbox":
        drive, seconds, failures = _run_dosbox(case, arguments, emulator)
    else:
        drive, seconds, failures = _run_freedos(case, arguments, emulator)
    if drive.is_dir() and not (drive / dosbox_run.END_MARK).exists():
        failures.append("the DOS lines did not run to their end")
    # The checks run even after a hang: what they find shows how far it got.
    failures += _exit_code_failures(case, checks.Drive(drive))
    for check in (check for check in case.checks if check.only_on in (None, arguments.pc)):
        failures += checks.run_check(checks.Drive(drive), check)

    if failures:
        for failure in failures:
            print(f"FAILED: {failure}")
        print(f"(the run is in {arguments.work})")
        return 1
    where = "DOSBox" if arguments.pc == "dosbox" else "QEMU"
    print(f"{arguments.case.stem}: every check holds ({seconds:.1f} s in {where})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
