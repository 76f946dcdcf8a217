# The log: each line is appended on its own (open, seek to the end, write,
# close), so what was logged stays on the disk even when a later command
# hangs the machine. Every routine here keeps all registers. When the log
# cannot be written the driver says so on standard error and ends with
# exit code 3.
        .code16
        .include "driver.inc"
        .text

# Opens the log named by log_name for appending, creating it when needed;
# CF set when it cannot.
        .globl log_open
log_open:
        pushw %ax
        pushw %bx
        pushw %cx
        pushw %dx
        movw log_name, %dx
        movw $0x3d01, %ax
        int $0x21
        jnc 1f
        movw log_name, %dx
        movb $0x3c, %ah
        xorw %cx, %cx
        int $0x21
        jc 2f
1:      movw %ax, log_handle
        movw %ax, %bx
        movw $0x4202, %ax
        xorw %cx, %cx
        xorw %dx, %dx
        int $0x21
2:      popw %dx
        popw %cx
        popw %bx
        popw %ax
        ret

# Closes the log.
        .globl log_close
log_close:
        pushw %ax
        pushw %bx
        movw log_handle, %bx
        movb $0x3e, %ah
        int $0x21
        popw %bx
        popw %ax
        ret

# Starts a log line.
        .globl log_begin
log_begin:
        call log_open
        jc log_failed
        ret

# Ends the line with CR LF.
        .globl log_end
log_end:
        pushw %cx
        pushw %dx
        movw $crlf, %dx
        movw $2, %cx
        call log_write
        popw %dx
        popw %cx
        jmp log_close

# Writes CX bytes at DX.
log_write:
        pushw %ax
        pushw %bx
        movw log_handle, %bx
        movb $0x40, %ah
        int $0x21
        jc log_failed
        cmpw %cx, %ax
        jne log_failed
        popw %bx
        popw %ax
        ret

# Writes the NUL-terminated text at SI.
        .globl log_str
log_str:
        pushw %cx
        pushw %dx
        movw %si, %dx
        movw %si, %cx
1:      cmpb $NUL, (%si)
        je 2f
        incw %si
        jmp 1b
2:      xchgw %cx, %si
        subw %si, %cx
        jcxz 3f
        call log_write
3:      popw %dx
        popw %cx
        ret

# Writes AX as four hex digits.
        .globl log_hex4
log_hex4:
        xchgb %al, %ah
        call log_hex2
        xchgb %al, %ah
        # fall through

# Writes AL as two hex digits.
        .globl log_hex2
log_hex2:
        rorb $4, %al
        call log_hex1
        rorb $4, %al
        # fall through

# Writes the low four bits of AL as a hex digit.
        .globl log_hex1
log_hex1:
        pushw %ax
        andb $0x0f, %al
        addb $0x30, %al
        cmpb $0x39, %al
        jbe 1f
        addb $7, %al
1:      movb %al, digits
        pushw %cx
        pushw %dx
        movw $digits, %dx
        movw $1, %cx
        call log_write
        popw %dx
        popw %cx
        popw %ax
        ret

# Writes AX in decimal.
        .globl log_dec
log_dec:
        pushw %ax
        pushw %bx
        pushw %cx
        pushw %dx
        pushw %di
        movw $digits + 5, %di
        movw $10, %bx
1:      xorw %dx, %dx
        divw %bx
        addb $0x30, %dl
        decw %di
        movb %dl, (%di)
        testw %ax, %ax
        jnz 1b
        movw $digits + 5, %cx
        subw %di, %cx
        movw %di, %dx
        call log_write
        popw %di
        popw %dx
        popw %cx
        popw %bx
        popw %ax
        ret

# Logs the line "PREFIX" + AX in hex; SI = the prefix.
        .globl log_word_line
log_word_line:
        call log_begin
        call log_str
        call log_hex4
        jmp log_end

# Logs the line at SI.
        .globl log_line
log_line:
        call log_begin
        call log_str
        jmp log_end

log_failed:
        movw $2, %bx
        movw $msg_log_failed, %dx
        movw $msg_log_failed_end - msg_log_failed, %cx
        movb $0x40, %ah
        int $0x21
        movw $0x4c03, %ax
        int $0x21

        .section .rodata
crlf:           .ascii "\r\n"
msg_log_failed: .ascii "DRIVER: cannot write the log\r\n"
msg_log_failed_end:

        .bss
        .globl log_name
log_name:       .skip 2         # the log's name, NUL-terminated
log_handle:     .skip 2
digits:         .skip 6
