# KEYLATER.COM: stays resident and, 96 ticks (about five seconds) after it
# was started, puts a space and an Enter into the BIOS key buffer, as a user
# would type them. It lets a case show what happens while a program waits in
# a blocking key read, which the driver cannot be doing at the same time.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        jmp install
previous:
        .word 0, 0
ticks_left:
        .word 96
keys:
        .word 0x3920, 0x1C0D

        .set BUFFER_HEAD, 0x1A
        .set BUFFER_TAIL, 0x1C
        .set BUFFER_START, 0x1E
        .set BUFFER_END, 0x3E

timer_hook:
        cmpw $0, %cs:ticks_left
        je 2f
        decw %cs:ticks_left
        jnz 2f
        pushw %ds
        pushw %ax
        pushw %bx
        pushw %si
        movw $0x40, %ax
        movw %ax, %ds
        movw $keys, %si
        movw BUFFER_TAIL, %bx
        movw %cs:(%si), %ax
        movw %ax, (%bx)
        call next_slot
        movw %cs:2(%si), %ax
        movw %ax, (%bx)
        call next_slot
        movw %bx, BUFFER_TAIL
        popw %si
        popw %bx
        popw %ax
        popw %ds
2:      ljmp *%cs:previous

next_slot:
        addw $2, %bx
        cmpw $BUFFER_END, %bx
        jb 1f
        movw $BUFFER_START, %bx
1:      ret

install:
        movw $0x351C, %ax
        int $0x21
        movw %bx, previous
        movw %es, previous + 2
        movw $0x251C, %ax
        movw $timer_hook, %dx
        int $0x21
        movw $install, %dx
        int $0x27
