#!/usr/bin/env python3
"""Runs one case of the table on the virtual PC and on a real DOS, DOSBox or
FreeDOS in QEMU, and compares what they did.

    run_differential.py TABLE CASE --work FOLDER --quorvel-pc FILE
        --driver DRIVER.COM --quorvel-exe QUORVEL.EXE --symbols quorvel.elf
        --block-field FILE [--dosbox dosbox]
        [--pc freedos --floppy IMAGE --stop STOP.COM [--qemu qemu-system-i386]]

Exit code 0 when the two agree, 1 when they do not (each difference shown
side by side), 2 when the case cannot be run, 77 when the real PC's tools
or FreeDOS's floppy are missing or the case is not run there. The runs stay
in FOLDER: virtual/ (the script, its output and drive C:) and dosbox/ or
freedos/ (as the harness leaves it).
"""

from __future__ import annotations

import argparse
import shutil
import subprocess
import sys
from pathlib import Path

import compare
import table
import translate

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "dosbox" / "harness"))
import dosbox_run  # noqa: E402
import freedos_run  # noqa: E402
import program_symbols  # noqa: E402
import screen_dump  # noqa: E402

SKIP = 77
# A case's DOSBox run: a second or so to start, the blank cases' waits.
TIMEOUT = 60
# The virtual PC made like each real PC: the DOS version it reports, and no
# upper memory, no XMS driver and no mouse driver for FreeDOS's floppy, which
# has neither a memory manager nor a mouse driver.
VIRTUAL_PC_OPTIONS = {"dosbox": ["--dos", "5.00"],
                      "freedos": ["--dos", "7.10", "--no-umb", "--no-xms", "--no-mouse"]}


def run_virtual(case, arguments, work, shell_cells):
    """What the virtual PC did; `shell_cells` receives, for each screen, the
    cells its shell wrote, which DOSBox's screens leave out too."""
    script = translate.virtual_script(case)
    drive = work / "C"
    if work.exists():
        shutil.rmtree(work)
    drive.mkdir(parents=True)
    for name, lines in translate.laid_files(case).items():
        (drive / name).write_bytes("".join(line + "\r\n" for line in lines).encode("cp437"))
    (work / "case.script").write_text("\n".join(script.lines) + "\n")
    result = subprocess.run(
        [str(arguments.quorvel_pc), "--adapter", "vga", *VIRTUAL_PC_OPTIONS[arguments.pc],
         "--clock", translate.VIRTUAL_CLOCK, "--drive", f"C={drive}",
         "--script", str(work / "case.script")],
        capture_output=True, text=True, timeout=TIMEOUT)
    (work / "stdout.txt").write_text(result.stdout)
    if result.returncode != 0:
        raise compare.ReadError(f"quorvel-pc ended with {result.returncode}: {result.stderr.strip()}")
    seen = compare.read_virtual(result.stdout, script.reads)
    observed = {}
    resident = False
    for index, step in enumerate(case.steps, start=1):
        tag = f"{index} {step.kind}"
        output = drive / f"O{index}.TXT"
        if shell_observations(observed, tag, step, index, drive):
            continue
        if step.kind in ("run", "blank", "mousewake"):
            observed[f"{tag} output"] = compare.dos_text_lines(
                output.read_bytes() if output.exists() else None)
        if step.kind in ("run", "tool", "blank", "mousewake"):
            code = int(seen[f"{tag} exit code"][0])
            observed[f"{tag} exit code"] = [translate.exit_code_text(code)]
        typed = translate.typed_commands(step, index)
        if step.kind in ("tool", "menu"):
            screen = compare.virtual_screen(seen[f"{tag} screen"])
            shell_cells[tag] = compare.shell_cells(screen, typed)
            observed[f"{tag} screen"] = compare.screen_lines(
                compare.without_cells(screen, shell_cells[tag]))
        if step.kind in ("blank", "mousewake"):
            before = compare.virtual_screen(seen[f"{tag} before"])
            after = compare.virtual_screen(seen[f"{tag} given back"])
            shell_cells[tag] = compare.shell_cells(before, typed)
            observed[f"{tag} before"] = compare.screen_lines(
                compare.without_cells(before, shell_cells[tag]))
            observed[f"{tag} blank"] = compare.blank_screen_lines(
                compare.virtual_screen(seen[f"{tag} blank"]))
            observed[f"{tag} save file"] = [
                compare.virtual_save_file(seen[f"{tag} save file while blank"][0]),
                compare.virtual_save_file(seen[f"{tag} save file given back"][0])]
            observed[f"{tag} given back"] = given_back(before, after)
            observed[f"{tag} cursor"] = compare.cursor_put_back(
                compare.virtual_cursor(seen[f"{tag} cursor before"][0]),
                compare.virtual_cursor(seen[f"{tag} cursor given back"][0]))
            block = seen[f"{tag} block while blank"]
            observed[f"{tag} block while blank"] = compare.block_lines(block, resident, blank=True)
            if step.kind == "mousewake":
                # The counts run on from the wake, whose tick each PC sees when its own.
                observed[f"{tag} block given back"] = compare.block_lines(
                    seen[f"{tag} block given back"], True, blank=True)
        else:
            block = seen[f"{tag} block"]
            observed[f"{tag} block"] = compare.block_lines(block, resident)
        resident = resident or block != ["no resident copy"]
    return observed


