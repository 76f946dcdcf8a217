# AMISTSR.COM: a resident neighbour on the alternate multiplex interrupt. It
# takes the first free number of interrupt 2Dh, hooks 2Dh and INT 16h behind
# interrupt-sharing headers, and answers 00h (signature "TESTMAKR" "NEIGHBOR"),
# 04h (its two hooks) and 02h: it unchains itself from the vectors or from
# the headers of the programs hooked after it and frees its memory (FFh), or,
# where a program without a header stands between, changes nothing (01h).
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        jmp install

        .macro header
        .byte 0xEB, 0x10
        .word 0, 0
        .word 0x424B
        .byte 0
        jmp reset
        .fill 7, 1, 0
        .endm

multiplex_hook:
        header
        cmpb %cs:number, %ah
        je 1f
        ljmp *%cs:multiplex_hook + 2
1:      cmpb $0x00, %al
        jne 2f
        movb $0xFF, %al
        movw $0x0100, %cx
        movw %cs, %dx
        movw $signature, %di
        iret
2:      cmpb $0x04, %al
        jne 3f
        movw %cs, %dx
        movw $hooks, %bx
        iret
3:      cmpb $0x02, %al
        je uninstall
        movb $0x00, %al
        iret

keyboard_hook:
        header
        ljmp *%cs:keyboard_hook + 2

reset:
        lret

# Each of its two vectors is put back, or, where a program hooked the
# interrupt since, the sharing header that names this handler as its
# previous one gets this handler's previous instead; nothing changes unless
# both links are found (AL = 01h then).
uninstall:
        pushw %ds
        pushw %es
        pushw %bx
        pushw %cx
        pushw %dx
        pushw %si
        pushw %di
        movw %cs, %ax
        movw %ax, %ds
        movb $0x16, %al
        movw $keyboard_hook, %dx
        call find_link
        jc 8f
        movw %di, keyboard_link
        movw %es, keyboard_link + 2
        movb $0x2D, %al
        movw $multiplex_hook, %dx
        call find_link
        jc 8f
        cli
        movw multiplex_hook + 2, %ax
        movw %ax, %es:(%di)
        movw multiplex_hook + 4, %ax
        movw %ax, %es:2(%di)
        les keyboard_link, %di
        movw keyboard_hook + 2, %ax
        movw %ax, %es:(%di)
        movw keyboard_hook + 4, %ax
        movw %ax, %es:2(%di)
        sti
        movw %cs, %ax
        movw %ax, %es
        movb $0x49, %ah
        int $0x21
        movb $0xFF, %al
        jmp 9f
8:      movb $0x01, %al
9:      popw %di
        popw %si
        popw %dx
        popw %cx
        popw %bx
        popw %es
        popw %ds
        iret

# ES:DI: the far pointer that leads to CS:DX, for interrupt AL: its vector,
# or the previous-handler field of a sharing header along its chain. Carry
# set where a handler without a header stands between.
find_link:
        xorw %di, %di
        movw %di, %es
        movb $0, %ah
        shlw $2, %ax
        movw %ax, %di
        movw $32, %cx
1:      movw %es:(%di), %si
        movw %es:2(%di), %bx
        cmpw %dx, %si
        jne 2f
        movw %cs, %ax
        cmpw %ax, %bx
        je 9f
2:      movw %bx, %es
        cmpw $0x10EB, %es:(%si)
        jne 8f
        cmpw $0x424B, %es:6(%si)
        jne 8f
        leaw 2(%si), %di
        loop 1b
8:      stc
        ret
9:      clc
        ret

keyboard_link:
        .word 0, 0
number:
        .byte 0
signature:
        .ascii "TESTMAKRNEIGHBOR"
        .asciz "A neighbour for the tests"
hooks:
        .byte 0x16
        .word keyboard_hook
        .byte 0x2D
        .word multiplex_hook
resident_end:

install:
        # The first free number: the installation check leaves AL 00h there.
        xorw %bx, %bx
1:      movb %bl, %ah
        movb $0x00, %al
        int $0x2D
        cmpb $0x00, %al
        je 2f
        incb %bl
        jnz 1b
        movw $none_free_text, %dx
        movb $0x09, %ah
        int $0x21
        movw $0x4C01, %ax
        int $0x21
2:      movb %bl, number
        movw $0x3516, %ax
        int $0x21
        movw %bx, keyboard_hook + 2
        movw %es, keyboard_hook + 4
        movw $0x352D, %ax
        int $0x21
        movw %bx, multiplex_hook + 2
        movw %es, multiplex_hook + 4
        movw $0x2516, %ax
        movw $keyboard_hook, %dx
        int $0x21
        movw $0x252D, %ax
        movw $multiplex_hook, %dx
        int $0x21
        # The environment goes now, so that the removal leaves nothing.
        movw 0x2C, %es
        movb $0x49, %ah
        int $0x21
        movw $0, 0x2C
        movw $installed_text, %dx
        movb $0x09, %ah
        int $0x21
        movw $resident_end, %dx
        int $0x27

none_free_text:
        .ascii "AMISTSR: no multiplex number is free.\r\n$"
installed_text:
        .ascii "AMISTSR hooks INT 16h and 2Dh and stays resident.\r\n$"
