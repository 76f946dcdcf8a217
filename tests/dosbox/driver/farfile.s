# Far memory to a file, for the screen and the resident copy's bytes.
        .code16
        .include "driver.inc"
        .text

# Fails the line (the word at BX) when CX bytes from offset SI run past the
# end of the segment.
        .globl check_range
check_range:
        movw %si, %ax
        addw %cx, %ax
        jnc 1f
        jnz 2f
1:      ret
2:      movw $msg_past_end, %dx
        jmp fail_line

# Writes CX bytes at AX:SI to a new file named at DX (a file of that name
# is replaced); fails the line when it cannot.
        .globl write_far_file
write_far_file:
        movw %dx, %bp
        pushw %ax
        movw %dx, %bx
        call check_range
        pushw %cx
        movb $0x3c, %ah
        xorw %cx, %cx
        int $0x21
        jc 2f
        movw %ax, %bx
        popw %cx
        popw %ax
        pushw %ds
        movw %ax, %ds
        movw %si, %dx
        movb $0x40, %ah
        int $0x21
        popw %ds
        jc 1f
        cmpw %cx, %ax
        jne 1f
        movb $0x3e, %ah
        int $0x21
        ret
1:      movb $0x3e, %ah
        int $0x21
2:      movw %bp, %bx
        movw $msg_cannot_write, %dx
        jmp fail_line

        .section .rodata
msg_past_end:     .asciz "the range runs past the end of the segment:"
msg_cannot_write: .asciz "cannot write"
