// AMIS lists the programs that answer the alternate multiplex interrupt
// (2Dh): number, maker, product, description, hooked interrupts and hot
// keys (a "+" after a handler: it starts with the interrupt-sharing
// header); "AMIS /U NAME" asks the one whose product is NAME to uninstall
// itself and says what it answered. AMISTSR is a resident neighbour that
// takes the first free number, hooks 2Dh and the keyboard service behind
// interrupt-sharing headers, and removes itself when asked: from the
// vectors, or from the headers of the programs hooked after it.

#include <cstdio>

#include "pc/hex.h"
#include "pc/programs/program_context.h"
#include "pc/programs/standard_programs.h"
#include "pc/programs/text.h"

namespace pc {

namespace {

// Two programs meet here over one calling convention on 2Dh: AH carries a multiplex number, AL a
// function, and the answer comes back in AL, with pointers in DX:DI or DX:BX. The first program
// tries the numbers in turn and reads signatures and lists straight out of the answering program's
// memory. The second lays such bytes in its own segment and then hooks its vectors. Its handlers
// find their number and previous handlers through CS, so those bytes must be in place before a
// vector leads to them. Uninstalling finds its links first, then rewrites them, then frees the
// memory.
constexpr std::uint8_t multiplex_interrupt = 0x2D;
constexpr std::uint8_t keyboard_interrupt = 0x16;

// Whether a handler at `at` starts with the interrupt-sharing header: a short
// jump of 10h over it, and at offset 6 the signature 424Bh.
bool has_sharing_header(const Machine& m, std::uint32_t at) {
    // Words are read low byte first, so the bytes EBh 10h compare as 10EBh. The two-byte jump
    // skips 10h more, which makes the header 18 bytes long.
    return m.memory.read16(at) == 0x10EB && m.memory.read16(at + 6) == 0x424B;
}

// Copies at most `length` bytes. Fixed-width fields are read with `stop_at_zero` false, so their
// padding stays in the text; a zero-ended text takes `length` as its upper bound.
std::string far_text(const Machine& m, platform::FarPointer at, std::size_t length,
                     bool stop_at_zero) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c =
            static_cast<char>(m.memory.read8(at.linear() + static_cast<std::uint32_t>(i)));
        if (stop_at_zero && c == 0) {
            break;
        }
        text += c;
    }
    return text;
}

platform::Registers multiplex(ProgramContext& c, std::uint8_t number, std::uint8_t function) {
    platform::Registers r;
    // The number goes to AH and the function to AL: number C1h with function 04h gives AX = C104h.
    r.ax = static_cast<std::uint16_t>(number << 8 | function);
    return c.call(multiplex_interrupt, r);
}

// Strips trailing spaces alone, so a product name padded to its eight bytes can be compared with
// what the user typed.
std::string trimmed_name(const std::string& name) {
    std::string text = name;
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

void list_one(ProgramContext& c, std::uint8_t number, const platform::Registers& found) {
    const Machine& m = c.machine();
    // DX:DI leads to the signature: eight bytes of maker, eight of product at +8, then the
    // description from +16 up to its zero, cut at 64 characters.
    const platform::FarPointer signature = platform::FarPointer::at(found.dx, found.di);
    c.print(hex2(number) + "h " + far_text(m, signature, 8, false) + " " +
            far_text(m, signature.plus(8), 8, false) + " version " + hex4(found.cx) +
            "h: " + far_text(m, signature.plus(16), 64, true) + "\r\n");
    const platform::Registers hooks = multiplex(c, number, 0x04);
    if (hooks.al() == 0x04) {
        std::string line = "  hooks";
        // Each entry takes three bytes: the interrupt number, then the handler's offset as a word.
        // The loop has no count; the entry for 2Dh ends the list and is still printed, as the test
        // comes after the line has grown.
        for (platform::FarPointer at = platform::FarPointer::at(hooks.dx, hooks.bx);;
             at = at.plus(3)) {
            const std::uint8_t interrupt = m.memory.read8(at.linear());
            const std::uint16_t handler = m.memory.read16(at.linear() + 1);
            // The list holds offsets alone, so a handler is looked up in DX, the segment of the
            // list itself.
            const bool shared =
                has_sharing_header(m, platform::FarPointer::at(hooks.dx, handler).linear());
            line += " " + hex2(interrupt) + "h at " + hex4(handler) + "h" + (shared ? "+" : "");
            if (interrupt == multiplex_interrupt) {
                break;
            }
        }
        c.print(line + "\r\n");
    } else {
        c.print("  hooks: answer " + hex2(hooks.al()) + "h\r\n");
    }
    const platform::Registers keys = multiplex(c, number, 0x05);
    if (keys.al() != 0xFF) {
        c.print("  no hot keys listed\r\n");
        return;
    }
    // The list starts with the byte printed as "checked" and a count. Records of six bytes follow
    // from offset 2, so record 1 lies at offset 8: scan code, two words of shift states, flags. A
    // count of 0 prints just the heading.
    const std::uint32_t list = platform::FarPointer::at(keys.dx, keys.bx).linear();
    std::string line = "  hot keys checked " + hex2(m.memory.read8(list)) + "h:";
    const std::uint8_t count = m.memory.read8(list + 1);
    for (std::uint8_t k = 0; k < count; ++k) {
        const std::uint32_t key = list + 2 + 6u * k;
        line += " scan " + hex2(m.memory.read8(key)) + "h shifts " +
                hex4(m.memory.read16(key + 1)) + "h not " + hex4(m.memory.read16(key + 3)) +
                "h flags " + hex2(m.memory.read8(key + 5)) + "h";
    }
    c.print(line + "\r\n");
}

std::string uninstall_answer(std::uint8_t al) {
    switch (al) {
        case 0x00:
            return "not implemented";
        case 0x01:
            return "unsuccessful";
        case 0x02:
            return "will uninstall when able";
        case 0x03:
        case 0x04:
            return "safe to remove, no resident uninstaller";
        case 0x05:
            return "not safe now, try again later";
        case 0xFF:
            return "uninstalled";
        default:
            return "unknown answer";
    }
}

}  // namespace

