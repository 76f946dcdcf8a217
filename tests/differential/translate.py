"""From one case of the table, what each PC runs: a quorvel-pc script for
the virtual PC and a DOSBox case (DOS lines and driver scripts) for DOSBox,
with the list of what each step observes, so that both runs are read back
into the same observations.

Both PCs start the same way: a cleared screen and one row above the first
program (the virtual PC's shell leaves its command line on the top row; in
DOSBox an ECHO. line does), so that programs write to the same rows on
both.
"""

from __future__ import annotations

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "dosbox" / "harness"))
import case_file  # noqa: E402

ROWS = 25
# The blank cases' times, in ticks: "T." blanks after 30, "I54" moves the
# message 54 later and again 54 after that; the look at the blank screen
# falls between the first move and the second.
BLANK_LOOK_TICKS = 110
GIVE_BACK_TEXT = "A line of text to give back"
# A mouse move gives the screen back at the next keyboard call once the
# tick's report is due: within four ticks. The move goes to column 5, row 3:
# 28h, 18h in the driver's screen.
MOUSE_WAKE_CELL = (5, 3)
MOUSE_WAKE_TICKS = 9
# DOS exit codes up to this are told apart; higher ones read as "16+".
HIGHEST_EXIT_CODE = 16
# A time DOSBox cannot take from us: the virtual PC starts at a fixed one,
# and the clock's fields are left out of the comparison.
VIRTUAL_CLOCK = "2026-01-05 09:00:00"


def exit_code_text(code):
    return f"{HIGHEST_EXIT_CODE}+" if code >= HIGHEST_EXIT_CODE else str(code)


def _typed(text):
    return text.replace("<", "<<")


def _typed_keys(keys):
    return "".join(f"<key:{key:04X}>" for key in keys)


def command_line(step):
    return f"QUORVEL {step.args}".rstrip()


class VirtualScript:
    """The script's lines and, in order, what each printing command prints
    into: (observation, kind) with kind one of line, screen, attrs, block."""

    def __init__(self):
        self.lines = []
        self.reads = []

    def add(self, line, read=None):
        self.lines.append(line)
        if read:
            self.reads.append(read)

    def screen(self, label):
        # `video` after `screen` ends the screen's rows in the output.
        self.add("screen", (label, "screen"))
        self.add("video", (label + " (video)", "line"))
        for row in range(ROWS):
            self.add(f"attrs {row}", (label, "attrs"))

    def block(self, label):
        self.add("block", (label, "block"))
        self.add("video", (label + " (end)", "line"))


def virtual_script(case):
    script = VirtualScript()
    for index, step in enumerate(case.steps, start=1):
        tag = f"{index} {step.kind}"
        if step.kind == "run":
            script.add(f"type {_typed(command_line(step))}> O{index}.TXT<Enter>{_typed_keys(step.keys)}")
            script.add("exitcode", (f"{tag} exit code", "line"))
            script.block(f"{tag} block")
        elif step.kind == "tool":
            script.add("type CLS<Enter>")
            script.add(f"type {_typed(command_line(step))}<Enter>{_typed_keys(step.keys)}")
            script.add("exitcode", (f"{tag} exit code", "line"))
            script.screen(f"{tag} screen")
            script.block(f"{tag} block")
        elif step.kind in ("blank", "mousewake"):
            script.add("type CLS<Enter>")
            script.add(f"type ECHO {GIVE_BACK_TEXT}<Enter>")
            script.add(f"type {_typed(command_line(step))}> O{index}.TXT<Enter>")
            script.add("exitcode", (f"{tag} exit code", "line"))
            script.screen(f"{tag} before")
            script.add("cursor", (f"{tag} cursor before", "line"))
            script.add(f"wait {BLANK_LOOK_TICKS} ticks")
            script.screen(f"{tag} blank")
            script.add("file QUORVEL", (f"{tag} save file while blank", "line"))
            script.block(f"{tag} block while blank")
            if step.kind == "blank":
                script.add("type <key:3920>")
            else:
                script.add("mouse {} {}".format(*MOUSE_WAKE_CELL))
                script.add(f"wait {MOUSE_WAKE_TICKS} ticks")
            script.screen(f"{tag} given back")
            script.add("cursor", (f"{tag} cursor given back", "line"))
            script.add("file QUORVEL", (f"{tag} save file given back", "line"))
            if step.kind == "mousewake":
                script.block(f"{tag} block given back")
        elif step.kind == "menu":
            script.add("type CLS<Enter>")
            script.add(f"type {_typed_keys(step.keys)}")
            script.screen(f"{tag} screen")
            script.block(f"{tag} block")
        elif step.kind in ("shell", "quiet"):
            script.add(f"type {_typed(step.args)} > O{index}.TXT<Enter>{_typed_keys(step.keys)}")
    return script


