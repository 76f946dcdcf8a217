"""One DOSBox run of a case: a fresh folder with drive C: in it, the
programs and the case's files copied in, the case's DOS lines as RUN.BAT,
a dosbox.conf, and DOSBox headless with a time limit.

The DOS lines go into a batch file rather than into [autoexec] itself,
because DOSBox keeps its autoexec in a small fixed buffer. An exit code is
recorded by an `IF ERRORLEVEL` ladder: DOSBox has no %ERRORLEVEL%, and a
redirection on an IF line happens even when the condition is false, so each
rung sets a variable and one ECHO writes it.
"""

from __future__ import annotations

import os
import shutil
import signal
import subprocess
import time
from pathlib import Path

# Small and quiet: no sound devices, no serial ports, a fixed speed about a
# 486's, rendering mostly skipped (nobody sees it).
DEFAULT_CONFIG = {
    ("sdl", "output"): "surface",
    ("dosbox", "machine"): "svga_s3",
    ("dosbox", "memsize"): "4",
    ("render", "frameskip"): "10",
    ("cpu", "core"): "normal",
    ("cpu", "cycles"): "fixed 20000",
    ("mixer", "nosound"): "true",
    ("speaker", "pcspeaker"): "false",
    ("speaker", "tandy"): "off",
    ("speaker", "disney"): "false",
    ("sblaster", "sbtype"): "none",
    ("gus", "gus"): "false",
    ("midi", "mpu401"): "none",
    ("midi", "mididevice"): "none",
    ("joystick", "joysticktype"): "none",
    ("serial", "serial1"): "disabled",
    ("serial", "serial2"): "disabled",
    ("serial", "serial3"): "disabled",
    ("serial", "serial4"): "disabled",
    ("ipx", "ipx"): "false",
}
END_MARK = "_END.TXT"


def exit_code_file(index):
    return f"_EXIT{index}.TXT"


def _dos_text(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def batch_lines(case, shell_has_errorlevel=False):
    """RUN.BAT's lines. A shell with %ERRORLEVEL% (FreeCOM) records an exit
    code in one line; DOSBox's climbs the ladder."""
    lines = ["@ECHO OFF", "CLS"]
    for index, line in enumerate(case.dos):
        lines.append(line.text)
        if line.exit_code is None:
            continue
        if shell_has_errorlevel:
            lines.append(f"ECHO %ERRORLEVEL%>{exit_code_file(index)}")
        else:
            lines += [f"IF ERRORLEVEL {code} SET _EXIT={code}" for code in range(256)]
            lines += [f"ECHO %_EXIT%>{exit_code_file(index)}", "SET _EXIT="]
    lines.append(f"ECHO end>{END_MARK}")
    return lines


def config_text(case, drive):
    settings = dict(DEFAULT_CONFIG)
    # Settings for another PC's run (freedos.*) are not DOSBox's.
    settings.update({key: value for key, value in case.config.items() if key[0] != "freedos"})
    sections = {}
    for (section, key), value in settings.items():
        sections.setdefault(section, []).append(f"{key}={value}")
    text = "".join(f"[{section}]\n" + "\n".join(lines) + "\n"
                   for section, lines in sections.items())
    return text + f'[autoexec]\nmount c "{drive}"\nc:\nCALL RUN.BAT\nexit\n'


def prepare(case, work, programs):
    """Makes the run's folder afresh; returns drive C:'s folder."""
    if work.exists():
        shutil.rmtree(work)
    drive = work / "drive"
    drive.mkdir(parents=True)
    for program in programs:
        shutil.copyfile(program, drive / program.name.upper())
    for name, lines in case.files.items():
        (drive / name).write_bytes(_dos_text(lines))
    (drive / "RUN.BAT").write_bytes(_dos_text(batch_lines(case)))
    (work / "dosbox.conf").write_text(config_text(case, drive.resolve()))
    return drive


class Hung(Exception):
    pass


def run(dosbox, work, timeout):
    """Runs DOSBox on the folder's dosbox.conf; its own output goes to
    dosbox.out. Raises Hung when it has not ended within timeout seconds.
    Returns the seconds it took and its exit status."""
    environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=str(work))
    started = time.monotonic()
    with open(work / "dosbox.out", "wb") as output:
        process = subprocess.Popen(
            [dosbox, "-conf", str(work / "dosbox.conf"), "-exit"],
            cwd=work,
            env=environment,
            stdin=subprocess.DEVNULL,
            stdout=output,
            stderr=subprocess.STDOUT,
            start_new_session=True,
        )
        try:
            status = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            raise Hung(f"DOSBox did not end within {timeout} s and was stopped") from None
    return time.monotonic() - started, status