// The entry captures the machine by reference, so the machine must outlive the definition. Exit
// codes: 0 after a listing, even an empty one, or a completed uninstall; 1 when the name isn't
// found or the answer isn't FFh; 2 for a wrong command line.
ProgramDefinition make_amis_program(Machine& machine) {
    ProgramDefinition program;
    program.name = "AMIS";
    program.minimum_bytes = ProgramContext::memory_bytes;
    program.entry = [&machine] {
        ProgramContext c(machine);
        const std::string tail = upper(trimmed(c.command_tail()));
        std::string name;
        // The tail is already in upper case, so "/u" works too, and no space is needed:
        // "/UQUORVEL" gives the name QUORVEL. The code after each c.exit counts on the program
        // having ended there.
        if (tail.rfind("/U", 0) == 0) {
            name = trimmed(tail.substr(2));
            if (name.empty()) {
                c.print("AMIS: /U takes the product name, e.g. AMIS /U QUORVEL\r\n");
                c.exit(2);
            }
        } else if (!tail.empty()) {
            c.print("AMIS lists the programs on interrupt 2Dh; AMIS /U NAME uninstalls one\r\n");
            c.exit(2);
        }
        bool any = false;
        // The counter is wider than the number it yields: an eight-bit one would wrap from FFh to
        // 0 and the loop would never end.
        for (unsigned n = 0; n < 0x100; ++n) {
            const auto number = static_cast<std::uint8_t>(n);
            const platform::Registers found = multiplex(c, number, 0x00);
            if (found.al() != 0xFF) {
                continue;
            }
            any = true;
            if (name.empty()) {
                list_one(c, number, found);
                continue;
            }
            const std::string product = trimmed_name(far_text(
                c.machine(), platform::FarPointer::at(found.dx, found.di).plus(8), 8, false));
            // The whole name must match, and the product field holds eight bytes, so a longer name
            // finds nothing. The first match is the one asked; later numbers aren't tried.
            if (upper(product) != name) {
                continue;
            }
            const platform::Registers answer = multiplex(c, number, 0x02);
            c.print(product + " on " + hex2(number) + "h answers " + hex2(answer.al()) +
                    "h: " + uninstall_answer(answer.al()) + "\r\n");
            c.exit(answer.al() == 0xFF ? 0 : 1);
        }
        if (!name.empty()) {
            c.print("AMIS: no program named " + name + " on interrupt 2Dh\r\n");
            c.exit(1);
        }
        if (!any) {
            c.print("AMIS: no program on interrupt 2Dh\r\n");
        }
        c.exit(0);
    };
    return program;
}

