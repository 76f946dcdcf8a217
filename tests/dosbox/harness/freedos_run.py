"""One FreeDOS run of a case in QEMU: a copy of the boot floppy with an
AUTOEXEC.BAT that runs the case, a small FAT hard disk image for drive C:
with the programs, the case's files and its DOS lines as RUN.BAT, and
qemu-system-i386 headless on virtual time with a time limit. Afterwards
every file on C: is copied out into the run's drive/ folder, where the
checks read it as they read DOSBox's drive.

The machine's time is virtual (`-icount ...,sleep=off`): while the guest
halts, the clock jumps to the next timer interrupt, so a wait of guest
minutes that idles in HLT costs host seconds. STOP.COM, last in the
AUTOEXEC.BAT, flushes DOS's buffers and writes to QEMU's exit port, which
ends QEMU with status 1; any other end is a failure.
"""

from __future__ import annotations

import ctypes
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
from pathlib import Path

from dosbox_run import END_MARK, Hung, batch_lines

FLOPPY_COPY = "a.img"
SERIAL_OUTPUT = "serial.out"
HARD_DISK = "c.img"
STOP_PROGRAM = "STOP.COM"
# Status of QEMU when a guest writes 0 to the exit port: (0 << 1) | 1.
STOPPED_BY_GUEST = 1
EXIT_PORT = 0xF4
# An 8 MB disk: 16 cylinders of 16 heads and 63 sectors, one FAT12 primary
# partition from the second track on, as DOS's FDISK lays it out.
CYLINDERS, HEADS, SECTORS = 16, 16, 63
PARTITION_START = SECTORS
PARTITION_SECTORS = CYLINDERS * HEADS * SECTORS - PARTITION_START
PARTITION_TYPE_FAT12 = 0x01
SECTOR_BYTES = 512
DEFAULT_CLOCK = "2026-01-05T09:00:00"
# 2^7 ns of virtual time an instruction: about 8 million instructions a
# guest second, a 486's pace, so that busy loops cost the host little too.
ICOUNT_SHIFT = 7
# What [config] may set for this PC: freedos.KEY = VALUE.
SETTINGS = {
    "floppy": ("writable", "readonly"),  # drive A:, the boot floppy's copy
    "drive_b": ("none", "empty"),  # an empty drive B:, not ready
    "clock": None,  # the RTC's start, YYYY-MM-DDTHH:MM:SS
}


class SettingError(Exception):
    pass


def settings(case):
    chosen = {"floppy": "writable", "drive_b": "none", "clock": DEFAULT_CLOCK}
    for (section, key), value in case.config.items():
        if section != "freedos":
            continue
        if key not in SETTINGS:
            raise SettingError(f"freedos.{key} is not a setting ({', '.join(SETTINGS)})")
        allowed = SETTINGS[key]
        if allowed and value not in allowed:
            raise SettingError(f"freedos.{key} is one of {', '.join(allowed)}, not {value!r}")
        chosen[key] = value
    return chosen


def _partition_place(lba):
    """A sector's cylinder, head and sector as a partition entry holds them."""
    cylinder, rest = divmod(lba, HEADS * SECTORS)
    head, sector = divmod(rest, SECTORS)
    return bytes([head, ((cylinder >> 2) & 0xC0) | (sector + 1), cylinder & 0xFF])


def _mtools(image):
    return f"{image}@@{PARTITION_START * SECTOR_BYTES}" if image.name == HARD_DISK else str(image)


def _run_mtools(*command):
    subprocess.run(command, check=True, capture_output=True,
                   env=dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLSRC="/dev/null"))


def make_hard_disk(image):
    last = PARTITION_START + PARTITION_SECTORS - 1
    entry = (bytes([0x80]) + _partition_place(PARTITION_START) + bytes([PARTITION_TYPE_FAT12])
             + _partition_place(last) + struct.pack("<II", PARTITION_START, PARTITION_SECTORS))
    boot_record = bytearray(SECTOR_BYTES)
    boot_record[446:462] = entry
    boot_record[510:512] = b"\x55\xaa"
    with open(image, "wb") as disk:
        disk.write(boot_record)
        disk.truncate((PARTITION_START + PARTITION_SECTORS) * SECTOR_BYTES)
    _run_mtools("mformat", "-i", _mtools(image), "-T", str(PARTITION_SECTORS), "-h", str(HEADS),
                "-s", str(SECTORS), "-H", str(PARTITION_START), "-v", "QUORVEL", "::")


def put_file(image, name, data, work):
    staging = work / "staging"
    staging.mkdir(exist_ok=True)
    (staging / name).write_bytes(data)
    _run_mtools("mcopy", "-o", "-i", _mtools(image), str(staging / name), f"::{name}")
    (staging / name).unlink()


