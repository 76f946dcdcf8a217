// The entry stubs of the five interrupt handlers, and the one entry and exit
// they share. The compiled handlers expect SS = DS = ES = the program's own
// segment and a clear direction flag: a call that comes on another stack
// moves onto the resident stack, and every call gets a record of the caller's
// registers. The handler then returns to the caller with IRET and the
// registers it set in the record, or passes the call on to the previous
// handler with the caller's registers exactly as they came.
//
// The few variables here are used only while interrupts are disabled.

// The preprocessor names the processor "i386"; here it is the assembler's word.
#undef i386

        .code16
        .arch i386

// Room below a record made on the resident stack itself, where the
// brackets' pushes of a nested handler land: one bracket's nine registers
// and its return address, twice over.
        .set BRACKET_ROOM, 40

// The frame on the stack, from the record up.
        .set F_RECORD, 0
        .set F_OUTER_RECORD, 28   // the record of the handler this call interrupted
        .set F_FS, 32             // (GS is never used by the compiled code)
        .set F_ES, 34
        .set F_DS, 36
        .set F_EDI, 38            // the caller's 32-bit registers (PUSHAD)
        .set F_ESI, 42
        .set F_EBP, 46
        .set F_EBX, 54
        .set F_EDX, 58
        .set F_ECX, 62
        .set F_EAX, 66
        .set F_HOOK, 70
        .set F_FREE_SP, 72
        .set F_FLAGS, 74
        .set F_SP, 76             // the caller's ESP, both halves
        .set F_SS, 80

// Registers fields.
        .set R_AX, 0
        .set R_BX, 2
        .set R_CX, 4
        .set R_DX, 6
        .set R_SI, 8
        .set R_DI, 10
        .set R_BP, 12
        .set R_SP, 14
        .set R_DS, 16
        .set R_ES, 18
        .set R_SS, 20
        .set R_CS, 22
        .set R_IP, 24
        .set R_FLAGS, 26
        .set RECORD_SIZE, 28

        .section .quorvel.entry_stubs,"ax",@progbits
// One stub per handler, at the offsets of the hook table and of 2Dh's list
// from the start of the resident code. Each starts with the interrupt-sharing
// header, through which programs follow an interrupt's chain: a short jump
// over it, the previous handler (filled at installation; every call passed on
// goes there, so that a program hooked before may unchain itself), the signature
// 424Bh, the flags, a short jump to the reset routine and 7 reserved bytes.
// A call that has resident work to do goes through the shared entry, with the
// caller's flags pushed and interrupts disabled; the calls that come all the
// time are served in a few instructions on the caller's stack, and never
// switch stacks.
        .macro stub name, offset
        .org \offset, 0x90
        .globl \name
\name:
        .byte 0xEB, 0x10
        .long 0
        .word 0x424B
        .byte 0
        jmp realpc_sharing_reset
        .fill 7, 1, 0
        .endm
        .macro enter_shared index
        cli
        movb $\index, %cs:entering_hook
        jmp realpc_hook_entry
        .endm

        stub realpc_equipment_stub, 0x00
        pushfw
        enter_shared 0
// The reset routine the headers name: these handlers reset no hardware.
        .globl realpc_sharing_reset
realpc_sharing_reset:
        lret
        stub realpc_keyboard_stub, 0x1E
        jmp keyboard_call
        stub realpc_timer_stub, 0x34
        jmp timer_tick
// Interrupt 2Dh: every other multiplex number is passed on at once; on
// QUORVEL's own, multiplex_own_number answers behind the shared entry.
        stub realpc_multiplex_stub, 0x4A
        cmpb %cs:QUORVEL_MULTIPLEX_NUMBER, %ah
        je multiplex_call
        ljmp *%cs:realpc_multiplex_stub+2
// The DOS dispatcher's stub is the last and goes on past its slot: a
// console call is passed on at once, its function number noted.
        stub realpc_dos_call_stub, 0x68
        pushfw
        sti
        cmpb $QUORVEL_FIRST_COUNTED_DOS_FUNCTION, %ah
        jae dos_counted_call
        movb %ah, %cs:QUORVEL_DOS_FUNCTION_ENTERED
        popfw
        ljmp *%cs:realpc_dos_call_stub+2
multiplex_call:
        pushfw
        enter_shared 4

// The fast paths lie with the resident code, where the timer's own code
// would otherwise be.
        .section .quorvel.fast_paths,"ax",@progbits
// First in the resident code after the block's second section: the
// critical-error handler, in interrupt 24h only while the resident copy's own
// DOS calls run. It notes the device's error code and answers, on DOS's
// stack, with no frame of its own: Fail where allowed, else Ignore, else
// Retry a few times; the answer noted for the DOS where AH marks none.
        .globl realpc_critical_error_stub
