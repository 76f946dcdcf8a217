// Where QUORVEL.EXE starts, through the entry jump at offset 0 of its block.
// The processor check comes first and uses only instructions an 8086 has, so
// that an older processor gets a clear message instead of a hang.

// The preprocessor names the processor "i386"; here it is the assembler's word.
#undef i386

        .code16
        .arch i8086

        .section .text.realpc_start,"ax",@progbits
        .globl quorvel_entry
quorvel_entry:
        // An 8086 or 80186 keeps flag bits 12 to 15 set whatever is popped;
        // an 80286 in real mode keeps bits 12 to 14 clear; a 386 or later
        // takes them.
        pushf
        pop %ax
        mov %ax, %cx
        and $0x0FFF, %ax
        push %ax
        popf
        pushf
        pop %ax
        and $0xF000, %ax
        cmp $0xF000, %ax
        je realpc_old_processor
        mov %cx, %ax
        or $0x7000, %ax
        push %ax
        popf
        pushf
        pop %ax
        push %cx
        popf
        test $0x7000, %ax
        jnz processor_ok
        // In virtual 8086 mode a 386 may keep those bits too; only a 386
        // runs DOS programs with the machine in protected mode.
        .arch i286
        smsw %ax
        .arch i8086
        test $1, %al
        jnz processor_ok
        .globl realpc_old_processor
realpc_old_processor:
        push %cs
        pop %ds
        mov $old_processor_text, %dx
        mov $0x09, %ah
        int $0x21
        mov $0x4C01, %ax
        int $0x21

        .arch i386
processor_ok:
        cli
        movw %cs, %ax
        movw %ax, %ss
        movl $quorvel_stack_start, %esp
        sti
        movw %ax, %es
        movw %ds, %bx
        movw %ax, %ds
        cld
        // The transient variables without initial bytes start out zero.
        movw $__bss_start, %di
        movw $__bss_end, %cx
        subw %di, %cx
        xorb %al, %al
        rep stosb
        movzwl %bx, %eax
        calll realpc_begin

// EAX = the target. Loads AX to ES from the current record and goes on there
// with a far return; used once, to end the installation. From then on a call
// that comes on another stack finds the resident stack free.
        .globl realpc_far_return
realpc_far_return:
        cli
        movw $QUORVEL_RESIDENT_STACK_START, %cs:realpc_resident_sp
        movl realpc_current_registers, %edx
        pushl %eax
        pushw 16(%edx)
        movw 0(%edx), %ax
        movw 2(%edx), %bx
        movw 4(%edx), %cx
        movw 8(%edx), %si
        movw 10(%edx), %di
        movw 12(%edx), %bp
        movw 18(%edx), %es
        movw 6(%edx), %dx
        popw %ds
        sti
        lretw

        .section .rodata.realpc_start,"a",@progbits
old_processor_text:
        .ascii "QUORVEL.EXE needs an 80386 or later processor.\r\n$"

        .section .note.GNU-stack,"",@progbits
