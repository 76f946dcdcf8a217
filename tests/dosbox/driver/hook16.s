# HOOK16.COM: a resident neighbour. It hooks INT 16h, passes every call on to
# the handler it found, and stays resident, as a keyboard tool loaded after
# QUORVEL would: QUORVEL X must then leave QUORVEL in place.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        jmp install
previous:
        .word 0, 0

keyboard_hook:
        ljmp *%cs:previous

install:
        movw $0x3516, %ax
        int $0x21
        movw %bx, previous
        movw %es, previous + 2
        movw $0x2516, %ax
        movw $keyboard_hook, %dx
        int $0x21
        movw $install, %dx
        int $0x27