def shell_observations(observed, tag, step, index, drive):
    """A shell line's output and a shown file, alike on both PCs; true for
    the steps that observe nothing else."""
    def data(name):
        path = drive / name
        return path.read_bytes() if path.exists() else None

    if step.kind == "shell":
        observed[f"{tag} output"] = compare.dos_text_lines(data(f"O{index}.TXT"))
    elif step.kind == "show":
        observed[f"{tag} {step.args}"] = compare.file_lines(data(step.args))
    return step.kind in ("shell", "quiet", "line", "show")


def given_back(before, after):
    if (before.text, before.attributes) == (after.text, after.attributes):
        return ["the screen as it was before, byte for byte"]
    return compare.screen_lines(after)


def run_real(case, arguments, work, emulator, shell_cells):
    """What the real PC (DOSBox or FreeDOS) did, read off its drive C:."""
    box = translate.dosbox_case(case, TIMEOUT)
    symbols = program_symbols.read_symbols(arguments.symbols)
    box.files = {name: program_symbols.substitute(lines, symbols) for name, lines in box.files.items()}
    programs = [arguments.driver, arguments.quorvel_exe]
    problems = []
    if arguments.pc == "dosbox":
        drive = dosbox_run.prepare(box, work, programs)
        try:
            _, status = dosbox_run.run(emulator, work, TIMEOUT)
            if status != 0:
                problems.append(f"DOSBox ended with status {status}")
        except dosbox_run.Hung as hung:
            problems.append(str(hung))
    else:
        freedos_run.prepare(box, work, programs, arguments.floppy, arguments.stop)
        try:
            _, status = freedos_run.run(emulator, work, TIMEOUT, box)
            if status != freedos_run.STOPPED_BY_GUEST:
                problems.append(f"QEMU ended with status {status}, not through STOP.COM")
        except dosbox_run.Hung as hung:
            problems.append(str(hung))
        drive = freedos_run.read_back(work)
    if not (drive / dosbox_run.END_MARK).exists():
        problems.append(f"{arguments.pc} did not run the DOS lines to their end")

    def data(name):
        path = drive / name
        return path.read_bytes() if path.exists() else None

    def screen(name):
        found = data(name)
        return screen_dump.decode(found) if found else screen_dump.Screen(80, [], [])

    observed = {}
    resident = False
    for index, step in enumerate(case.steps, start=1):
        tag = f"{index} {step.kind}"
        if shell_observations(observed, tag, step, index, drive):
            continue
        log = compare.dos_text_lines(data(f"L{index}.TXT"))
        if step.kind in ("run", "blank", "mousewake"):
            observed[f"{tag} output"] = compare.dos_text_lines(data(f"O{index}.TXT"))
        if step.kind in ("run", "tool", "blank", "mousewake"):
            code = data(f"E{index}.TXT")
            observed[f"{tag} exit code"] = [code.decode("cp437").strip() if code else "(none)"]
        if step.kind in ("tool", "menu"):
            observed[f"{tag} screen"] = compare.screen_lines(
                compare.without_cells(screen(f"S{index}.SCR"), shell_cells.get(tag, {})))
        if step.kind in ("blank", "mousewake"):
            before, after = screen(f"A{index}.SCR"), screen(f"C{index}.SCR")
            observed[f"{tag} before"] = compare.screen_lines(
                compare.without_cells(before, shell_cells.get(tag, {})))
            observed[f"{tag} blank"] = compare.blank_screen_lines(screen(f"X{index}.SCR"))
            observed[f"{tag} save file"] = compare.dosbox_save_files(log)
            observed[f"{tag} given back"] = given_back(before, after)
            cursors = compare.dosbox_cursors(log) + ["(none)", "(none)"]
            observed[f"{tag} cursor"] = compare.cursor_put_back(cursors[0], cursors[1])
            observed[f"{tag} block while blank"] = dosbox_block(arguments, drive, index, log, resident,
                                                                blank=True)
            if step.kind == "mousewake":
                observed[f"{tag} block given back"] = dosbox_block(
                    arguments, drive, index, log, True, blank=True, dump_name=f"G{index}.BIN")
        else:
            observed[f"{tag} block"] = dosbox_block(arguments, drive, index, log, resident)
        resident = resident or "resident 0000" not in log
    return observed, problems


