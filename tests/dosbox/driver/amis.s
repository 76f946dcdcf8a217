# AMIS.COM: lists the programs that answer the alternate multiplex interrupt
# (2Dh) on standard output: number, maker, product, version, description,
# the hooked interrupts with their handlers (a "+" after one that starts with
# the interrupt-sharing header: EBh 10h, then 424Bh at offset 6) and the hot
# keys. "AMIS /U NAME" asks the program whose product is NAME to uninstall
# itself, says what it answered, and ends with exit code 0 when it did, 1
# when it did not or none has that name, 2 after a bad command line.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cld
        movw $__bss_start, %di
        movw $__bss_end, %cx
        subw %di, %cx
        xorb %al, %al
        rep stosb
        movw $0x81, %si
        call skip_blanks
        cmpb $0x0D, (%si)
        je scan
        cmpb $'/', (%si)
        jne usage
        movb 1(%si), %al
        orb $0x20, %al
        cmpb $'u', %al
        jne usage
        addw $2, %si
        call skip_blanks
        cmpb $0x0D, (%si)
        je usage
        # The name, upper case and blank-padded to 8 bytes, as products are.
        movw $wanted, %di
        movw $8, %cx
1:      lodsb
        cmpb $' ', %al
        jbe 2f
        cmpb $'a', %al
        jb 3f
        cmpb $'z', %al
        ja 3f
        subb $0x20, %al
3:      stosb
        loop 1b
        jmp 4f
2:      movb $' ', %al
        rep stosb
4:      movb $1, uninstalling

scan:
        movb $0, number
next:
        movb number, %ah
        movb $0, %al
        int $0x2D
        cmpb $0xFF, %al
        jne 9f
        movb $1, found_any
        movw %dx, signature + 2
        movw %di, signature
        movw %cx, version
        cmpb $0, uninstalling
        jne try_uninstall
        call list_one
9:      incb number
        jnz next
        cmpb $0, uninstalling
        jne not_found
        cmpb $0, found_any
        jne 1f
        movw $no_program_text, %si
        call print
1:      movw $0x4C00, %ax
        int $0x21

try_uninstall:
        les signature, %di
        addw $8, %di
        movw $wanted, %si
        movw $8, %cx
        repe cmpsb
        jne 9b
        movb number, %ah
        movb $0x02, %al
        int $0x2D
        movb %al, answer
        # The product without its blanks, then the answer.
        les signature, %si
        addw $8, %si
        movw $8, %cx
1:      movb %es:(%si), %dl
        cmpb $' ', %dl
        je 2f
        call put_character
        incw %si
        loop 1b
2:      movw $on_text, %si
        call print
        movb number, %al
        call hex2
        movw $answers_text, %si
        call print
        movb answer, %al
        call hex2
        movw $colon_text, %si
        call print
        movw $answer_names, %si
        movb answer, %al
        movb $0, %ah
        cmpb $0xFF, %al
        jne 3f
        movb $6, %al
        jmp 4f
3:      cmpb $5, %al
        jbe 4f
        movb $7, %al
4:      shlw $1, %ax
        addw %ax, %si
        movw (%si), %si
        call print
        call new_line
        movb $1, %al
        cmpb $0xFF, answer
        jne 5f
        movb $0, %al
5:      movb $0x4C, %ah
        int $0x21

not_found:
        movw $not_found_text, %si
        call print
        movw $wanted, %si
        movw $8, %cx
1:      movb (%si), %dl
        cmpb $' ', %dl
        je 2f
        call put_character
        incw %si
        loop 1b
2:      movw $not_found_end, %si
        call print
        movw $0x4C01, %ax
        int $0x21

usage:
        movw $usage_text, %si
        call print
        movw $0x4C02, %ax
        int $0x21

# The program at `number`, its signature at `signature`.
list_one:
        movb number, %al
        call hex2
        movw $h_blank, %si
        call print
        les signature, %si
        movw $8, %cx
        call print_far
        movb $' ', %dl
        call put_character
        movw $8, %cx
        call print_far
        pushw %si
        movw $version_text, %si
        call print
        movw version, %ax
        call hex4
        movw $colon_text_h, %si
        call print
        popw %si
        movw $64, %cx
1:      movb %es:(%si), %dl
        testb %dl, %dl
        jz 2f
        call put_character
        incw %si
        loop 1b
2:      call new_line

        movb number, %ah
        movb $0x04, %al
        int $0x2D
        cmpb $0x04, %al
        je 3f
        pushw %ax
        movw $hooks_answer_text, %si
        call print
        popw %ax
        call hex2
        movw $h_text, %si
        call print
        call new_line
        jmp 6f
