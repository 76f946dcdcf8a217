# VESA modes run with the linear frame buffer: the picture filled and read
# back in 64 KiB banks through the BIOS's block move (INT 15h AH=87h), which
# reaches the frame buffer at the physical address 4F01h gives (PhysBasePtr),
# as a real-mode program without a window does. The 32 KiB moved at a time
# lie in the 64 KiB after the program's own segment, which a COM program
# owns.
        .code16
        .include "driver.inc"
        .text

        .equ HALF, 0x8000

# The frame buffer's physical address of the current mode into lfb; a
# mode without one fails the line.
find_lfb:
        movw $0x4f03, %ax
        int $0x10
        movw %bx, %cx
        andw $0x3fff, %cx
        pushw %es
        pushw %ds
        popw %es
        movw $lfb_info, %di
        movw $0x4f01, %ax
        int $0x10
        popw %es
        cmpw $0x004f, %ax
        jne no_lfb
        testb $0x80, lfb_info
        jz no_lfb
        movl lfb_info + 0x28, %eax
        testl %eax, %eax
        jz no_lfb
        movl %eax, lfb
        ret
no_lfb:
        xorw %bx, %bx
        movw $msg_no_lfb, %dx
        jmp fail_line

# The buffer's segment into AX.
buffer_segment:
        movw %cs, %ax
        addw $0x1000, %ax
        ret

# Lays descriptor DI for a 64 KiB data segment at EAX.
describe:
        movw $0xffff, (%di)
        movw %ax, 2(%di)
        shrl $16, %eax
        movb %al, 4(%di)
        movb $0x93, 5(%di)
        movb $0, 6(%di)
        movb %ah, 7(%di)
        ret

# 32 KiB between the buffer and half DX (0 or 8000h) of bank SI of the
# frame buffer: to it with BL = 0, from it with BL = 1. A refused move
# fails the line. AX, CX and DI lost.
lfb_move:
        pushw %si
        pushw %es
        pushw %ds
        popw %es
        movw $move_table, %di
        movw $24, %cx
        xorw %ax, %ax
        cld
        rep stosw
        movzwl %si, %eax
        shll $16, %eax
        movzwl %dx, %ecx
        addl %ecx, %eax
        addl lfb, %eax
        movw $move_table + 0x18, %di
        testb %bl, %bl
        jz 1f
        movw $move_table + 0x10, %di
1:      call describe
        call buffer_segment
        movzwl %ax, %eax
        shll $4, %eax
        movw $move_table + 0x10, %di
        testb %bl, %bl
        jz 2f
        movw $move_table + 0x18, %di
2:      call describe
        movw $move_table, %si
        movw $HALF / 2, %cx
        movb $0x87, %ah
        int $0x15
        popw %es
        popw %si
        jc 3f
        testb %ah, %ah
        jnz 3f
        ret
3:      xorw %bx, %bx
        movw $msg_move_refused, %dx
        jmp fail_line

# lfbfill N: banks 0 to N-1 of the frame buffer, 64 KiB each, as vbefill
# fills them: offset O of bank K holds the low byte of O, XOR its high byte,
# plus 35h times K.
        .globl cmd_lfbfill
cmd_lfbfill:
        call hex_word
        pushw %ax
        call no_more
        popw %bp
        call find_lfb
        movb $0, adder
        xorw %si, %si
1:      cmpw %bp, %si
        jae 5f
        xorw %dx, %dx
2:      pushw %es
        call buffer_segment
        movw %ax, %es
        xorw %di, %di
3:      movw %di, %ax
        addw %dx, %ax
        xorb %ah, %al
        addb adder, %al
        stosb
        cmpw $HALF, %di
        jb 3b
        popw %es
        xorb %bl, %bl
        call lfb_move
        cmpw $HALF, %dx
        je 4f
        movw $HALF, %dx
        jmp 2b
4:      addb $0x35, adder
        incw %si
        jmp 1b
5:      ret

# lfbdump N FILE: writes banks 0 to N-1 of the frame buffer, 64 KiB each,
# to FILE.
        .globl cmd_lfbdump
cmd_lfbdump:
        call hex_word
        movw %ax, lfb_banks
        call need_token
        pushw %bx
        call no_more
        popw %bp                   # the name, for the failure
        call find_lfb
        movw %bp, %dx
        movb $0x3c, %ah
        xorw %cx, %cx
        int $0x21
        jc 4f
        movw %ax, lfb_file
        xorw %si, %si
1:      cmpw lfb_banks, %si
        jae 2f
        xorw %dx, %dx
        call dump_half
        jc 3f
        movw $HALF, %dx
        call dump_half
        jc 3f
        incw %si
        jmp 1b
2:      movw lfb_file, %bx
        movb $0x3e, %ah
        int $0x21
        ret
3:      movw lfb_file, %bx
        movb $0x3e, %ah
        int $0x21
4:      movw %bp, %bx
        movw $msg_lfb_cannot_write, %dx
        jmp fail_line

# Half DX of bank SI to the file; CF set when the write fails.
dump_half:
        movb $1, %bl
        call lfb_move
        movw lfb_file, %bx
        call buffer_segment
        pushw %ds
        movw %ax, %ds
        xorw %dx, %dx
        movw $HALF, %cx
        movb $0x40, %ah
        int $0x21
        popw %ds
        jc 1f
        cmpw $HALF, %ax
        je 1f
        stc
1:      ret

        .section .rodata
msg_no_lfb:     .asciz "the mode has no linear frame buffer"
msg_move_refused: .asciz "the block move was refused"
msg_lfb_cannot_write: .asciz "cannot write"

        .bss
lfb:            .skip 4
lfb_banks:      .skip 2
lfb_file:       .skip 2
adder:          .skip 1
lfb_info:       .skip 256
move_table:     .skip 48