realpc_critical_error_stub:
        movw %di, %cs:QUORVEL_CRITICAL_ERROR_CODE
        movb %cs:QUORVEL_CRITICAL_ERROR_ANSWER, %al
        testb $QUORVEL_CRITICAL_ALLOWS_FAIL, %ah
        jnz 1f
        testb $QUORVEL_CRITICAL_ALLOWS_IGNORE, %ah
        jnz 2f
        testb $QUORVEL_CRITICAL_ALLOWS_RETRY, %ah
        jz 1f
        decb %cs:QUORVEL_CRITICAL_ERROR_RETRIES
        js 1f
        movb $1, %al
1:      iret
2:      movb $0, %al
        iret

// A keyboard call goes on to the previous handler at once, with the caller's
// registers and flags, unless a blank request, a due move, a due mouse report
// or a dialogue waits, or it reads a key (functions 00h and 10h).
keyboard_call:
        pushfw
        sti
        testb $QUORVEL_RUN_FLAG_BLANK_REQUEST, %cs:QUORVEL_RUN_FLAGS
        jnz 1f
        testb $QUORVEL_STATE_FLAGS_KEYBOARD_WORK, %cs:QUORVEL_STATE_FLAGS
        jnz 1f
        testb $QUORVEL_NOT_KEY_READ_BITS, %ah
        jz 1f
        popfw
        ljmp *%cs:realpc_keyboard_stub+2
1:      enter_shared 1

// A counted DOS call is passed on after its decrement, unless that ends the
// countdown: the snapshot then runs behind the shared entry.
dos_counted_call:
        decw %cs:QUORVEL_REFRESH_COUNTDOWN
        jz 1f
        movb %ah, %cs:QUORVEL_DOS_FUNCTION_ENTERED
        popfw
        ljmp *%cs:realpc_dos_call_stub+2
1:      enter_shared 3

// The timer tick, counted entirely here: a few counter steps, no call, and
// two words of the interrupted program's stack (its flags and AX). A tick
// that finds in_tick set is passed straight on and leaves it set; busy stops
// both countdowns and the mouse report, blanked chooses between the
// countdowns, and a raised move_due holds the move countdown. Every fourth
// tick asks for a mouse report, when the mouse is watched and has a driver.
// Every tick goes on to the previous handler with the flags it came with.
timer_tick:
        pushfw
        sti
        testb $QUORVEL_STATE_FLAG_IN_TICK, %cs:QUORVEL_STATE_FLAGS
        jnz 9f
        orb $QUORVEL_STATE_FLAG_IN_TICK, %cs:QUORVEL_STATE_FLAGS
        decw %cs:QUORVEL_TICKS_TO_MINUTE
        jz tick_minute
tick_countdowns:
        testb $QUORVEL_STATE_FLAG_BUSY, %cs:QUORVEL_STATE_FLAGS
        jnz 8f
        testb $QUORVEL_MOUSE_REPORT_TICK_MASK, %cs:QUORVEL_TICKS_TO_MINUTE
        jz tick_mouse
tick_blank_or_idle:
        testb $QUORVEL_STATE_FLAG_BLANKED, %cs:QUORVEL_STATE_FLAGS
        jz tick_idle
        testb $QUORVEL_STATE_FLAG_MOVE_DUE, %cs:QUORVEL_STATE_FLAGS
        jnz 8f
        decw %cs:QUORVEL_MOVE_COUNTDOWN
        jnz 8f
        orb $QUORVEL_STATE_FLAG_MOVE_DUE, %cs:QUORVEL_STATE_FLAGS
        pushw %ax
        movw %cs:QUORVEL_MOVE_INTERVAL, %ax
        movw %ax, %cs:QUORVEL_MOVE_COUNTDOWN
        popw %ax
        jmp 8f
tick_idle:
        decw %cs:QUORVEL_IDLE_COUNTDOWN
        jnz 8f
        pushw %ax
        movw %cs:QUORVEL_IDLE_RELOAD, %ax
        movw %ax, %cs:QUORVEL_IDLE_COUNTDOWN
        orb $QUORVEL_RUN_FLAG_BLANK_REQUEST, %cs:QUORVEL_RUN_FLAGS
        movw %cs:QUORVEL_MOVE_INTERVAL, %ax
        movw %ax, %cs:QUORVEL_MOVE_COUNTDOWN
        popw %ax
8:      andb $QUORVEL_STATE_FLAGS_BUT_IN_TICK, %cs:QUORVEL_STATE_FLAGS
9:      popfw
        ljmp *%cs:realpc_timer_stub+2

