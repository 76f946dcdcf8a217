# The mouse, through the mouse driver (INT 33h): moved, its cursor shown or
# hidden, its position and buttons logged. DOSBox's own driver is always
# there; a case without a driver must not use these commands.
        .code16
        .include "driver.inc"
        .text

# mouse X Y: moves the mouse to X, Y of the driver's virtual screen (8 to a
# text cell), INT 33h 04h.
        .globl cmd_mouse
cmd_mouse:
        call hex_word
        pushw %ax
        call hex_word
        pushw %ax
        call no_more
        popw %dx
        popw %cx
        movw $0x0004, %ax
        int $0x33
        ret

# mouseshow, mousehide: INT 33h 01h and 02h.
        .globl cmd_mouseshow
cmd_mouseshow:
        call no_more
        movw $0x0001, %ax
        int $0x33
        ret

        .globl cmd_mousehide
cmd_mousehide:
        call no_more
        movw $0x0002, %ax
        int $0x33
        ret

# mousepos: logs "mouse XXXX YYYY BBBB" (INT 33h 03h).
        .globl cmd_mousepos
cmd_mousepos:
        call no_more
        movw $0x0003, %ax
        int $0x33
        pushw %bx
        pushw %dx
        pushw %cx
        call log_begin
        movw $s_mouse, %si
        call log_str
        popw %ax
        call log_hex4
        movw $s_space, %si
        call log_str
        popw %ax
        call log_hex4
        movw $s_space, %si
        call log_str
        popw %ax
        call log_hex4
        jmp log_end

        .section .rodata
s_mouse:        .asciz "mouse "