def dosbox_block(arguments, drive, index, log, resident_before, blank=False, dump_name=None):
    if "resident 0000" in log:
        return ["no resident copy"]
    dump = drive / (dump_name or f"B{index}.BIN")
    if not dump.exists():
        return ["(no block dumped)"] + log
    shown = subprocess.run([str(arguments.block_field), str(dump)], capture_output=True, text=True)
    return compare.block_lines(shown.stdout.splitlines(), resident_before, blank)


def main():
    parser = argparse.ArgumentParser(description="Runs one differential case on both PCs.")
    parser.add_argument("table", type=Path)
    parser.add_argument("case")
    parser.add_argument("--work", type=Path, required=True)
    parser.add_argument("--quorvel-pc", type=Path, required=True)
    parser.add_argument("--driver", type=Path, required=True)
    parser.add_argument("--quorvel-exe", type=Path, required=True)
    parser.add_argument("--symbols", type=Path, required=True)
    parser.add_argument("--block-field", type=Path, required=True)
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--pc", choices=("dosbox", "freedos"), default="dosbox")
    parser.add_argument("--qemu", default="qemu-system-i386")
    parser.add_argument("--floppy", type=Path, help="FreeDOS's boot floppy, only ever read")
    parser.add_argument("--stop", type=Path, help="STOP.COM, which ends QEMU from DOS")
    arguments = parser.parse_args()

    try:
        cases = table.parse_table(arguments.table.read_text(encoding="utf-8"), str(arguments.table))
    except (OSError, table.TableError) as error:
        print(f"cannot run the case: {error}")
        return 2
    case = next((c for c in cases if c.name == arguments.case), None)
    if case is None:
        print(f"cannot run the case: no case {arguments.case} in {arguments.table}")
        return 2
    if arguments.pc in case.skips:
        print(f"the case is not compared with {arguments.pc}: {case.skips[arguments.pc]}; skipping")
        return SKIP
    if arguments.pc == "dosbox":
        tools = [arguments.dosbox]
    else:
        tools = [arguments.qemu, "mformat", "mcopy"]
        if not arguments.floppy or not arguments.stop:
            print("cannot run the case: --pc freedos needs --floppy and --stop")
            return 2
        if not arguments.floppy.is_file():
            print(f"no FreeDOS boot floppy at {arguments.floppy}; skipping")
            return SKIP
    missing = next((tool for tool in tools if shutil.which(tool) is None), None)
    if missing:
        print(f"{missing} is not installed; skipping")
        return SKIP
    emulator = shutil.which(tools[0])
    try:
        shell_cells = {}
        virtual = run_virtual(case, arguments, arguments.work / "virtual", shell_cells)
        real, problems = run_real(case, arguments, arguments.work / arguments.pc, emulator,
                                    shell_cells)
    except (OSError, subprocess.SubprocessError, compare.ReadError,
            program_symbols.SymbolError) as error:
        print(f"cannot run the case: {error}")
        return 2
    shown = compare.differences(virtual, real, "DOSBox" if arguments.pc == "dosbox" else "FreeDOS")
    for problem in problems:
        print(f"FAILED: {problem}")
    if shown or problems:
        print("\n".join(shown))
        print(f"(the runs are in {arguments.work})")
        return 1
    print(f"{case.name}: the virtual PC and {arguments.pc} agree on {len(virtual)} observations")
    return 0


if __name__ == "__main__":
    sys.exit(main())