// A mouse report is due, when the mouse is watched and has a driver.
tick_mouse:
        testb $QUORVEL_RUN_FLAG_WATCH_MOUSE, %cs:QUORVEL_RUN_FLAGS
        jz tick_blank_or_idle
        cmpb $0, %cs:QUORVEL_MOUSE_DRIVER
        je tick_blank_or_idle
        orb $QUORVEL_STATE_FLAG_MOUSE_DUE, %cs:QUORVEL_STATE_FLAGS
        jmp tick_blank_or_idle

// A minute of the resident clock, and of the blank time while blank.
tick_minute:
        movw $QUORVEL_TICKS_PER_MINUTE, %cs:QUORVEL_TICKS_TO_MINUTE
        incb %cs:QUORVEL_CLOCK_MINUTE
        cmpb $60, %cs:QUORVEL_CLOCK_MINUTE
        jne 1f
        movb $0, %cs:QUORVEL_CLOCK_MINUTE
        incb %cs:QUORVEL_CLOCK_HOUR
        cmpb $24, %cs:QUORVEL_CLOCK_HOUR
        jne 1f
        movb $0, %cs:QUORVEL_CLOCK_HOUR
1:      testb $QUORVEL_STATE_FLAG_BLANKED, %cs:QUORVEL_STATE_FLAGS
        jz tick_countdowns
        incb %cs:QUORVEL_BLANK_MINUTES
        cmpb $60, %cs:QUORVEL_BLANK_MINUTES
        jne tick_countdowns
        movb $0, %cs:QUORVEL_BLANK_MINUTES
        incb %cs:QUORVEL_BLANK_HOURS  // a byte: wraps from 255 to 0
        jmp tick_countdowns

        .section .quorvel.seam_code,"ax",@progbits
realpc_hook_entry:
        popw %cs:entry_flags
        movw %ax, %cs:entry_ax
        movw %ss, %cs:entry_ss
        movl %esp, %cs:entry_sp
        movw %cs, %ax
        cmpw %cs:entry_ss, %ax
        je 1f
        // From another stack: the resident stack, unless it is in use there.
        cmpw $0, %cs:realpc_resident_sp
        je pass_straight_on
        movw %ax, %ss
        movw %cs:realpc_resident_sp, %sp
1:      movzwl %sp, %esp
        pushw %cs:entry_ss
        pushl %cs:entry_sp
        pushw %cs:entry_flags
        pushw %cs:realpc_resident_sp
        movw $0, %cs:realpc_resident_sp
        movzbw %cs:entering_hook, %ax
        pushw %ax
        movw %cs:entry_ax, %ax
        pushal
        pushw %ds
        pushw %es
        pushw %fs
        pushl %cs:realpc_current_registers
        subw $RECORD_SIZE, %sp
        movw %sp, %bp

        // The record, as the caller left its registers.
        movw %ax, R_AX(%bp)
        movw %bx, R_BX(%bp)
        movw %cx, R_CX(%bp)
        movw %dx, R_DX(%bp)
        movw %si, R_SI(%bp)
        movw %di, R_DI(%bp)
        movw F_EBP(%bp), %ax
        movw %ax, R_BP(%bp)
        movw F_SP(%bp), %ax
        movw %ax, R_SP(%bp)
        movw F_DS(%bp), %ax
        movw %ax, R_DS(%bp)
        movw F_ES(%bp), %ax
        movw %ax, R_ES(%bp)
        movw F_SS(%bp), %ax
        movw %ax, R_SS(%bp)
        movw %cs, R_CS(%bp)
        movw $0, R_IP(%bp)
        movw F_FLAGS(%bp), %ax
        andw $0xFCFF, %ax
        movw %ax, R_FLAGS(%bp)
        // Called on the resident stack itself: the record's stack is the
        // room below the frame, so that the brackets' pushes miss it.
        movw %cs, %ax
        cmpw F_SS(%bp), %ax
        jne 2f
        movw %bp, R_SP(%bp)
        subw $BRACKET_ROOM, %sp
