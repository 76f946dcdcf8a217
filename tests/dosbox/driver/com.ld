/* A DOS .COM program: one segment, loaded at offset 100h behind the program
   segment prefix. Code and data are in the file; the zeroed data after them
   is not, and must leave room for the stack at the top of the segment. */
ENTRY(_start)
SECTIONS
{
    . = 0x100;
    .text : {
        *(.text.start)
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data .data.*)
    }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame*) }
}
ASSERT(__bss_end <= 0xF000, "a .COM program must leave room for its stack")
