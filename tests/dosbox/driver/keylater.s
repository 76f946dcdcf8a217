# KEYLATER.COM: stays resident and, some ticks after it was started, puts
# keys into the BIOS key buffer, as a user would type them. It lets a case
# show what happens while a program waits in a blocking key read, or while
# a shell waits at its prompt, which the driver cannot be doing at the same
# time.
#
#   KEYLATER                     a space and an Enter 96 ticks (about five
#                                seconds) on
#   KEYLATER TICKS KEY...        the keys (hex, at most 15) TICKS (hex) on
        .code16
        .set MAX_KEYS, 15
        .section .text.start, "ax"
        .globl _start
_start:
        jmp install
previous:
        .word 0, 0
ticks_left:
        .word 96
key_count:
        .word 2
keys:
        .word 0x3920, 0x1C0D
        .skip 2 * (MAX_KEYS - 2)

        .set BUFFER_HEAD, 0x1A
        .set BUFFER_TAIL, 0x1C
        .set BUFFER_START, 0x1E
        .set BUFFER_END, 0x3E
        .set COMMAND_TAIL, 0x80

timer_hook:
        cmpw $0, %cs:ticks_left
        je 2f
        decw %cs:ticks_left
        jnz 2f
        pushw %ds
        pushw %ax
        pushw %bx
        pushw %cx
        pushw %si
        movw $0x40, %ax
        movw %ax, %ds
        movw $keys, %si
        movw %cs:key_count, %cx
        movw BUFFER_TAIL, %bx
1:      movw %cs:(%si), %ax
        movw %ax, (%bx)
        addw $2, %si
        addw $2, %bx
        cmpw $BUFFER_END, %bx
        jb 3f
        movw $BUFFER_START, %bx
3:      loop 1b
        movw %bx, BUFFER_TAIL
        popw %si
        popw %cx
        popw %bx
        popw %ax
        popw %ds
2:      ljmp *%cs:previous

install:
        # The command tail: the ticks, then the keys; none keeps the defaults.
        movw $COMMAND_TAIL + 1, %si
        call hex_number
        jc 2f
        movw %ax, ticks_left
        movw $keys, %di
        xorw %cx, %cx
1:      call hex_number
        jc 3f
        cmpw $MAX_KEYS, %cx
        jae usage
        movw %ax, (%di)
        addw $2, %di
        incw %cx
        jmp 1b
3:      jcxz usage
        movw %cx, key_count
2:      movw $0x351C, %ax
        int $0x21
        movw %bx, previous
        movw %es, previous + 2
        movw $0x251C, %ax
        movw $timer_hook, %dx
        int $0x21
        movw $install, %dx
        int $0x27

usage:
        movb $0x09, %ah
        movw $msg_usage, %dx
        int $0x21
        movw $0x4C02, %ax
        int $0x21

# AX = the hex number at SI after blanks, SI past it; carry set when the
# tail ends first. A character that is not a hex digit ends with usage.
hex_number:
        lodsb
        cmpb $' ', %al
        je hex_number
        cmpb $0x0D, %al
        je 4f
        xorw %dx, %dx
        decw %si
1:      lodsb
        cmpb $' ', %al
        je 2f
        cmpb $0x0D, %al
        je 3f
        orb $0x20, %al
        subb $'0', %al
        cmpb $9, %al
        jbe 5f
        subb $'a' - '0' - 10, %al
        cmpb $10, %al
        jb usage
        cmpb $15, %al
        ja usage
5:      shlw $4, %dx
        orb %al, %dl
        jmp 1b
3:      decw %si
2:      movw %dx, %ax
        clc
        ret
4:      decw %si
        stc
        ret

msg_usage:
        .ascii "usage: KEYLATER [TICKS KEY...] (hex, at most 15 keys)\r\n$"
