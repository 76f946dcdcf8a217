# Screen commands: the text of the active page as it is in video memory,
# the cursor and the video mode.
        .code16
        .include "driver.inc"
        .text

# screen FILE: writes the active page's cells (character, attribute) to
# FILE, rows x columns of them: the columns as the BIOS reports them, the
# rows from the BIOS data area (25 where it holds 0). Mode 7 keeps its
# text at B000h, every other mode at B800h.
        .globl cmd_screen
cmd_screen:
        call need_token
        pushw %bx
        call no_more
        movb $0x0f, %ah
        int $0x10
        pushw %ax
        pushw %es
        movw $BIOS_DATA, %cx
        movw %cx, %es
        movw %es:BDA_PAGE_START, %si
        movb %es:BDA_LAST_ROW, %cl
        popw %es
        xorb %ch, %ch
        testb %cl, %cl
        jnz 1f
        movb $24, %cl
1:      incw %cx
        movb %ah, %al
        xorb %ah, %ah
        mulw %cx
        shlw $1, %ax
        movw %ax, %cx
        popw %bx
        popw %dx
        jc 3f
        movw $0xb800, %ax
        cmpb $7, %bl
        jne 2f
        movw $0xb000, %ax
2:      jmp write_far_file
3:      xorw %bx, %bx
        movw $msg_too_large, %dx
        jmp fail_line

# cursor: logs "cursor RR CC", the cursor of the active page.
        .globl cmd_cursor
cmd_cursor:
        call no_more
        movb $0x0f, %ah
        int $0x10
        movb $0x03, %ah
        int $0x10
        call log_begin
        movw $s_cursor, %si
        call log_str
        movb %dh, %al
        call log_hex2
        movw $s_space, %si
        call log_str
        movb %dl, %al
        call log_hex2
        jmp log_end

# mode: logs "mode MM cols CC page P".
        .globl cmd_mode
cmd_mode:
        call no_more
        movb $0x0f, %ah
        int $0x10
        call log_begin
        movw $s_mode, %si
        call log_str
        call log_hex2
        movw $s_cols, %si
        call log_str
        movb %ah, %al
        call log_hex2
        movw $s_page, %si
        call log_str
        movb %bh, %al
        call log_hex1
        jmp log_end

        .section .rodata
s_cursor:       .asciz "cursor "
s_mode:         .asciz "mode "
s_cols:         .asciz " cols "
s_page:         .asciz " page "
msg_too_large:  .asciz "the screen is larger than a segment"
