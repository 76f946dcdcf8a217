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

# kept: logs "kept NNNNNNNN", the bytes of DOS memory that the program
# whose block holds the resident segment owns, read from DOS's chain of
# memory control blocks: its program block and any other block it kept, in
# whole paragraphs as DOS hands them out.
        .globl cmd_kept
cmd_kept:
        call no_more
        cmpw $0, resident_segment
        je no_resident
        pushw %es
        movb $0x52, %ah
        int $0x21
        movw %es:-2(%bx), %dx
        movw %dx, first_block
        # The owner of the block that holds the resident segment, in BX.
1:      call memory_block
        movw %dx, %ax
        incw %ax
        movw resident_segment, %cx
        subw %ax, %cx
        cmpw %es:3, %cx
        jb 2f
        call next_block
        jmp 1b
2:      movw %es:1, %bx
        # Every block of that owner, counted in paragraphs in SI.
        xorw %si, %si
        movw first_block, %dx
3:      call memory_block
        cmpw %es:1, %bx
        jne 4f
        addw %es:3, %si
4:      call next_block
        jmp 3b

# ES = the memory control block at DX, which must be one.
memory_block:
        movw %dx, %es
        cmpb $'M', %es:0
        je 1f
        cmpb $'Z', %es:0
        je 1f
        popw %ax
        popw %es
        movw $msg_broken_chain, %dx
        xorw %bx, %bx
        jmp fail_line
1:      ret

# DX = the block after ES's; at the last block, the count in SI is logged
# and the command ends.
next_block:
        cmpb $'Z', %es:0
        je 1f
        addw %es:3, %dx
        incw %dx
        ret
1:      popw %ax
        popw %es
        movw %si, %ax
        movw $16, %cx
        mulw %cx
        movw %ax, %cx
        movw $s_kept, %si
        call log_begin
        call log_str
        movw %dx, %ax
        call log_hex4
        movw %cx, %ax
        call log_hex4
        jmp log_end

no_resident:
        movw $msg_no_resident, %dx
        xorw %bx, %bx
        jmp fail_line

        .section .rodata
s_kept:          .asciz "kept "
msg_broken_chain: .asciz "the chain of memory control blocks is broken"
s_resident:      .asciz "resident "
s_untouched:     .asciz "untouched "
msg_no_resident: .asciz "no resident segment (run resident first, with the program installed)"

        .bss
resident_segment: .skip 2
first_block:      .skip 2
