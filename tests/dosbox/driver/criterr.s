# CRITERR.COM: a real DOS's critical error, which DOSBox never raises. It
# stays resident in front of DOS's function dispatcher, and a file created
# as C:\WP... (on a write-protected disk, say) raises interrupt 24h as a real DOS
# does: on the caller's stack, below the caller's registers (AX nearest the
# frame), with AH = 1Dh (a write to the directory, Fail and Retry allowed),
# AL = 2 (drive C:), DI = 0 (write protect) and BP:SI a block device's
# header. Answered Fail, the create fails with error 83; any other answer
# makes the file C:\NOTFAIL (left open) and lets the create through to DOS.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        jmp install
previous:
        .word 0, 0
header:
        .word 0xFFFF, 0xFFFF, 0x0000, 0, 0
        .byte 1
marker:
        .asciz "C:\\NOTFAIL"

dos_hook:
        cmpb $0x3C, %ah
        jne 9f
        pushw %si
        pushw %ax
        movw %dx, %si
        movw (%si), %ax
        orb $0x20, %al
        cmpw $0x3A63, %ax       # "c:"
        jne 8f
        movw 2(%si), %ax
        orb $0x20, %ah
        cmpw $0x775C, %ax       # "\w"
        jne 8f
        movb 4(%si), %al
        orb $0x20, %al
        cmpb $0x70, %al         # "p"
8:      popw %ax
        popw %si
        jne 9f
        pushw %es
        pushw %ds
        pushw %bp
        pushw %di
        pushw %si
        pushw %dx
        pushw %cx
        pushw %bx
        pushw %ax
        movw $0x1D02, %ax
        xorw %di, %di
        movw %cs, %bp
        movw $header, %si
        int $0x24
        cmpb $3, %al
        popw %ax
        popw %bx
        popw %cx
        popw %dx
        popw %si
        popw %di
        popw %bp
        popw %ds
        popw %es
        jne 7f
        # Failed: carry set in the caller's flags, the error in AX.
        movw $83, %ax
        pushw %bp
        movw %sp, %bp
        orw $1, 6(%bp)
        popw %bp
        iret
9:      ljmp *%cs:previous
7:      pushw %ax
        pushw %cx
        pushw %dx
        pushw %ds
        movw $0x3C00, %ax
        xorw %cx, %cx
        pushw %cs
        popw %ds
        movw $marker, %dx
        pushfw
        lcall *%cs:previous
        popw %ds
        popw %dx
        popw %cx
        popw %ax
        jmp 9b

install:
        movw $0x3521, %ax
        int $0x21
        movw %bx, previous
        movw %es, previous + 2
        movw $0x2521, %ax
        movw $dos_hook, %dx
        int $0x21
        movw $install, %dx
        int $0x27
