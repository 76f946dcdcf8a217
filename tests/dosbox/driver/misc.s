# The remaining commands: files, notes, the tick count, the log's name and
# the exit code.
        .code16
        .include "driver.inc"
        .text

# exists PATH: logs "exists PATH" when DOS can open it, "missing PATH"
# when not.
        .globl cmd_exists
cmd_exists:
        call need_token
        pushw %bx
        call no_more
        popw %dx
        movw $0x3d00, %ax
        int $0x21
        movw $s_missing, %si
        jc 1f
        movw %ax, %bx
        movb $0x3e, %ah
        int $0x21
        movw $s_exists, %si
1:      call log_begin
        call log_str
        movw %dx, %si
        call log_str
        jmp log_end

# note TEXT: logs the rest of the line as it stands.
        .globl cmd_note
cmd_note:
        call skip_blanks
        jmp log_line

# ticks: logs "ticks HHHHHHHH", the BIOS tick count.
        .globl cmd_ticks
cmd_ticks:
        call no_more
        pushw %es
        movw $BIOS_DATA, %ax
        movw %ax, %es
        cli
        movw %es:BDA_TICKS, %ax
        movw %es:BDA_TICKS + 2, %dx
        sti
        popw %es
        xchgw %ax, %dx
        movw $s_ticks, %si
        call log_begin
        call log_str
        call log_hex4
        movw %dx, %ax
        call log_hex4
        jmp log_end

# memory: logs "memory SSSSTTTT", the driver's prefix segment and the top of
# its memory (prefix 02h). DOS gives a COM program the largest free block,
# so the pair moves when a paragraph below or in that block is taken.
        .globl cmd_memory
cmd_memory:
        call no_more
        movw $s_memory, %si
        call log_begin
        call log_str
        movw %cs, %ax
        call log_hex4
        movw %cs:2, %ax
        call log_hex4
        jmp log_end

# log FILE: later lines go to FILE; the driver makes sure it can open it
# before it lets go of the log it has.
        .globl cmd_log
cmd_log:
        call need_token
        pushw %bx
        call no_more
        popw %bx
        pushw log_name
        movw %bx, log_name
        call log_open
        jc 1f
        call log_close
        popw %ax
        ret
1:      popw log_name
        movw $msg_cannot_log, %dx
        jmp fail_line

# exit N: ends the driver with exit code N.
        .globl cmd_exit
cmd_exit:
        call hex_byte
        call no_more
        movb $0x4c, %ah
        int $0x21

        .section .rodata
s_exists:       .asciz "exists "
s_missing:      .asciz "missing "
s_ticks:        .asciz "ticks "
s_memory:       .asciz "memory "
msg_cannot_log: .asciz "cannot open the log"
