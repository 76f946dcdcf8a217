# STOP.COM: ends a FreeDOS run in QEMU. It has DOS write its buffers to the
# disks (function 0Dh), so that what the case wrote is on the images, then
# writes 0 to the exit port of QEMU's isa-debug-exit device, which ends
# QEMU with status 1. On a PC without that device it halts for good.
        .code16
        .section .text.start, "ax"
        .globl _start
        .set EXIT_PORT, 0xF4
_start:
        movb $0x0D, %ah
        int $0x21
        movb $0, %al
        outb %al, $EXIT_PORT
1:      cli
        hlt
        jmp 1b