def laid_files(case):
    """The files the case's line steps lay on drive C:, name -> lines."""
    files = {}
    for step in case.steps:
        if step.kind == "line":
            files.setdefault(step.args, []).append(step.text)
    return files


def _exit_code_lines(index):
    lines = [f"IF ERRORLEVEL {code} SET _E={exit_code_text(code)}"
             for code in range(HIGHEST_EXIT_CODE + 1)]
    return lines + [f"ECHO %_E%>E{index}.TXT", "SET _E="]


def _dos(case, lines):
    for text in lines:
        case.dos.append(case_file.DosLine(text, 0))


def _block_dump(index):
    return ["resident", f"dumpres 0000 {{QUORVEL_SAVE_AREA}} B{index}.BIN"]


# A command line's redirection follows its arguments with no blank between:
# FreeCOM, as DOS's own shell does, keeps a blank before ">" in the command
# tail, where DOSBox's shell and the virtual PC's drop it.
def typed_commands(step, index):
    """The command lines the virtual PC's shell shows for a step."""
    commands = ["CLS", f"ECHO {GIVE_BACK_TEXT}"]
    if step.kind in ("run", "blank", "mousewake"):
        commands.append(f"{command_line(step)}> O{index}.TXT")
    elif step.kind == "tool":
        commands.append(command_line(step))
    return commands


def dosbox_case(case, timeout):
    """The DOSBox case; its driver scripts still name {QUORVEL_SAVE_AREA}."""
    box = case_file.Case(description=[f"differential case {case.name}"], timeout=timeout)
    box.files.update(laid_files(case))
    for index, step in enumerate(case.steps, start=1):
        if step.kind in ("line", "show"):
            continue
        if step.kind in ("shell", "quiet"):
            if step.keys:
                box.files[f"K{index}.TXT"] = ["key " + " ".join(f"{key:04X}" for key in step.keys)]
                _dos(box, [f"DRIVER K{index}.TXT"])
            _dos(box, [f"{step.args} > O{index}.TXT"])
            continue
        driver = [f"log L{index}.TXT"]
        if step.kind in ("tool", "blank", "mousewake", "menu"):
            _dos(box, ["CLS", "ECHO."])
        if step.kind in ("run", "tool") and step.keys:
            box.files[f"K{index}.TXT"] = ["key " + " ".join(f"{key:04X}" for key in step.keys)]
            _dos(box, [f"DRIVER K{index}.TXT"])
        if step.kind == "run":
            _dos(box, [f"{command_line(step)}> O{index}.TXT"] + _exit_code_lines(index))
            driver += _block_dump(index)
        elif step.kind == "tool":
            # ECHO. ends the row as the virtual PC's shell does before its
            # prompt, which scrolls a full screen the same way.
            _dos(box, [command_line(step)] + _exit_code_lines(index) + ["ECHO."])
            driver += [f"screen S{index}.SCR", "cursor"] + _block_dump(index)
        elif step.kind in ("blank", "mousewake"):
            _dos(box, [f"ECHO {GIVE_BACK_TEXT}", f"{command_line(step)}> O{index}.TXT"]
                 + _exit_code_lines(index))
            driver += [f"screen A{index}.SCR", "cursor", f"wait {BLANK_LOOK_TICKS:X}",
                       f"screen X{index}.SCR", "exists QUORVEL"] + _block_dump(index)
            if step.kind == "blank":
                driver += ["key 3920 1C0D", "read"]
            else:
                column, row = MOUSE_WAKE_CELL
                driver += [f"mouse {column * 8:X} {row * 8:X}", f"wait {MOUSE_WAKE_TICKS:X}"]
            driver += [f"screen C{index}.SCR", "cursor", "exists QUORVEL"]
            if step.kind == "mousewake":
                driver += [f"dumpres 0000 {{QUORVEL_SAVE_AREA}} G{index}.BIN"]
        elif step.kind == "menu":
            driver += ["key " + " ".join(f"{key:04X}" for key in step.keys), "read",
                       f"screen S{index}.SCR"] + _block_dump(index)
        box.files[f"D{index}.TXT"] = driver
        _dos(box, [f"DRIVER D{index}.TXT"])
    return box
