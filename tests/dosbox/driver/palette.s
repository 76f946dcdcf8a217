# The VGA's colours and registers as a program sets them: its own DAC
# palette, read back whole; any indexed register set and the graphics
# controller's read back; and the size the video BIOS asks for its state.
        .code16
        .include "driver.inc"
        .text

        .equ DAC_READ_INDEX, 0x3c7
        .equ DAC_WRITE_INDEX, 0x3c8
        .equ DAC_DATA, 0x3c9
        .equ GRAPHICS_CONTROLLER, 0x3ce
        .equ DAC_BYTES, 768

# dacfill: colour N gets red N / 4, green N + 21h and blue 3Fh - N (each
# part 6 bits): no colour is the VGA's default one.
        .globl cmd_dacfill
cmd_dacfill:
        call no_more
        movw $DAC_WRITE_INDEX, %dx
        xorb %al, %al
        outb %al, %dx
        incw %dx
        xorw %cx, %cx
1:      movb %cl, %al
        shrb $2, %al
        outb %al, %dx
        movb %cl, %al
        addb $0x21, %al
        andb $0x3f, %al
        outb %al, %dx
        movb $0x3f, %al
        subb %cl, %al
        andb $0x3f, %al
        outb %al, %dx
        incw %cx
        cmpw $256, %cx
        jb 1b
        ret

# dacdump FILE: writes the 256 colours, three bytes each, to FILE.
        .globl cmd_dacdump
cmd_dacdump:
        call need_token
        pushw %bx
        call no_more
        popw %bp                   # the name, for the failure
        movw $DAC_READ_INDEX, %dx
        xorb %al, %al
        outb %al, %dx
        movw $DAC_DATA, %dx
        movw $dac_parts, %di
        movw $DAC_BYTES, %cx
1:      inb %dx, %al
        movb %al, (%di)
        incw %di
        loop 1b
        movw %bp, %dx
        movb $0x3c, %ah
        xorw %cx, %cx
        int $0x21
        jc 2f
        movw %ax, %bx
        movw $dac_parts, %dx
        movw $DAC_BYTES, %cx
        movb $0x40, %ah
        int $0x21
        pushf
        pushw %ax
        movb $0x3e, %ah
        int $0x21
        popw %ax
        popf
        jc 2f
        cmpw $DAC_BYTES, %ax
        jne 2f
        ret
2:      movw %bp, %bx
        movw $msg_cannot_write, %dx
        jmp fail_line

# setreg PPPP II VV: register II of the indexed port PPPP (3C4h the
# sequencer, 3CEh the graphics controller) gets VV.
        .globl cmd_setreg
cmd_setreg:
        call hex_word
        pushw %ax
        call hex_byte
        pushw %ax
        call hex_byte
        pushw %ax
        call no_more
        popw %cx
        popw %ax
        popw %dx
        outb %al, %dx
        incw %dx
        movb %cl, %al
        outb %al, %dx
        ret

# graphics II: logs "graphics VV", the graphics controller's register II
# (05h the write mode, 08h the bit mask).
        .globl cmd_graphics
cmd_graphics:
        call hex_byte
        pushw %ax
        call no_more
        popw %ax
        movw $GRAPHICS_CONTROLLER, %dx
        outb %al, %dx
        incw %dx
        inb %dx, %al
        call log_begin
        movw $s_graphics, %si
        call log_str
        call log_hex2
        jmp log_end

# videostate CCCC: logs "videostate 1C BBBB vbe BBBB", the 64-byte blocks
# that INT 10h AX=1C00h and AX=4F04h DL=00h ask for the states CCCC;
# "none" in place of a size the call does not give.
        .globl cmd_videostate
cmd_videostate:
        call hex_word
        pushw %ax
        call no_more
        call log_begin
        movw $s_videostate, %si
        call log_str
        popw %cx
        pushw %cx
        movw $0x1c00, %ax
        xorw %bx, %bx
        int $0x10
        cmpb $0x1c, %al
        call log_blocks
        movw $s_vbe, %si
        call log_str
        popw %cx
        movw $0x4f04, %ax
        xorw %dx, %dx
        xorw %bx, %bx
        int $0x10
        cmpw $0x004f, %ax
        call log_blocks
        jmp log_end

# BX in hex when ZF is set, "none" otherwise.
log_blocks:
        jne 1f
        movw %bx, %ax
        jmp log_hex4
1:      movw $s_none, %si
        jmp log_str

        .section .rodata
s_graphics:     .asciz "graphics "
s_videostate:   .asciz "videostate 1C "
s_vbe:          .asciz " vbe "
s_none:         .asciz "none"
msg_cannot_write: .asciz "cannot write"

        .bss
dac_parts:      .skip DAC_BYTES
