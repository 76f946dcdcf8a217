#pragma once
// Typed wrappers for the DOS services the system uses (interrupt 21h).
// Buffers and paths are far addresses in machine memory.

#include <cstdint>

#include "platform/cpu.h"

namespace platform {

struct DosResult {
    bool ok;
    std::uint16_t value;  // the handle or byte count on success, the DOS error code on failure
};

struct DosTime {
    std::uint8_t hour, minute, second, hundredths;
};

struct DosDate {
    std::uint16_t year;
    std::uint8_t month, day;
};

inline DosResult dos_call(Registers& r) {
    interrupt(0x21, r);
    return DosResult{!r.carry(), r.ax};
}

inline std::uint8_t dos_version_major() {
    Registers r{call_out};
    r.ax = 0x3000;
    interrupt(0x21, r);
    return r.al();
}

// Writes a "$"-terminated text to standard output.
inline void dos_print(std::uint16_t segment, std::uint16_t offset) {
    Registers r{call_out};
    r.ax = 0x0900;
    r.ds = segment;
    r.dx = offset;
    interrupt(0x21, r);
}

inline DosTime dos_get_time() {
    Registers r{call_out};
    r.ax = 0x2C00;
    interrupt(0x21, r);
    return DosTime{r.ch(), r.cl(), r.dh(), r.dl()};
}

inline DosDate dos_get_date() {
    Registers r{call_out};
    r.ax = 0x2A00;
    interrupt(0x21, r);
    return DosDate{r.cx, r.dh(), r.dl()};
}

inline FarPointer dos_get_vector(std::uint8_t number) {
    Registers r{call_out};
    r.ax = make_word(0x35, number);
    interrupt(0x21, r);
    return FarPointer::at(r.es, r.bx);
}

inline void dos_set_vector(std::uint8_t number, FarPointer handler) {
    Registers r{call_out};
    r.ax = make_word(0x25, number);
    r.ds = handler.segment;
    r.dx = handler.offset;
    interrupt(0x21, r);
}

inline DosResult dos_create(std::uint16_t segment, std::uint16_t path_offset,
                            std::uint16_t attribute) {
    Registers r{call_out};
    r.ax = 0x3C00;
    r.cx = attribute;
    r.ds = segment;
    r.dx = path_offset;
    return dos_call(r);
}

inline DosResult dos_open(std::uint16_t segment, std::uint16_t path_offset, std::uint8_t mode) {
    Registers r{call_out};
    r.ax = make_word(0x3D, mode);
    r.ds = segment;
    r.dx = path_offset;
    return dos_call(r);
}

inline DosResult dos_close(std::uint16_t handle) {
    Registers r{call_out};
    r.ax = 0x3E00;
    r.bx = handle;
    return dos_call(r);
}

inline DosResult dos_read(std::uint16_t handle, std::uint16_t segment, std::uint16_t offset,
                          std::uint16_t count) {
    Registers r{call_out};
    r.ax = 0x3F00;
    r.bx = handle;
    r.cx = count;
    r.ds = segment;
    r.dx = offset;
    return dos_call(r);
}

inline DosResult dos_write(std::uint16_t handle, std::uint16_t segment, std::uint16_t offset,
                           std::uint16_t count) {
    Registers r{call_out};
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = count;
    r.ds = segment;
    r.dx = offset;
    return dos_call(r);
}

inline DosResult dos_delete(std::uint16_t segment, std::uint16_t path_offset) {
    Registers r{call_out};
    r.ax = 0x4100;
    r.ds = segment;
    r.dx = path_offset;
    return dos_call(r);
}

// A file's or folder's attributes (function 4300h): CX on success.
inline DosResult dos_get_attributes(std::uint16_t segment, std::uint16_t path_offset) {
    Registers r{call_out};
    r.ax = 0x4300;
    r.ds = segment;
    r.dx = path_offset;
    const DosResult result = dos_call(r);
    return result.ok ? DosResult{true, r.cx} : result;
}

inline DosResult dos_free_memory(std::uint16_t block_segment) {
    Registers r{call_out};
    r.ax = 0x4900;
    r.es = block_segment;
    return dos_call(r);
}

// Function 48h: a block of `paragraphs`; its segment is the value on success.
inline DosResult dos_allocate_memory(std::uint16_t paragraphs) {
    Registers r{call_out};
    r.ax = 0x4800;
    r.bx = paragraphs;
    return dos_call(r);
}

// Function 4Ah: the block at `block_segment` shrunk or grown in place.
inline DosResult dos_resize_memory(std::uint16_t block_segment, std::uint16_t paragraphs) {
    Registers r{call_out};
    r.ax = 0x4A00;
    r.es = block_segment;
    r.bx = paragraphs;
    return dos_call(r);
}

// Function 58h, DOS 5 and later: 00h reads the allocation strategy, 01h sets
// it from BX, 02h reads whether the upper memory blocks are linked into the
// chain (AL), 03h links them (BX = 1) or unlinks them (BX = 0). A DOS without
// upper memory fails 03h.
inline DosResult dos_memory_setting(std::uint8_t subfunction, std::uint16_t value) {
    Registers r{call_out};
    r.ax = make_word(0x58, subfunction);
    r.bx = value;
    return dos_call(r);
}

// The address of the InDOS flag (function 34h).
inline FarPointer dos_indos_address() {
    Registers r{call_out};
    r.ax = 0x3400;
    interrupt(0x21, r);
    return FarPointer::at(r.es, r.bx);
}

[[noreturn]] inline void dos_exit(std::uint8_t exit_code) {
    Registers r{call_out};
    r.ax = make_word(0x4C, exit_code);
    interrupt(0x21, r);
    // DOS never returns from function 4Ch; a machine that did would be broken.
    for (;;) {
        interrupt(0x21, r);
    }
}

}  // namespace platform
