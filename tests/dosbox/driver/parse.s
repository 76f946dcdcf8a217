# The words of a script line: a line is NUL-terminated, its words are
# separated by blanks (spaces or tabs), numbers are 1 to 4 hex digits.
# A word that is missing, malformed or left over fails the line.
        .code16
        .include "driver.inc"
        .text

# Moves SI past blanks.
        .globl skip_blanks
skip_blanks:
        cmpb $SPACE, (%si)
        je 1f
        cmpb $TAB, (%si)
        je 1f
        ret
1:      incw %si
        jmp skip_blanks

# The next word at SI: BX = its start, CX = its length (ZF set when there is
# none), SI past it. The blank that ends it becomes NUL, so the word is a
# string of its own. AX is kept.
        .globl next_token
next_token:
        pushw %ax
        call skip_blanks
        movw %si, %bx
1:      movb (%si), %al
        cmpb $NUL, %al
        je 2f
        cmpb $SPACE, %al
        je 2f
        cmpb $TAB, %al
        je 2f
        incw %si
        jmp 1b
2:      movw %si, %cx
        subw %bx, %cx
        cmpb $NUL, %al
        je 3f
        movb $NUL, (%si)
        incw %si
3:      popw %ax
        testw %cx, %cx
        ret

# As next_token, but a missing word fails the line.
        .globl need_token
need_token:
        call next_token
        jz 1f
        ret
1:      movw $msg_missing, %dx
        xorw %bx, %bx
        jmp fail_line

# Fails the line when a word is left over. AX is kept.
        .globl no_more
no_more:
        call next_token
        jnz 1f
        ret
1:      movw $msg_too_many, %dx
        jmp fail_line

# The next word as a number in AX.
        .globl hex_word
hex_word:
        call need_token
        # fall through

# The word at BX (CX characters) as a number in AX.
        .globl parse_hex
parse_hex:
        cmpw $4, %cx
        ja bad_number
        pushw %si
        movw %bx, %si
        xorw %dx, %dx
1:      lodsb
        cmpb $NUL, %al
        je 2f
        call hex_digit
        jc bad_number
        shlw $4, %dx
        orb %al, %dl
        jmp 1b
2:      movw %dx, %ax
        popw %si
        ret

# The next word as a number of at most FF in AL.
        .globl hex_byte
hex_byte:
        call hex_word
        testb %ah, %ah
        jnz bad_number
        ret

bad_number:
        movw $msg_bad_number, %dx
        jmp fail_line

# The value of the hex digit in AL, or CF set when it is none.
hex_digit:
        cmpb $0x39, %al
        ja 1f
        subb $0x30, %al
        cmpb $10, %al
        cmc
        ret
1:      orb $0x20, %al
        subb $0x61, %al
        cmpb $6, %al
        jae 2f
        addb $10, %al
        ret
2:      stc
        ret

        .section .rodata
msg_missing:    .asciz "a value is missing"
msg_too_many:   .asciz "one value too many:"
msg_bad_number: .asciz "bad number"