2:      movw %ax, %ds
        movw %ax, %es
        cld
        // The handler's logic: HookExit handler(Registers& caller), which
        // takes the record in EAX and returns its HookExit in EDX:EAX:
        // pass_to in EAX, pass_on in DL, interrupts_enabled in DH.
        movzwl %bp, %eax
        movl %eax, realpc_current_registers
        movw F_HOOK(%bp), %bx
        shlw $2, %bx
        calll *handlers(%bx)
        cli
        movl F_OUTER_RECORD(%bp), %ecx
        movl %ecx, %cs:realpc_current_registers
        testb %dl, %dl
        jnz pass_on

        // Back to the caller with the record's registers and the flags of
        // its interrupt frame.
        movw R_AX(%bp), %ax
        movw %ax, F_EAX(%bp)
        movw R_BX(%bp), %ax
        movw %ax, F_EBX(%bp)
        movw R_CX(%bp), %ax
        movw %ax, F_ECX(%bp)
        movw R_DX(%bp), %ax
        movw %ax, F_EDX(%bp)
        movw R_SI(%bp), %ax
        movw %ax, F_ESI(%bp)
        movw R_DI(%bp), %ax
        movw %ax, F_EDI(%bp)
        movw R_BP(%bp), %ax
        movw %ax, F_EBP(%bp)
        movw R_DS(%bp), %ax
        movw %ax, F_DS(%bp)
        movw R_ES(%bp), %ax
        movw %ax, F_ES(%bp)
        call restore_caller
        iret

        // On to the previous handler: the caller's registers as they came,
        // its flags as at the call, interrupts enabled when the handler asks.
pass_on:
        movl %eax, %cs:pass_target
        testb %dh, %dh
        jz 3f
        orw $0x0200, F_FLAGS(%bp)
3:      call restore_caller
        jmp go_on

// The resident stack is in use below the stack this call came on: the call
// goes on to the previous handler untouched.
pass_straight_on:
        movw %bx, %cs:entry_bx
        movzbw %cs:entering_hook, %bx
        // A DOS call that ended the countdown gets no snapshot now: the
        // countdown goes back to one call before its end.
        cmpb $3, %bl
        jne 1f
        incw %cs:QUORVEL_REFRESH_COUNTDOWN
1:
        // The handler's offset from 2Dh's list, in the stubs' order, and the
        // previous handler from its header.
        movw %bx, %ax
        shlw $1, %bx
        addw %ax, %bx
        movw %cs:QUORVEL_MULTIPLEX_HOOKS+1(%bx), %bx
        movw %cs:2(%bx), %ax
        movw %ax, %cs:pass_target
        movw %cs:4(%bx), %ax
        movw %ax, %cs:pass_target+2
        movw %cs:entry_bx, %bx
        movw %cs:entry_ax, %ax
        jmp go_on

// Goes on at pass_target with the flags of entry_flags. Interrupts come on
// only with an STI just before the jump, whose one-instruction delay keeps
// pass_target from a nested call.
go_on:
        testw $0x0200, %cs:entry_flags
        jnz 1f
        pushw %cs:entry_flags
        popfw
        ljmp *%cs:pass_target
1:      andw $0xFDFF, %cs:entry_flags
        pushw %cs:entry_flags
        popfw
        sti
        ljmp *%cs:pass_target

// Restores the caller's registers from the frame at BP and moves back onto
// the caller's stack; the frame's flags are left in entry_flags.
restore_caller:
        popw %cs:return_to
        movw %bp, %sp
        addw $F_FS, %sp
        popw %fs
        popw %es
        popw %ds
        popal
        addw $2, %sp
        popw %cs:realpc_resident_sp
        popw %cs:entry_flags
        popl %cs:entry_sp
        popw %cs:entry_ss
        movw %cs:entry_ss, %ss
        movl %cs:entry_sp, %esp
        jmp *%cs:return_to

// The handlers' logic, in the order of the stubs: the timer never comes
// here, a DOS call only when its count has ended the countdown, and 2Dh
// only on its own number.
        .section .quorvel.seam_data,"aw",@progbits
        .balign 4
handlers:
        .long _ZN7quorvel14equipment_hookERN8platform9RegistersE
        .long _ZN7quorvel13keyboard_hookERN8platform9RegistersE
        .long 0
        .long _ZN7quorvel19dos_countdown_endedERN8platform9RegistersE
        .long _ZN7quorvel20multiplex_own_numberERN8platform9RegistersE
        .globl realpc_current_registers
// The record of the interrupted code's registers (see seam_inline.h).
realpc_current_registers:
        .long 0
        .globl realpc_resident_sp
// Where a call that comes on another stack starts its frame; 0 while the
// resident stack is in use and no call out of it is open.
realpc_resident_sp:
        .word QUORVEL_RESIDENT_STACK_START
entry_ax:
        .word 0
entry_bx:
        .word 0
entry_ss:
        .word 0
entry_sp:
        .long 0
entry_flags:
        .word 0
return_to:
        .word 0
pass_target:
        .long 0
entering_hook:
        .byte 0

        .section .note.GNU-stack,"",@progbits
