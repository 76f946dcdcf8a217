#!/usr/bin/env python3
"""Runs one DOSBox case and checks what it left on drive C:.

    run_case.py CASE --work FOLDER [--program FILE]...

Exit code 0 when every check holds, 1 when one fails (each failure is
shown), 2 when the case cannot be run as written, 77 when DOSBox is not
installed. The run's folder stays for a look afterwards.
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


def main():
    parser = argparse.ArgumentParser(description="Runs one DOSBox case.")
    parser.add_argument("case", type=Path)
    parser.add_argument("--work", type=Path, required=True, help="the run's folder, made afresh")
    parser.add_argument("--program", type=Path, action="append", default=[],
                        help="a program for drive C:")
    parser.add_argument("--dosbox", default="dosbox",
                        help="the DOSBox program (default: dosbox on PATH)")
    parser.add_argument("--symbols", type=Path,
                        help="the linked program whose symbols {NAME} in [file] sections name")
    parser.add_argument("--block-field", type=Path,
                        help="the tool that shows a dumped block's fields, for [fields]")
    arguments = parser.parse_args()

    try:
        case = case_file.parse_case(arguments.case.read_text(encoding="utf-8"), str(arguments.case))
    except (OSError, case_file.CaseError) as error:
        print(f"cannot run the case: {error}")
        return 2
    dosbox = shutil.which(arguments.dosbox)
    if dosbox is None:
        print(f"{arguments.dosbox} is not installed; skipping")
        return SKIP
    missing = [str(program) for program in arguments.program if not program.is_file()]
    if missing:
        print(f"cannot run the case: no program {', '.join(missing)}")
        return 2
    if arguments.symbols:
        try:
            symbols = program_symbols.read_symbols(arguments.symbols)
            case.files = {name: program_symbols.substitute(lines, symbols)
                          for name, lines in case.files.items()}
        except (OSError, subprocess.CalledProcessError, program_symbols.SymbolError) as error:
            print(f"cannot run the case: {error}")
            return 2
    checks.BLOCK_FIELD = arguments.block_field

    drive = dosbox_run.prepare(case, arguments.work, arguments.program)
    try:
        seconds, status = dosbox_run.run(dosbox, arguments.work, case.timeout)
    except dosbox_run.Hung as hung:
        failures = [str(hung)]
    else:
        failures = []
        if status != 0:
            failures.append(
                f"DOSBox ended with status {status}; see {arguments.work / 'dosbox.out'}")
        if not (drive / dosbox_run.END_MARK).exists():
            failures.append("the DOS lines did not run to their end")
    # The checks run even after a hang: what they find shows how far it got.
    failures += _exit_code_failures(case, checks.Drive(drive))
    for check in case.checks:
        failures += checks.run_check(checks.Drive(drive), check)

    if failures:
        for failure in failures:
            print(f"FAILED: {failure}")
        print(f"(the run is in {arguments.work})")
        return 1
    print(f"{arguments.case.stem}: every check holds ({seconds:.1f} s in DOSBox)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
