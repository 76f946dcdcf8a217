# DRIVER.COM: runs a script of test commands, one a line, and appends what
# they see to a log file (DRIVER.LOG unless the script names another).
#
#     DRIVER SCRIPT.TXT
#
# The script is read whole into memory; each line is cut in place (its end
# becomes NUL), so every word can serve as a file name where it stands.
        .code16
        .include "driver.inc"

        .section .text.start, "ax"
        .globl _start
_start:
        cld
        # DOS puts the stack at the top of the memory it gave us; the
        # zeroed data below it must leave the stack room.
        cmpw $__bss_end + STACK_ROOM, %sp
        jae 1f
        movw $2, %bx
        movw $msg_no_memory, %dx
        movw $msg_no_memory_end - msg_no_memory, %cx
        movb $0x40, %ah
        int $0x21
        movw $0x4c03, %ax
        int $0x21
1:
        movw $__bss_start, %di
        movw $__bss_end, %cx
        subw %di, %cx
        xorb %al, %al
        rep stosb
        movw $default_log, log_name

        # The command tail: its length at 80h, its text from 81h.
        movb 0x80, %bl
        xorb %bh, %bh
        cmpb $TAIL_MAX, %bl
        jbe 2f
        movb $TAIL_MAX, %bl
2:
        movb $NUL, 0x81(%bx)
        movw $0x81, %si
        call next_token
        jnz 3f
        movw $msg_usage, %dx
        xorw %bx, %bx
        jmp fail_line
3:      pushw %bx
        call no_more
        popw %bx
        call load_script
        movw $script, line_next

next_line:
        movw line_next, %si
        cmpw script_end, %si
        jae finish
        incw line_no
        call cut_line
        call skip_blanks
        cmpb $NUL, (%si)
        je next_line
        cmpb $HASH, (%si)
        je next_line
        call next_token
        call find_command
        call *%ax
        jmp next_line

finish:
        movw $0x4c00, %ax
        int $0x21

        .text
# Reads the script named at BX into the buffer and sets script_end; the
# script ends at its first Ctrl-Z, if any.
load_script:
        movw %bx, %bp
        movw %bx, %dx
        movw $0x3d00, %ax
        int $0x21
        jc cannot_read
        movw %ax, %bx
        movb $0x3f, %ah
        movw $SCRIPT_MAX + 1, %cx
        movw $script, %dx
        int $0x21
        pushf
        pushw %ax
        movb $0x3e, %ah
        int $0x21
        popw %cx
        popf
        jc cannot_read
        cmpw $SCRIPT_MAX, %cx
        ja too_long
        movw $script, %di
        jcxz 1f
        movb $CTRL_Z, %al
        repne scasb
        jne 1f
        decw %di
1:      movw %di, script_end
        movb $NUL, (%di)
        ret
cannot_read:
        movw %bp, %bx
        movw $msg_cannot_read, %dx
        jmp fail_line
too_long:
        movw %bp, %bx
        movw $msg_too_long, %dx
        jmp fail_line

# Cuts the line at SI: its end (CR, LF, CR LF or the script's end) becomes
# NUL and line_next the start of the line after it. A NUL inside the line
# fails it, since it would hide the rest of the line.
cut_line:
        movw %si, %di
1:      cmpw script_end, %di
        jae 3f
        movb (%di), %al
        cmpb $CR, %al
        je 2f
        cmpb $LF, %al
        je 2f
        cmpb $NUL, %al
        je nul_in_line
        incw %di
        jmp 1b
2:      leaw 1(%di), %bx
        cmpb $CR, %al
        jne 4f
        cmpw script_end, %bx
        jae 4f
        cmpb $LF, (%bx)
        jne 4f
        incw %bx
4:      movw %bx, line_next
        movb $NUL, (%di)
        ret
3:      movw %di, line_next
        ret
nul_in_line:
        movw $msg_nul, %dx
        xorw %bx, %bx
        jmp fail_line

# The handler of the command word at BX, in AX; an unknown word fails the
# line.
find_command:
        pushw %si
        movw $commands, %di
1:      movw (%di), %si
        testw %si, %si
        jz 4f
        pushw %bx
2:      movb (%si), %al
        cmpb (%bx), %al
        jne 3f
        incw %si
        incw %bx
        testb %al, %al
        jnz 2b
        popw %bx
        movw 2(%di), %ax
        popw %si
        ret
3:      popw %bx
        addw $4, %di
        jmp 1b
4:      movw $msg_unknown, %dx
        jmp fail_line

# Logs "error line N: MESSAGE WORD" (or "error: ..." before the script runs)
# and ends with exit code 2. DX = the message, BX = the word or 0.
        .globl fail_line
fail_line:
        pushw %bx
        pushw %dx
        call log_begin
        movw line_no, %ax
        testw %ax, %ax
        jnz 1f
        movw $s_error, %si
        call log_str
        jmp 2f
1:      movw $s_error_line, %si
        call log_str
        call log_dec
        movw $s_colon, %si
        call log_str
