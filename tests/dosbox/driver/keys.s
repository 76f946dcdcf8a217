# Keyboard commands: put keys into the BIOS buffer, read them, look at
# them, and wait while asking for them as an idle program does.
        .code16
        .include "driver.inc"
        .text

# key HHHH [HHHH ...]: puts each key into the buffer (INT 16h, 05h).
        .globl cmd_key
cmd_key:
        call hex_word
1:      movw %ax, %cx
        movb $0x05, %ah
        int $0x16
        testb %al, %al
        jnz 2f
        call next_token
        jz 3f
        call parse_hex
        jmp 1b
2:      movw $msg_full, %dx
        jmp fail_line
3:      ret

# read / readx: waits for a key and takes it (INT 16h, 00h / 10h).
        .globl cmd_read, cmd_readx
cmd_read:
        movb $0x00, %ah
        jmp 1f
cmd_readx:
        movb $0x10, %ah
1:      call no_more
        int $0x16
        movw $s_key, %si
        jmp log_word_line

# poll / pollx: asks whether a key is there without taking it (INT 16h,
# 01h / 11h).
        .globl cmd_poll, cmd_pollx
cmd_poll:
        movb $0x01, %ah
        jmp 1f
cmd_pollx:
        movb $0x11, %ah
1:      call no_more
        int $0x16
        jz 2f
        movw $s_ready, %si
        jmp log_word_line
2:      movw $s_none, %si
        jmp log_line

# wait N / waitx N: lets N timer ticks pass, asking for a key (INT 16h,
# 01h / 11h) on every pass and halting until the next interrupt between.
# The ticks are counted as the BIOS count moves, so a count that goes back to 0 at midnight counts as one tick.
        .globl cmd_wait, cmd_waitx
cmd_wait:
        movb $0x01, wait_function
        jmp 1f
cmd_waitx:
        movb $0x11, wait_function
1:      call hex_word
        call no_more
        movw %ax, %cx
        xorw %dx, %dx
        call read_tick
        movw %ax, %bx
2:      cmpw %cx, %dx
        jae 4f
        movb wait_function, %ah
        int $0x16
        # Idle until the next interrupt, as a waiting PC does: on a machine
        # with virtual time this lets time jump ahead to the next tick.
        sti
        hlt
        call read_tick
        movw %ax, %di
        subw %bx, %ax
        movw %di, %bx
        cmpw $0x8000, %ax
        jb 3f
        movw $1, %ax
3:      addw %ax, %dx
        jnc 2b
4:      ret

# The low word of the tick count in AX.
read_tick:
        pushw %es
        movw $BIOS_DATA, %ax
        movw %ax, %es
        movw %es:BDA_TICKS, %ax
        popw %es
        ret

        .section .rodata
s_key:          .asciz "key "
s_ready:        .asciz "ready "
s_none:         .asciz "none"
msg_full:       .asciz "keyboard buffer full at"

        .bss
wait_function:  .skip 1
