# VESA modes: a picture drawn over several banks of the frame buffer through
# window A, read back bank by bank, and the VBE mode, the window's bank and
# the monitor's power state as the BIOS reports them.
        .code16
        .include "driver.inc"
        .text

        .equ WINDOW_HALF, 0x8000

# vbeset MMMM: INT 10h 4F02h with BX = MMMM (bit 15 keeps video memory,
# bit 14 the linear frame buffer); a mode the BIOS refuses fails the line.
        .globl cmd_vbeset
cmd_vbeset:
        call hex_word
        call no_more
        movw %ax, %bx
        movw $0x4f02, %ax
        int $0x10
        cmpw $0x004f, %ax
        jne refused
        ret
refused:
        xorw %bx, %bx
        movw $msg_refused, %dx
        jmp fail_line

# The window's position of 64 KiB bank AX (the mode's granularity from
# 4F01h), into DX; AX, BX, CX lost.
bank_position:
        pushw %ax
        movw $0x4f03, %ax
        int $0x10
        movw %bx, %cx
        andw $0x3fff, %cx
        pushw %es
        pushw %ds
        popw %es
        movw $mode_info, %di
        movw $0x4f01, %ax
        int $0x10
        popw %es
        cmpw $0x004f, %ax
        jne refused
        movw mode_info + 4, %cx    # granularity in KiB
        testw %cx, %cx
        jz refused
        movw $64, %ax
        xorw %dx, %dx
        divw %cx
        popw %dx
        mulw %dx
        movw %ax, %dx
        ret

# Window A to 64 KiB bank AX; AX, BX, CX, DX lost.
select_bank:
        call bank_position
        movw $0x4f05, %ax
        xorw %bx, %bx
        int $0x10
        cmpw $0x004f, %ax
        jne refused
        ret

# vbebank K: window A shows 64 KiB bank K.
        .globl cmd_vbebank
cmd_vbebank:
        call hex_word
        pushw %ax
        call no_more
        popw %ax
        jmp select_bank

# vbefill N: banks 0 to N-1, 64 KiB each: offset O of bank K holds the low
# byte of O, XOR its high byte, plus 35h times K; bank N-1 stays selected.
        .globl cmd_vbefill
cmd_vbefill:
        call hex_word
        pushw %ax
        call no_more
        popw %bp
        pushw %es
        movw $0xa000, %ax
        movw %ax, %es
        xorw %si, %si              # the bank
        xorb %bl, %bl              # what the bank adds
1:      cmpw %bp, %si
        jae 3f
        pushw %bx
        movw %si, %ax
        call select_bank
        popw %bx
        xorw %di, %di
2:      movw %di, %ax
        xorb %ah, %al
        addb %bl, %al
        stosb
        testw %di, %di
        jnz 2b
        addb $0x35, %bl
        incw %si
        jmp 1b
3:      popw %es
        ret

# vbedump N FILE: writes banks 0 to N-1, 64 KiB each, to FILE.
        .globl cmd_vbedump
cmd_vbedump:
        call hex_word
        movw %ax, banks
        call need_token
        pushw %bx
        call no_more
        popw %bp                   # the name, for the failure
        movw %bp, %dx
        movb $0x3c, %ah
        xorw %cx, %cx
        int $0x21
        jc 4f
        movw %ax, file_handle
        xorw %si, %si
1:      cmpw banks, %si
        jae 2f
        movw %si, %ax
        call select_bank
        movw file_handle, %bx
        xorw %dx, %dx
        call write_window_half
        jc 3f
        movw $WINDOW_HALF, %dx
        call write_window_half
        jc 3f
        incw %si
        jmp 1b
2:      movw file_handle, %bx
        movb $0x3e, %ah
        int $0x21
        ret
3:      movw file_handle, %bx
        movb $0x3e, %ah
        int $0x21
4:      movw %bp, %bx
        movw $msg_cannot_write, %dx
        jmp fail_line

# Writes 32 KiB from A000h:DX to the file BX; CF set when it fails.
write_window_half:
        pushw %ds
        movw $0xa000, %ax
        movw %ax, %ds
        movw $WINDOW_HALF, %cx
        movb $0x40, %ah
        int $0x21
        popw %ds
        jc 1f
        cmpw $WINDOW_HALF, %ax
        je 1f
        stc
1:      ret

# vbe: logs "vbe MMMM bank PPPP", the mode 4F03h names and window A's
# position (4F05h BH=01h), or "vbe none" where 4F03h fails.
        .globl cmd_vbe
cmd_vbe:
        call no_more
        movw $0x4f03, %ax
        int $0x10
        cmpw $0x004f, %ax
        jne 1f
        pushw %bx
        movw $0x4f05, %ax
        movw $0x0100, %bx
        int $0x10
        popw %ax
        call log_begin
        movw $s_vbe, %si
        call log_str
        call log_hex4
        movw $s_bank, %si
        call log_str
        movw %dx, %ax
        call log_hex4
        jmp log_end
1:      movw $s_vbe_none, %si
        jmp log_line

# power: logs "power SS", the monitor's state from 4F10h BL=02h (00 on,
# 01 standby, 02 suspend, 04 off), or "power none" where 4F10h fails.
        .globl cmd_power
cmd_power:
        call no_more
        movw $0x4f10, %ax
        movw $0x0002, %bx
        int $0x10
        cmpw $0x004f, %ax
        jne 1f
        call log_begin
        movw $s_power, %si
        call log_str
        movb %bh, %al
        call log_hex2
        jmp log_end
1:      movw $s_power_none, %si
        jmp log_line

# sequencer II: logs "sequencer VV", the VGA sequencer's register II (01h
# bit 5: the screen is off).
        .globl cmd_sequencer
cmd_sequencer:
        call hex_byte
        pushw %ax
        call no_more
        popw %ax
        movw $0x3c4, %dx
        outb %al, %dx
        incw %dx
        inb %dx, %al
        call log_begin
        movw $s_sequencer, %si
        call log_str
        call log_hex2
        jmp log_end

        .section .rodata
s_sequencer:    .asciz "sequencer "
msg_refused:    .asciz "the VBE BIOS refused"
msg_cannot_write: .asciz "cannot write"
s_vbe:          .asciz "vbe "
s_bank:         .asciz " bank "
s_vbe_none:     .asciz "vbe none"
s_power:        .asciz "power "
s_power_none:   .asciz "power none"

        .bss
banks:          .skip 2
file_handle:    .skip 2
mode_info:      .skip 256