2:      popw %si
        call log_str
        popw %si
        testw %si, %si
        jz 3f
        pushw %si
        movw $s_space, %si
        call log_str
        popw %si
        call log_str
3:      call log_end
        movw $0x4c02, %ax
        int $0x21

        .section .rodata
commands:
        .word c_log, cmd_log
        .word c_wait, cmd_wait
        .word c_waitx, cmd_waitx
        .word c_key, cmd_key
        .word c_read, cmd_read
        .word c_readx, cmd_readx
        .word c_poll, cmd_poll
        .word c_pollx, cmd_pollx
        .word c_screen, cmd_screen
        .word c_compare, cmd_compare
        .word c_cursor, cmd_cursor
        .word c_mode, cmd_mode
        .word c_resident, cmd_resident
        .word c_dumpres, cmd_dumpres
        .word c_paint, cmd_paint
        .word c_untouched, cmd_untouched
        .word c_kept, cmd_kept
        .word c_chain, cmd_chain
        .word c_exists, cmd_exists
        .word c_note, cmd_note
        .word c_ticks, cmd_ticks
        .word c_memory, cmd_memory
        .word c_exit, cmd_exit
        .word c_setmode, cmd_setmode
        .word c_page, cmd_page
        .word c_fillplanes, cmd_fillplanes
        .word c_planes, cmd_planes
        .word c_mouse, cmd_mouse
        .word c_mouseshow, cmd_mouseshow
        .word c_mousehide, cmd_mousehide
        .word c_mousepos, cmd_mousepos
        .word c_vbeset, cmd_vbeset
        .word c_vbebank, cmd_vbebank
        .word c_vbefill, cmd_vbefill
        .word c_vbedump, cmd_vbedump
        .word c_vbe, cmd_vbe
        .word c_lfbfill, cmd_lfbfill
        .word c_lfbdump, cmd_lfbdump
        .word c_power, cmd_power
        .word c_sequencer, cmd_sequencer
        .word c_dacfill, cmd_dacfill
        .word c_dacdump, cmd_dacdump
        .word c_setreg, cmd_setreg
        .word c_graphics, cmd_graphics
        .word c_videostate, cmd_videostate
        .word 0
c_log:          .asciz "log"
c_wait:         .asciz "wait"
c_waitx:        .asciz "waitx"
c_key:          .asciz "key"
c_read:         .asciz "read"
c_readx:        .asciz "readx"
c_poll:         .asciz "poll"
c_pollx:        .asciz "pollx"
c_screen:       .asciz "screen"
c_compare:      .asciz "compare"
c_cursor:       .asciz "cursor"
c_mode:         .asciz "mode"
c_resident:     .asciz "resident"
c_dumpres:      .asciz "dumpres"
c_paint:        .asciz "paint"
c_untouched:    .asciz "untouched"
c_kept:         .asciz "kept"
c_chain:        .asciz "chain"
c_exists:       .asciz "exists"
c_note:         .asciz "note"
c_ticks:        .asciz "ticks"
c_memory:       .asciz "memory"
c_exit:         .asciz "exit"
c_setmode:      .asciz "setmode"
c_page:         .asciz "page"
c_fillplanes:   .asciz "fillplanes"
c_planes:       .asciz "planes"
c_mouse:        .asciz "mouse"
c_mouseshow:    .asciz "mouseshow"
c_mousehide:    .asciz "mousehide"
c_mousepos:     .asciz "mousepos"
c_vbeset:       .asciz "vbeset"
c_vbebank:      .asciz "vbebank"
c_vbefill:      .asciz "vbefill"
c_vbedump:      .asciz "vbedump"
c_vbe:          .asciz "vbe"
c_lfbfill:      .asciz "lfbfill"
c_lfbdump:      .asciz "lfbdump"
c_power:        .asciz "power"
c_sequencer:    .asciz "sequencer"
c_dacfill:      .asciz "dacfill"
c_dacdump:      .asciz "dacdump"
c_setreg:       .asciz "setreg"
c_graphics:     .asciz "graphics"
c_videostate:   .asciz "videostate"

default_log:    .asciz "DRIVER.LOG"
s_error:        .asciz "error: "
s_error_line:   .asciz "error line "
s_colon:        .asciz ": "
        .globl s_space
s_space:        .asciz " "
msg_usage:      .asciz "usage: DRIVER SCRIPT"
msg_cannot_read: .asciz "cannot read the script"
msg_too_long:   .asciz "the script is longer than 24576 bytes:"
msg_nul:        .asciz "NUL byte in the line"
msg_unknown:    .asciz "unknown command"
msg_no_memory:  .ascii "DRIVER: not enough memory\r\n"
msg_no_memory_end:

        .bss
        .globl line_no
line_no:        .skip 2         # the script line being run, from 1
line_next:      .skip 2         # where the next line starts
script_end:     .skip 2
script:         .skip SCRIPT_MAX + 1
