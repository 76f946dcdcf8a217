# Video modes and the EGA's and VGA's display memory: every byte of the four
# planes written with a pattern, or written to a file, through the
# sequencer's map mask and the graphics controller's read map.
        .code16
        .include "driver.inc"
        .text

        .equ SEQUENCER, 0x3c4
        .equ GRAPHICS_CONTROLLER, 0x3ce
        .equ PLANE_HALF, 0x8000

# setmode MM: INT 10h 00h with AL = MM (bit 80h keeps video memory).
        .globl cmd_setmode
cmd_setmode:
        call hex_byte
        call no_more
        xorb %ah, %ah
        int $0x10
        ret

# page P: INT 10h 05h, the active display page.
        .globl cmd_page
cmd_page:
        call hex_byte
        call no_more
        movb $0x05, %ah
        int $0x10
        ret

# Mode 13h chains the planes; unchained (sequencer memory mode 06h) an
# address reaches the same offset of each plane, as in the 16-colour modes.
# AX and DX are lost.
set_chain:
        pushw %bx
        movb $0x0f, %ah
        int $0x10
        popw %bx
        andb $0x7f, %al            # bit 7: the mode was set with memory kept
        cmpb $0x13, %al
        jne 1f
        movw $SEQUENCER, %dx
        movw %cx, %ax
        outw %ax, %dx
1:      ret

unchain:
        pushw %cx
        movw $0x0604, %cx
        call set_chain
        popw %cx
        ret

rechain:
        pushw %cx
        movw $0x0e04, %cx
        call set_chain
        popw %cx
        ret

# fillplanes: every byte of every plane: offset O of plane P holds the low
# byte of O, XOR its high byte, plus 35h times P.
        .globl cmd_fillplanes
cmd_fillplanes:
        call no_more
        call unchain
        pushw %es
        movw $0xa000, %ax
        movw %ax, %es
        movw $0x0102, %cx          # CH: the plane's bit, CL: the map mask index
        xorb %bl, %bl              # BL: what the plane adds
1:      movw $SEQUENCER, %dx
        movw %cx, %ax
        outw %ax, %dx
        xorw %di, %di
2:      movw %di, %ax
        xorb %ah, %al
        addb %bl, %al
        stosb
        testw %di, %di
        jnz 2b
        addb $0x35, %bl
        shlb $1, %ch
        cmpb $0x10, %ch
        jb 1b
        movw $0x0f02, %ax
        outw %ax, %dx
        popw %es
        jmp rechain

# planes FILE: writes planes 0 to 3, 64 KiB each, to FILE.
        .globl cmd_planes
cmd_planes:
        call need_token
        pushw %bx
        call no_more
        popw %bp                   # the name, for the failure
        movw %bp, %dx
        movb $0x3c, %ah
        xorw %cx, %cx
        int $0x21
        jc 4f
        movw %ax, %bx
        call unchain
        movw $0x0004, %si          # read map select, plane 0
1:      movw $GRAPHICS_CONTROLLER, %dx
        movw %si, %ax
        outw %ax, %dx
        xorw %dx, %dx
        call write_half
        jc 3f
        movw $PLANE_HALF, %dx
        call write_half
        jc 3f
        addw $0x0100, %si
        cmpw $0x0404, %si
        jb 1b
        call reset_read_map
        movb $0x3e, %ah
        int $0x21
        ret
3:      call reset_read_map
        movb $0x3e, %ah
        int $0x21
4:      movw %bp, %bx
        movw $msg_cannot_write_planes, %dx
        jmp fail_line

# Writes 32 KiB from A000h:DX to the file BX; CF set when it fails.
write_half:
        pushw %ds
        movw $0xa000, %ax
        movw %ax, %ds
        movw $PLANE_HALF, %cx
        movb $0x40, %ah
        int $0x21
        popw %ds
        jc 1f
        cmpw $PLANE_HALF, %ax
        je 1f
        stc
1:      ret

reset_read_map:
        movw $GRAPHICS_CONTROLLER, %dx
        movw $0x0004, %ax
        outw %ax, %dx
        jmp rechain

        .section .rodata
msg_cannot_write_planes: .asciz "cannot write"
