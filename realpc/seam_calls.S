// Calls out of the program through the seam: an interrupt or a far call as
// an interrupt would make it, with a record's registers loaded and the
// handler's left in it afterwards.

// The preprocessor names the processor "i386"; here it is the assembler's word.
#undef i386

        .code16
        .arch i386

// Room left below a call out of the resident stack for what the called code
// pushes there before it moves to a stack of its own (DOS does so).
        .set CALLED_CODE_ROOM, 64

        .set R_AX, 0
        .set R_BX, 2
        .set R_CX, 4
        .set R_DX, 6
        .set R_SI, 8
        .set R_DI, 10
        .set R_BP, 12
        .set R_DS, 16
        .set R_ES, 18
        .set R_FLAGS, 26

// Loads AX to ES from the record at EDX; EDX itself last.
        .macro load_record
        pushw R_DS(%edx)
        movw R_AX(%edx), %ax
        movw R_BX(%edx), %bx
        movw R_CX(%edx), %cx
        movw R_SI(%edx), %si
        movw R_DI(%edx), %di
        movw R_BP(%edx), %bp
        movw R_ES(%edx), %es
        movw R_DX(%edx), %dx
        popw %ds
        .endm

        .section .quorvel.seam_code,"ax",@progbits
// AL = an interrupt's number, EDX = the record: goes on as realpc_call_far
// with ECX = 1 to the handler that the interrupt's vector names.
        .globl realpc_interrupt
realpc_interrupt:
        movzbl %al, %ecx
        shll $2, %ecx
        xorw %ax, %ax
        movw %ax, %fs
        movl %fs:(%ecx), %eax
        movl $1, %ecx

// EAX = the target (segment in the high word), EDX = the record, ECX = 0 for
// a far call made as an interrupt, 1 for an interrupt (the handler starts
// with interrupts disabled), 2 for a plain far call: no flags in its frame.
        .globl realpc_call_far
realpc_call_far:
        pushl %ebp
        pushl %ebx
        pushl %esi
        pushl %edi
        pushw %ds
        pushw %es
        pushl %edx
        pushw %cs:realpc_resident_sp
        movw %sp, %bx
        subw $CALLED_CODE_ROOM, %bx
        movw %bx, %cs:realpc_resident_sp
        // The interrupt frame through which the handler comes back, then the
        // target for the far return that enters it. The flags in the frame
        // have the carry clear: DOSBox's 5800h returns without setting it.
        testl $2, %ecx
        jnz 1f
        testl %ecx, %ecx
        pushfw
        jz 1f
        cli
1:      pushw %cs
        pushw $2f
        pushl %eax
        load_record
        lretw
2:      pushfw
        pushw %ds
        pushw %es
        pushw %bp
        pushw %di
        pushw %si
        pushw %dx
        pushw %cx
        pushw %bx
        pushw %ax
        movw %cs, %ax
        movw %ax, %ds
        movw %ax, %es
        movw %sp, %bp
        movl 22(%bp), %edi
        popw R_AX(%edi)
        popw R_BX(%edi)
        popw R_CX(%edi)
        popw R_DX(%edi)
        popw R_SI(%edi)
        popw R_DI(%edi)
        popw R_BP(%edi)
        popw R_ES(%edi)
        popw R_DS(%edi)
        popw R_FLAGS(%edi)
        popw %cs:realpc_resident_sp
        addw $4, %sp
        popw %es
        popw %ds
        popl %edi
        popl %esi
        popl %ebx
        popl %ebp
        cld
        retl

        .section .note.GNU-stack,"",@progbits
