# chain: DOS's chain of memory control blocks, block by block, with upper
# memory linked in for the walk where DOS can link it.
        .code16
        .include "driver.inc"
        .text

        .equ GET_LINK, 0x5802
        .equ SET_LINK, 0x5803
        .equ CHAIN_MAX, 0x400      # more blocks than this: the chain loops

# chain: logs "block SSSS OOOO LLLL" for each memory control block: the
# block's own paragraph, its owner (0000 free, 0008 DOS) and its size in
# paragraphs, a run of free blocks as one; then "end SSSS", the paragraph
# after the last block. A
# signature other than M or Z on the way fails the line, as does a chain
# of more than CHAIN_MAX blocks. The upper memory link is put back as it was.
        .globl cmd_chain
cmd_chain:
        call no_more
        movw $GET_LINK, %ax
        int $0x21
        jc 1f
        movb %al, link_was
        movb $1, link_known
        movw $SET_LINK, %ax
        movw $1, %bx
        int $0x21
1:      pushw %es
        movb $0x52, %ah
        int $0x21
        movw %es:-2(%bx), %dx
        xorw %bp, %bp
2:      movw %dx, %es
        movb %es:0, %al
        cmpb $'M', %al
        je 3f
        cmpb $'Z', %al
        je 3f
        movw $msg_chain_broken, %di
        jmp chain_failed
3:      incw %bp
        cmpw $CHAIN_MAX, %bp
        jbe 4f
        movw $msg_chain_loops, %di
        jmp chain_failed
4:      movw %es:1, %ax
        testw %ax, %ax
        jnz 6f
        # A free block: DOS joins free neighbours only when it next
        # allocates, so a run of them is logged as the one block it is.
        cmpb $0, free_pending
        je 5f
        movw %es:3, %ax
        incw %ax
        addw %ax, free_size
        jmp 7f
5:      movb $1, free_pending
        movw %dx, free_start
        movw %es:3, %ax
        movw %ax, free_size
        jmp 7f
6:      call flush_free
        movw %es:1, %bx
        movw %es:3, %cx
        movw %dx, %ax
        call log_block
7:      addw %es:3, %dx
        incw %dx
        cmpb $'M', %es:0
        je 2b
        popw %es
        call flush_free
        call restore_link
        movw %dx, %ax
        movw $s_end, %si
        jmp log_word_line

# Logs the free run held back, if any.
flush_free:
        cmpb $0, free_pending
        je 1f
        movb $0, free_pending
        movw free_start, %ax
        xorw %bx, %bx
        movw free_size, %cx
        jmp log_block
1:      ret

# Logs "block AX BX CX".
log_block:
        movw $s_block, %si
        call log_begin
        call log_str
        call log_hex4
        movw $s_space, %si
        call log_str
        movw %bx, %ax
        call log_hex4
        call log_str
        movw %cx, %ax
        call log_hex4
        jmp log_end

chain_failed:
        popw %es
        call restore_link
        movw %di, %dx
        xorw %bx, %bx
        jmp fail_line

restore_link:
        cmpb $0, link_known
        je 1f
        movw $SET_LINK, %ax
        movb link_was, %bl
        xorb %bh, %bh
        int $0x21
1:      ret

        .section .rodata
s_block:          .asciz "block "
s_end:            .asciz "end "
msg_chain_broken: .asciz "the chain of memory control blocks is broken"
msg_chain_loops:  .asciz "the chain of memory control blocks does not end"

        .bss
link_was:         .skip 1
link_known:       .skip 1
free_pending:     .skip 1
free_start:       .skip 2
free_size:        .skip 2