namespace {

// AMISTSR's kept bytes, from its own segment (its entry is at 0): two
// headers with their handlers, the signature and the hooks list.
constexpr std::uint16_t multiplex_offset = 0x0010;
// With 18 bytes each, the headers fill 10h to 21h and 30h to 41h, clear of the reset byte at 50h.
// Moving one means keeping these gaps.
constexpr std::uint16_t keyboard_offset = 0x0030;
constexpr std::uint16_t reset_offset = 0x0050;  // a far return
constexpr std::uint16_t number_offset = 0x0052;
constexpr std::uint16_t signature_offset = 0x0060;
constexpr std::uint16_t hooks_offset = 0x0090;
constexpr std::uint16_t kept_paragraphs = 0x10 + 0x0A;  // the prefix and A0h bytes
// Maker and product must be exactly eight characters each, as readers split the text by position.
// With its closing zero it takes 42 of the 48 bytes between signature_offset and hooks_offset; a
// longer text would run into the hooks list.
constexpr char signature[] = "TESTMAKRNEIGHBORA neighbour for the tests";

// Works only while CS is the program's own segment, as it is inside its handlers. The pointer is
// read from memory at each call, so when a program hooked earlier removes itself by rewriting this
// header, the next call already follows the new link.
platform::FarPointer header_previous(const Machine& m, std::uint16_t handler) {
    const std::uint32_t at = platform::FarPointer::at(m.cpu.cs, handler).linear() + 2;
    return platform::FarPointer::at(m.memory.read16(at + 2), m.memory.read16(at));
}

// Writes the 18 bytes that has_sharing_header and link_to look for: the jump, the previous handler
// at +2 (offset, then segment) and the signature word at +6.
void lay_header(Machine& m, std::uint16_t segment, std::uint16_t handler,
                platform::FarPointer previous) {
    const std::uint32_t at = platform::FarPointer::at(segment, handler).linear();
    m.memory.write8(at, 0xEB);
    m.memory.write8(at + 1, 0x10);
    m.memory.write16(at + 2, previous.offset);
    m.memory.write16(at + 4, previous.segment);
    m.memory.write16(at + 6, 0x424B);
    m.memory.write8(at + 8, 0);
    m.memory.write8(at + 9, 0xEB);
    // A short jump counts from the byte after it, here handler + 11. For the keyboard header that
    // is 50h - 3Bh = 15h, for the multiplex header 50h - 1Bh = 35h.
    m.memory.write8(at + 10, static_cast<std::uint8_t>(reset_offset - (handler + 11)));
    for (std::uint32_t i = 11; i < 18; ++i) {
        m.memory.write8(at + i, 0);
    }
}

// The linear address of the far pointer that leads to `handler`: the
// vector, or the previous-handler field of a sharing header along the
// chain; 0 where a handler without a header stands between.
std::uint32_t link_to(const Machine& m, std::uint8_t number, platform::FarPointer handler) {
    // A vector takes four bytes, so the search for 16h starts at 58h and for 2Dh at B4h. Neither
    // is 0, which leaves 0 free to mean that no link was found.
    std::uint32_t slot = 4u * number;
    // The bound ends the search when headers lead round in a circle; a handler more than 32 links
    // down counts as not found.
    for (int depth = 0; depth < 32; ++depth) {
        const platform::FarPointer at =
            platform::FarPointer::at(m.memory.read16(slot + 2), m.memory.read16(slot));
        if (at == handler) {
            return slot;
        }
        const std::uint32_t header = at.linear();
        if (!has_sharing_header(m, header)) {
            return 0;
        }
        // The previous-handler field has the layout of a vector, offset before segment, so the
        // next turn reads it the same way and the caller can write either kind of slot alike.
        slot = header + 2;
    }
    return 0;
}

// Changes nothing for the caller; it gives the program a second interrupt to list and to unhook.
platform::HookExit neighbour_keyboard(platform::Registers&) {
    return platform::pass_on_to(header_previous(*Machine::active(), keyboard_offset));
}

platform::HookExit neighbour_multiplex(platform::Registers& caller) {
    Machine& m = *Machine::active();
    const std::uint16_t own = m.cpu.cs;
    const std::uint32_t base = platform::FarPointer::at(own, 0).linear();
    // A call for another number goes down the chain with the caller's registers untouched, so
    // several programs can share 2Dh.
    if (caller.ah() != m.memory.read8(base + number_offset)) {
        return platform::pass_on_to(header_previous(m, multiplex_offset));
    }
    switch (caller.al()) {
        case 0x00:
            caller.set_al(0xFF);
            caller.cx = 0x0100;
            caller.dx = own;
            caller.di = signature_offset;
            break;
        case 0x04:
            caller.set_al(0x04);
            caller.dx = own;
            caller.bx = hooks_offset;
            break;
        case 0x02: {
            // Each of its vectors is put back, or, where a program hooked
            // the interrupt since, the header that names this handler as its
            // previous one gets this handler's previous instead. Nothing
            // changes unless every link is found.
            const std::uint8_t numbers[2] = {keyboard_interrupt, multiplex_interrupt};
            const std::uint16_t handlers[2] = {keyboard_offset, multiplex_offset};
            std::uint32_t slots[2] = {};
            for (int i = 0; i < 2; ++i) {
                slots[i] = link_to(m, numbers[i], platform::FarPointer::at(own, handlers[i]));
            }
            if (slots[0] == 0 || slots[1] == 0) {
                caller.set_al(0x01);
                break;
            }
            for (int i = 0; i < 2; ++i) {
                // The header is read here, while the block still belongs to the program; freeing
                // comes after both links lead past it, so no interrupt is sent into released
                // memory.
                const platform::FarPointer previous = header_previous(m, handlers[i]);
                m.memory.write16(slots[i], previous.offset);
                m.memory.write16(slots[i] + 2, previous.segment);
            }
            platform::Registers r;
            r.ax = 0x4900;
            // DOS function 49h takes the segment of the block, which starts at the prefix, 10h
            // paragraphs below the program's own segment.
            r.es = static_cast<std::uint16_t>(own - 0x10);
            m.call_interrupt(0x21, r);
            caller.set_al(0xFF);
            break;
        }
        default:
            // Zero means not implemented. Function 05h ends here too, so AMIS prints "no hot keys
            // listed" for this program.
            caller.set_al(0x00);
            break;
    }
    return platform::return_to_caller();
}

}  // namespace