def _dos_text(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp437")


# What AUTOEXEC.BAT writes to the serial port once DOS is up.
BOOTED = "booted"
# How long a boot may take before it is tried again: a second, or a few
# under load, when it goes well. Now and then (about one boot in ten on a
# loaded host) FreeDOS stops for good in its disk set-up (InitDisk), as if a
# BIOS disk call timed out (probably: while the guest halts, its clock runs ahead of
# QEMU's own disk work). Such a boot is tried again.
BOOT_SECONDS = 20
BOOT_TRIES = 3


def autoexec_lines():
    return ["@ECHO OFF", f"ECHO {BOOTED}>COM1", "C:", "CD \\", "CALL C:\\RUN.BAT",
            f"A:\\{STOP_PROGRAM[:-4]}"]


def prepare(case, work, programs, floppy, stop_program):
    """Makes the run's folder afresh with the two disk images; returns the
    folder that receives drive C:'s files after the run."""
    if work.exists():
        shutil.rmtree(work)
    work.mkdir(parents=True)
    floppy_copy = work / FLOPPY_COPY
    shutil.copyfile(floppy, floppy_copy)
    floppy_copy.chmod(0o644)
    put_file(floppy_copy, "AUTOEXEC.BAT", _dos_text(autoexec_lines()), work)
    put_file(floppy_copy, STOP_PROGRAM, stop_program.read_bytes(), work)
    disk = work / HARD_DISK
    make_hard_disk(disk)
    for program in programs:
        put_file(disk, program.name.upper(), program.read_bytes(), work)
    for name, lines in case.files.items():
        put_file(disk, name, _dos_text(lines), work)
    put_file(disk, "RUN.BAT", _dos_text(batch_lines(case, shell_has_errorlevel=True)), work)
    return work / "drive"


def qemu_command(qemu, work, chosen, monitor):
    floppy = f"file={work / FLOPPY_COPY},if=floppy,index=0,format=raw"
    if chosen["floppy"] == "readonly":
        floppy += ",readonly=on"
    command = [
        # A PC with nothing that DOS does not use: no HPET, ACPI or USB, whose
        # timers would cost the host time on every tick.
        qemu, "-machine", "pc,hpet=off,acpi=off,usb=off", "-nodefaults", "-display", "none",
        "-vga", "std", "-m", "16",
        "-drive", floppy,
        "-drive", f"file={work / HARD_DISK},if=ide,index=0,format=raw",
        "-boot", "a",
        "-icount", f"shift={ICOUNT_SHIFT},sleep=off",
        "-rtc", f"base={chosen['clock']},clock=vm",
        "-device", f"isa-debug-exit,iobase={EXIT_PORT:#x},iosize=0x04",
        "-monitor", f"unix:{monitor},server,nowait", "-serial", f"file:{work / SERIAL_OUTPUT}",
        "-parallel", "none",
    ]
    if chosen["drive_b"] == "empty":
        command += ["-drive", "if=floppy,index=1", "-global", "isa-fdc.fdtypeB=144"]
    return command


def _die_with_parent():
    """QEMU is killed when the harness dies, however it dies."""
    libc = ctypes.CDLL(None, use_errno=True)
    pr_set_pdeathsig = 1
    libc.prctl(pr_set_pdeathsig, signal.SIGKILL)


def _stop_on_sigterm():
    """A SIGTERM (CTest's timeout) ends the harness through its cleanup."""
    def raise_interrupt(signum, frame):
        raise KeyboardInterrupt
    signal.signal(signal.SIGTERM, raise_interrupt)


def screen_text(monitor):
    """The text screen's rows (80 by 25 at B800h) read through QEMU's monitor,
    to show where a run that hangs stands; [] when the monitor does not answer."""
    try:
        with socket.socket(socket.AF_UNIX) as connection:
            connection.settimeout(2)
            connection.connect(str(monitor))

            def answer():
                received = b""
                while not received.endswith(b"(qemu) "):
                    part = connection.recv(1 << 20)
                    if not part:
                        break
                    received += part
                return received.decode("ascii", "replace")

            answer()
            connection.sendall(b"xp /4000bx 0xb8000\n")
            listing = answer().split("\n", 1)[-1]
    except OSError:
        return []
    cells = bytes(int(value, 16) for value in re.findall(r"\b0x([0-9a-f]{2})\b", listing))
    rows = [cells[row * 160:(row + 1) * 160:2].decode("cp437").rstrip() for row in range(25)]
    while rows and not rows[-1]:
        rows.pop()
    return rows


def _booted(work):
    path = work / SERIAL_OUTPUT
    return path.exists() and BOOTED.encode() in path.read_bytes()


def _wait_for_boot(process, work):
    """True once DOS is up; False when the boot stalled (or QEMU ended)."""
    deadline = time.monotonic() + BOOT_SECONDS
    while time.monotonic() < deadline:
        if _booted(work):
            return True
        if process.poll() is not None:
            return False
        time.sleep(0.05)
    return _booted(work)


# The environment variable naming a file that every case's progress lines are
# appended to, for a person watching a long run (.ci/run shows them).
PROGRESS_FILE_VARIABLE = "QUORVEL_TEST_PROGRESS"


def guest_lines(serial_output):
    """The whole lines the guest wrote to COM1 after the boot's own, such as a
    case's `ECHO 2 of 24 guest hours>COM1`."""
    text = serial_output.decode("cp437", "replace")
    booted_at = text.find(BOOTED + "\r\n")
    if booted_at < 0:
        return []
    finished = text[booted_at + len(BOOTED) + 2:].split("\r\n")[:-1]
    return [line.strip() for line in finished if line.strip()]


def _report(work, line, started):
    """One progress line: on standard output (CTest keeps it in the test's
    output) and, where the environment names one, in the progress file."""
    print(f"progress: {line}", flush=True)
    progress_file = os.environ.get(PROGRESS_FILE_VARIABLE)
    if progress_file:
        with open(progress_file, "a", encoding="utf-8") as progress:
            progress.write(f"{work.name}: {line} ({time.monotonic() - started:.0f} s)\n")


def _wait_reporting(process, work, timeout, started):
    """Waits for QEMU to end, at most timeout seconds, reporting each line the
    guest writes to COM1 as it comes; returns QEMU's status."""
    deadline = time.monotonic() + timeout
    reported = 0
    while True:
        try:
            status = process.wait(timeout=max(0, min(1, deadline - time.monotonic())))
        except subprocess.TimeoutExpired:
            status = None
        lines = guest_lines((work / SERIAL_OUTPUT).read_bytes())
        for line in lines[reported:]:
            _report(work, line, started)
        reported = len(lines)
        if status is not None:
            return status
        if time.monotonic() >= deadline:
            raise subprocess.TimeoutExpired(process.args, timeout)


def run(qemu, work, timeout, case):
    """Runs QEMU on the run's images; its own output goes to qemu.out. A
    boot that stalls is tried again. Raises Hung, with the screen at that
    moment, when the run has not ended within timeout seconds of its boot.
    Every way out of here ends the QEMU it started. Returns the seconds it
    took and its status."""
    chosen = settings(case)
    _stop_on_sigterm()
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="quorvel-qemu-") as sockets, \
            open(work / "qemu.out", "wb") as output:
        monitor = Path(sockets) / "monitor"
        for boot in range(1, BOOT_TRIES + 1):
            (work / SERIAL_OUTPUT).unlink(missing_ok=True)
            process = subprocess.Popen(
                qemu_command(qemu, work, chosen, monitor), cwd=work, stdin=subprocess.DEVNULL,
                stdout=output, stderr=subprocess.STDOUT, start_new_session=True,
                preexec_fn=_die_with_parent)
            try:
                if not _wait_for_boot(process, work) and process.poll() is None:
                    if boot < BOOT_TRIES:
                        output.write(f"harness: boot {boot} stalled; booting again\n".encode())
                        continue
                    raise Hung(f"FreeDOS did not boot in {BOOT_SECONDS} s, {BOOT_TRIES} times;"
                               " the screen then:" + _shown(screen_text(monitor)))
                status = _wait_reporting(process, work, timeout, started)
                break
            except subprocess.TimeoutExpired:
                raise Hung(f"QEMU did not end within {timeout} s and was stopped; the screen "
                           "then:" + _shown(screen_text(monitor))) from None
            finally:
                if process.poll() is None:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
    return time.monotonic() - started, status


def _shown(rows):
    return "".join(f"\n    |{row}" for row in rows) if rows else " (not read)"


def read_back(work):
    """Copies every file of drive C: into the run's drive/ folder."""
    drive = work / "drive"
    if drive.exists():
        shutil.rmtree(drive)
    drive.mkdir()
    _run_mtools("mcopy", "-s", "-n", "-i", _mtools(work / HARD_DISK), "::*", str(drive))
    return drive


__all__ = ["END_MARK", "Hung", "prepare", "run", "read_back", "settings", "SettingError",
           "STOPPED_BY_GUEST", "guest_lines", "PROGRESS_FILE_VARIABLE"]
