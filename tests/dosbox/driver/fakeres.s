# FAKERES.COM: a stand-in for a resident program, for testing the driver
# without one. It answers the install check (INT 11h with AX=FFFDh and
# BX=5175h) with its segment in CX, and stays resident with 400h bytes:
# the text "KEPT" at offset 102h, the rest free to fill.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        jmp install
        .ascii "KEPT"
previous:
        .word 0, 0

equipment_hook:
        cmpw $0xfffd, %ax
        jne 1f
        cmpw $0x5175, %bx
        jne 1f
        movw %cs, %cx
        iret
1:      ljmp *%cs:previous

install:
        movw $0x3511, %ax
        int $0x21
        movw %bx, previous
        movw %es, previous + 2
        movw $0x2511, %ax
        movw $equipment_hook, %dx
        int $0x21
        movw $0x400, %dx
        int $0x27