ProgramDefinition make_amis_neighbour_program(Machine& machine) {
    ProgramDefinition program;
    program.name = "AMISTSR";
    program.minimum_bytes = ProgramContext::memory_bytes;
    // These offsets must agree with the headers, the vectors set below and the hooks list; all
    // four use the same constants.
    program.hooks = {{multiplex_offset, &neighbour_multiplex},
                     {keyboard_offset, &neighbour_keyboard}};
    program.entry = [&machine] {
        ProgramContext c(machine);
        unsigned number = 0;
        for (; number < 0x100; ++number) {
            // Only the answer 0 marks a number as free; any other value leaves it to its owner.
            // The search has to come before the hooking, or this program could answer it itself.
            if (multiplex(c, static_cast<std::uint8_t>(number), 0x00).al() == 0x00) {
                break;
            }
        }
        if (number == 0x100) {
            c.print("AMISTSR: no multiplex number is free.\r\n");
            c.exit(1);
        }
        const std::uint16_t own = c.own_segment();
        const std::uint32_t base = platform::FarPointer::at(own, 0).linear();
        machine.memory.write8(base + reset_offset, 0xCB);
        machine.memory.write8(base + number_offset, static_cast<std::uint8_t>(number));
        // sizeof counts the closing zero, which ends the description for far_text.
        for (std::uint32_t i = 0; i < sizeof signature; ++i) {
            machine.memory.write8(base + signature_offset + i,
                                  static_cast<std::uint8_t>(signature[i]));
        }
        machine.memory.write8(base + hooks_offset, keyboard_interrupt);
        machine.memory.write16(base + hooks_offset + 1, keyboard_offset);
        machine.memory.write8(base + hooks_offset + 3, multiplex_interrupt);
        machine.memory.write16(base + hooks_offset + 4, multiplex_offset);
        // The current vectors are saved in the headers before DOS replaces them below; the other
        // way round, each handler would name itself as its previous one and pass calls on in a
        // circle.
        lay_header(machine, own, keyboard_offset, machine.vector(keyboard_interrupt));
        lay_header(machine, own, multiplex_offset, machine.vector(multiplex_interrupt));
        platform::Registers r;
        // DOS function 25h takes the interrupt in AL and the handler in DS:DX. DS stays set for
        // the second call, which changes just AX and DX.
        r.ax = 0x2500 | keyboard_interrupt;
        r.ds = own;
        r.dx = keyboard_offset;
        c.dos(r);
        r.ax = 0x2500 | multiplex_interrupt;
        r.dx = multiplex_offset;
        c.dos(r);
        c.print("AMISTSR takes number " + hex2(static_cast<std::uint8_t>(number)) +
                "h of interrupt 2Dh, hooks INT 16h and stays resident.\r\n");
        // DOS function 31h ends the program with exit code 0 and keeps DX paragraphs counted from
        // the prefix: 1Ah, or 416 bytes, which covers everything up to offset 9Fh of the own
        // segment.
        r.ax = 0x3100;
        r.dx = kept_paragraphs;
        c.dos(r);
    };
    return program;
}

}  // namespace pc
