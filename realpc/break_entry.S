// The entry of the transient part's Ctrl-Break handler (interrupt 23h),
// behind the image at the offset the virtual PC uses too. DOS raises the
// interrupt on the program's own stack with the registers of its call; the
// compiled handler expects SS = DS = ES = the program's segment and a clear
// direction flag. It either ends the run or returns, and then the DOS call
// goes on with every register as it was.

// The preprocessor names the processor "i386"; here it is the assembler's word.
#undef i386

        .code16
        .arch i386

        .section .quorvel.break_entry,"ax",@progbits
        .globl realpc_break_stub
realpc_break_stub:
        pushal
        pushw %ds
        pushw %es
        pushw %fs
        pushw %gs
        // On a stack that is not the program's the handler cannot run: the
        // break is let pass.
        movw %ss, %ax
        movw %cs, %bx
        cmpw %ax, %bx
        jne 1f
        movw %bx, %ds
        movw %bx, %es
        movzwl %sp, %esp
        cld
        calll realpc_break
1:      popw %gs
        popw %fs
        popw %es
        popw %ds
        popal
        iret

        .section .note.GNU-stack,"",@progbits