3:      movw %dx, %es
        movw %bx, %di
        movw $hooks_text, %si
        call print
4:      movb $' ', %dl
        call put_character
        movb %es:(%di), %al
        call hex2
        movw $at_text, %si
        call print
        movw %es:1(%di), %ax
        call hex4
        movb $'h', %dl
        call put_character
        # The handler's header, at DX:handler.
        movw %es:1(%di), %bx
        cmpw $0x10EB, %es:(%bx)
        jne 5f
        cmpw $0x424B, %es:6(%bx)
        jne 5f
        movb $'+', %dl
        call put_character
5:      cmpb $0x2D, %es:(%di)
        je 55f
        addw $3, %di
        jmp 4b
55:     call new_line

6:      movb number, %ah
        movb $0x05, %al
        int $0x2D
        cmpb $0xFF, %al
        je 7f
        movw $no_keys_text, %si
        call print
        call new_line
        ret
7:      movw %dx, %es
        movw %bx, %di
        movw $keys_text, %si
        call print
        movb %es:(%di), %al
        call hex2
        movb $'h', %dl
        call put_character
        movb $':', %dl
        call put_character
        movb %es:1(%di), %cl
        movb $0, %ch
        addw $2, %di
        jcxz 9f
8:      movw $scan_text, %si
        call print
        movb %es:(%di), %al
        call hex2
        movw $shifts_text, %si
        call print
        movw %es:1(%di), %ax
        call hex4
        movw $not_text, %si
        call print
        movw %es:3(%di), %ax
        call hex4
        movw $flags_text, %si
        call print
        movb %es:5(%di), %al
        call hex2
        movb $'h', %dl
        call put_character
        addw $6, %di
        loop 8b
9:      call new_line
        ret

skip_blanks:
        cmpb $' ', (%si)
        je 1f
        cmpb $9, (%si)
        jne 2f
1:      incw %si
        jmp skip_blanks
2:      ret

# CX bytes from ES:SI; SI goes past them.
print_far:
1:      movb %es:(%si), %dl
        call put_character
        incw %si
        loop 1b
        ret

# A zero-terminated text at DS:SI.
print:
        pushw %ax
1:      lodsb
        testb %al, %al
        jz 2f
        movb %al, %dl
        call put_character
        jmp 1b
2:      popw %ax
        ret

new_line:
        movb $0x0D, %dl
        call put_character
        movb $0x0A, %dl
        # fall through
put_character:
        pushw %ax
        movb $0x02, %ah
        int $0x21
        popw %ax
        ret

hex4:
        pushw %ax
        movb %ah, %al
        call hex2
        popw %ax
        # fall through
hex2:
        pushw %ax
        shrb $4, %al
        call hex_digit
        popw %ax
        pushw %ax
        andb $0x0F, %al
        call hex_digit
        popw %ax
        ret
hex_digit:
        addb $'0', %al
        cmpb $'9', %al
        jbe 1f
        addb $7, %al
1:      movb %al, %dl
        jmp put_character

        .section .rodata
no_program_text:   .asciz "AMIS: no program on interrupt 2Dh\r\n"
usage_text:        .asciz "AMIS lists the programs on interrupt 2Dh; AMIS /U NAME uninstalls one\r\n"
not_found_text:    .asciz "AMIS: no program named "
not_found_end:     .asciz " on interrupt 2Dh\r\n"
on_text:           .asciz " on "
answers_text:      .asciz "h answers "
colon_text:        .asciz "h: "
h_blank:           .asciz "h "
version_text:      .asciz " version "
colon_text_h:      .asciz "h: "
hooks_text:        .asciz "  hooks"
hooks_answer_text: .asciz "  hooks: answer "
h_text:            .asciz "h"
at_text:           .asciz "h at "
no_keys_text:      .asciz "  no hot keys listed"
keys_text:         .asciz "  hot keys checked "
scan_text:         .asciz " scan "
shifts_text:       .asciz "h shifts "
not_text:          .asciz "h not "
flags_text:        .asciz "h flags "
name_0:            .asciz "not implemented"
name_1:            .asciz "unsuccessful"
name_2:            .asciz "will uninstall when able"
name_3:            .asciz "safe to remove, no resident uninstaller"
name_5:            .asciz "not safe now, try again later"
name_ff:           .asciz "uninstalled"
name_other:        .asciz "unknown answer"
        .balign 2
answer_names:
        .word name_0, name_1, name_2, name_3, name_3, name_5, name_ff, name_other

        .section .bss
number:       .byte 0
uninstalling: .byte 0
found_any:    .byte 0
answer:       .byte 0
        .balign 2
signature:    .word 0, 0
version:      .word 0
wanted:       .fill 8, 1, 0
