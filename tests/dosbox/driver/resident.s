# The resident copy: find its segment with the install check, then write,
# fill and measure its bytes.
        .code16
        .include "driver.inc"
        .text

# resident: the install check (INT 11h with AX=FFFDh BX=5175h CX=DX=0)
# answers with the resident segment in CX, 0 when there is none; logs
# "resident SSSS" and keeps the segment for the commands below.
        .globl cmd_resident
cmd_resident:
        call no_more
        movw $0xfffd, %ax
        movw $0x5175, %bx
        xorw %cx, %cx
        xorw %dx, %dx
        int $0x11
        movw %cx, resident_segment
        movw %cx, %ax
        movw $s_resident, %si
        jmp log_word_line

# The words OFF LEN of a range of the resident copy: DI = OFF, CX = LEN,
# ES = the resident segment.
resident_range:
        movw resident_segment, %ax
        testw %ax, %ax
        jz 1f
        call hex_word
        movw %ax, %di
        call hex_word
        movw %ax, %cx
        pushw %si
        movw %di, %si
        call check_range
        popw %si
        movw resident_segment, %ax
        movw %ax, %es
        ret
1:      movw $msg_no_resident, %dx
        xorw %bx, %bx
        jmp fail_line

# dumpres OFF LEN FILE: writes the range to FILE.
        .globl cmd_dumpres
cmd_dumpres:
        call resident_range
        pushw %di
        pushw %cx
        call need_token
        pushw %bx
        call no_more
        popw %dx
        popw %cx
        popw %si
        pushw %ds
        popw %es
        movw resident_segment, %ax
        jmp write_far_file

# paint OFF LEN BB: fills the range with BB.
        .globl cmd_paint
cmd_paint:
        call resident_range
        pushw %cx
        call hex_byte
        call no_more
        popw %cx
        rep stosb
        pushw %ds
        popw %es
        ret

# untouched OFF LEN BB: logs "untouched N", how many bytes from OFF upward
# still hold BB: the room a stack that grows down towards OFF has not used.
        .globl cmd_untouched
cmd_untouched:
        call resident_range
        pushw %cx
        call hex_byte
        call no_more
        popw %cx
        movw %cx, %bx
        jcxz 1f
        repe scasb
        je 1f
        incw %cx
1:      subw %cx, %bx
        pushw %ds
        popw %es
        movw %bx, %ax
        movw $s_untouched, %si
        jmp log_word_line

        .section .rodata
s_resident:      .asciz "resident "
s_untouched:     .asciz "untouched "
msg_no_resident: .asciz "no resident segment (run resident first, with the program installed)"

        .bss
resident_segment: .skip 2
