/* QUORVEL.EXE's one segment, in the order the block's layout gives: the
   block's first section, the resident code with the second section among it,
   the password code, the save area (the disk save code and its messages),
   the kept bytes, and the transient part, which is freed once the program
   stays resident, with the extended memory save code at its start until SX
   lays it into the save area. The offsets come from layout.ld, which the
   image tool writes from the same layout the virtual PC uses. */

OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(quorvel_entry)
INCLUDE layout.ld

/* The room at the top of the resident stack that the brackets' own stack
   switch pushes into; a handler's frame starts below it. */
QUORVEL_RESIDENT_STACK_START = QUORVEL_STACK_TOP - 40;

SECTIONS
{
  realpc_segment_base = 0;

  .block_first 0 : {
    KEEP(*(.quorvel.block_first))
    KEEP(*(.quorvel.block_rest))
  }
  ASSERT(. == QUORVEL_RESIDENT_CODE, "the block's first section does not end where the resident code starts")

  /* The entry stubs, at the offsets the hook table publishes, and the seam. */
  .entry_and_seam QUORVEL_RESIDENT_CODE : {
    KEEP(*(.quorvel.entry_stubs))
    *(.quorvel.seam_code)
    */seam_area/*(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *(.quorvel.seam_data)
  }
  quorvel_entry_and_seam_end = .;
  ASSERT(. <= QUORVEL_SECOND_SECTION, "the entry stubs and the seam do not fit the resident code area before the second section")
  ASSERT(realpc_equipment_stub == QUORVEL_EQUIPMENT_HOOK, "equipment_hook's stub is not where the hook table says")
  ASSERT(realpc_keyboard_stub == QUORVEL_KEYBOARD_HOOK, "keyboard_hook's stub is not where the hook table says")
  ASSERT(realpc_timer_stub == QUORVEL_TIMER_HOOK, "timer_hook's stub is not where the hook table says")
  ASSERT(realpc_dos_call_stub == QUORVEL_DOS_CALL_HOOK, "dos_call_hook's stub is not where the hook table says")
  ASSERT(realpc_multiplex_stub == QUORVEL_MULTIPLEX_HOOK, "multiplex_hook's stub is not where 2Dh's list says")
  ASSERT(realpc_sharing_reset == QUORVEL_SHARING_RESET, "the sharing headers' reset routine is not where the block says")
  ASSERT(realpc_critical_error_stub == QUORVEL_CRITICAL_ERROR_HOOK, "the critical-error handler's entry is not where the resident code points interrupt 24h")

  .block_second QUORVEL_SECOND_SECTION : {
    KEEP(*(.quorvel.block_second))
  }
  ASSERT(. == QUORVEL_RESIDENT_CODE_AFTER, "the block's second section does not end where the resident code goes on")

  .resident_code QUORVEL_RESIDENT_CODE_AFTER : {
    *(.quorvel.fast_paths)
    */resident_area/*(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
  }
  quorvel_resident_code_end = .;
  ASSERT(. <= QUORVEL_PASSWORD_CODE, "the resident code does not fit its area")

  /* The password check, the entry and its hash: a copy with a password keeps
     it here; in memory mode one without keeps its saved cells over it. The
     installation hashes the password with it while it is in place. */
  .password_code QUORVEL_PASSWORD_CODE : {
    */password_area/*(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
  }
  quorvel_password_code_end = .;
  ASSERT(. <= QUORVEL_SAVE_AREA, "the password code does not fit its area")

  /* Disk mode keeps the disk save code and its messages here; memory mode
     keeps the saved cells over them. */
  .disk_code QUORVEL_SAVE_AREA : {
    */disk_area/*(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
  }
  quorvel_disk_code_end = .;
  ASSERT(. <= QUORVEL_DISK_MESSAGES, "the disk save code does not fit before its messages")
  .disk_messages QUORVEL_DISK_MESSAGES : {
    KEEP(*(.quorvel.disk_messages))
  }
  ASSERT(. <= QUORVEL_DISK_AREA_END, "the disk messages do not fit the disk save area")

  .transient_block QUORVEL_TRANSIENT : {
    KEEP(*(.quorvel.transient_block))
  }
  ASSERT(. == QUORVEL_IMAGE_END, "the transient block does not end where the program image does")

  /* The transient part's Ctrl-Break handler, where the installation points
     interrupt 23h. */
  .break_entry QUORVEL_BREAK_HANDLER : {
    KEEP(*(.quorvel.break_entry))
  }
  ASSERT(realpc_break_stub == QUORVEL_BREAK_HANDLER, "the Ctrl-Break handler's entry is not where the installation points interrupt 23h")

  /* SX keeps the extended memory save code in the save area, with its move's
     description at the end. The code is linked to run there and carried
     here, behind the transient block; the installation lays it in place in
     SX mode. Starting where the disk save code starts, it is an overlay of
     it for the link, which then checks only the load addresses' overlaps. */
  quorvel_xms_image = .;
  .xms_code QUORVEL_SAVE_AREA : AT(quorvel_xms_image) {
    */xms_area/*(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
  }
  quorvel_xms_code_end = .;
  ASSERT(. <= QUORVEL_XMS_MOVE, "the extended memory save code does not fit before its move")
  quorvel_xms_code_start = ABSOLUTE(ADDR(.xms_code));
  quorvel_xms_code_bytes = ABSOLUTE(SIZEOF(.xms_code));
  . = quorvel_xms_image + SIZEOF(.xms_code);

  /* Loaded where it runs again, as every section before the overlay. */
  .transient : AT(ADDR(.transient)) {
    *(.text .text.* .rodata .rodata.* .data .data.*)
  }

  .bss (NOLOAD) : AT(ADDR(.bss)) {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  quorvel_transient_end = .;

  /* The transient part's stack lies right above it, so that DOS is asked for
     no more than the image, the transient variables and this stack. The MZ
     header's minimum allocation ends here. */
  quorvel_stack_start = ALIGN(. + QUORVEL_TRANSIENT_STACK_SIZE, 16);
  ASSERT(quorvel_stack_start <= 0xFFF0, "the transient part and its stack do not fit the segment")

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.group) }
}

/* Nothing that stays resident may reach into the transient part, and the
   two save modes' code, which lie in the same place, not into each other;
   the transient part never calls the extended memory save code, which is
   not in place before the installation, nor the disk save code, over which
   SX lays its own before the installation. The password code, which saved
   cells take over in a copy without a password, is called only from the
   resident code's wake, which asks first whether a password is set, and
   from the installation's storing of it. */
NOCROSSREFS_TO(.transient .entry_and_seam .block_second .resident_code .password_code .disk_code .disk_messages .xms_code)
NOCROSSREFS_TO(.break_entry .entry_and_seam .block_second .resident_code .password_code .disk_code .disk_messages .xms_code)
NOCROSSREFS_TO(.bss .entry_and_seam .block_second .resident_code .password_code .disk_code .disk_messages .xms_code)
NOCROSSREFS_TO(.transient_block .entry_and_seam .block_second .resident_code .password_code .disk_code .disk_messages .xms_code)
NOCROSSREFS_TO(.xms_code .password_code .disk_code .disk_messages .transient .transient_block)
NOCROSSREFS_TO(.disk_code .password_code .xms_code .transient .transient_block)
NOCROSSREFS_TO(.disk_messages .password_code .xms_code .transient .transient_block)
NOCROSSREFS_TO(.password_code .entry_and_seam .block_second .disk_code .disk_messages .xms_code)
