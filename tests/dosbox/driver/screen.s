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
        call screen_area
        popw %dx
        jmp write_far_file

# compare FILE: logs "compare FILE NNNN", how many bytes of the active page
# differ from the dump in FILE (written by screen); FFFF when the sizes
# differ or the file cannot be read.
        .globl cmd_compare
cmd_compare:
        call need_token
        pushw %bx
        call no_more
        call screen_area
        movw %ax, %es
        popw %dx
        pushw %dx
        movw %cx, %di
        movw $0xffff, %bp
        movw $0x3d00, %ax
        int $0x21
        jc 3f
        movw %ax, %bx
        movw $DUMP_MAX, %cx
        movw $dump, %dx
        movb $0x3f, %ah
        int $0x21
        pushf
        pushw %ax
        movb $0x3e, %ah
        int $0x21
        popw %ax
        popf
        jc 3f
        cmpw %ax, %di
        jne 3f
        # Count the differing bytes: DS:dump against ES:SI, DI of them.
        movw %di, %cx
        movw %si, %di
        movw $dump, %si
        xorw %bp, %bp
        jcxz 3f
1:      cmpsb
        je 2f
        incw %bp
2:      loop 1b
3:      pushw %ds
        popw %es
        movw $s_compare, %si
        call log_begin
        call log_str
        popw %si
        call log_str
        movw $s_space, %si
        call log_str
        movw %bp, %ax
        call log_hex4
        jmp log_end

# The active page: AX = its segment, SI = its offset, CX = its bytes.
screen_area:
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
        jc 3f
        movw $0xb800, %ax
        cmpb $7, %bl
        jne 2f
        movw $0xb000, %ax
2:      ret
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
s_compare:      .asciz "compare "

        .set DUMP_MAX, 0x4000
        .bss
dump:           .skip DUMP_MAX
