// MEM: the conventional memory the BIOS reports, the largest block a program
// can be loaded into, and the free upper memory; MEM /C also lists the memory
// blocks by their owner's name. It walks the chain of memory control blocks
// in memory, from the first one that the list of lists names, with the upper
// blocks linked for the walk and the link put back afterwards.

#include <algorithm>
#include <string>
#include <vector>

#include "pc/hex.h"
#include "pc/programs/command_shell.h"
#include "pc/programs/text.h"

namespace pc {

namespace {

constexpr std::uint16_t owner_free = 0x0000;
constexpr std::uint16_t owner_dos = 0x0008;
constexpr std::uint16_t upper_memory_start = 0xA000;

// One control block as copied out during the walk. The header is a segment, and bytes counts the
// memory behind the header without the header's own 16.
struct ChainBlock {
    std::uint16_t header;
    std::uint16_t owner;
    std::uint32_t bytes;
    std::string name;  // the owner's name, from the owner's own header
};

struct MemoryUse {
    std::string name;
    std::uint32_t conventional = 0;
    std::uint32_t upper = 0;
};

// The name stands at offset 8 of a control block, ended by a zero byte when it is shorter than
// eight characters. A full name has no terminator, so the loop's limit ends it.
std::string header_name(const Memory& memory, std::uint16_t header) {
    std::string name;
    for (std::uint16_t i = 0; i < 8; ++i) {
        const std::uint8_t c = memory.read8(platform::FarPointer::at(header, 8 + i));
        if (c == 0) {
            break;
        }
        name += static_cast<char>(c);
    }
    return name;
}

// A program's owner value is the segment of its PSP, whose own control block lies one paragraph
// lower: owner 1234h has its name in the header at 1233h. A program's environment is therefore
// listed under the program's name too. Without a name, the owner's number in brackets stands in.
std::string owner_name(const Memory& memory, std::uint16_t owner) {
    if (owner == owner_free) {
        return "FREE";
    }
    if (owner == owner_dos) {
        return "DOS";
    }
    const std::string name = header_name(memory, static_cast<std::uint16_t>(owner - 1));
    return name.empty() ? "(" + hex4(owner) + ")" : name;
}

}  // namespace

void CommandShell::mem(const std::string& arguments) {
    const std::string option = upper(arguments);
    if (!option.empty() && option != "/C") {
        context_.print("Invalid switch - " + arguments + "\r\n");
        return;
    }
    platform::Registers size;
    // INT 12h answers in kilobytes: 640 becomes 655360 bytes.
    const std::uint32_t total = static_cast<std::uint32_t>(context_.call(0x12, size).ax) * 1024;
    platform::Registers largest;
    // Asking function 48h for FFFFh paragraphs is meant to fail, because DOS then leaves the size
    // of the largest free block in BX, in paragraphs of 16 bytes. It is asked before the upper
    // blocks are linked, so the link can't affect the answer.
    largest.ax = 0x4800;
    largest.bx = 0xFFFF;
    const std::uint32_t free = static_cast<std::uint32_t>(context_.dos(largest).bx) * 16;

    const DosResult<std::uint16_t> link = dos_.memory_setting(0x02);
    // From here on this flag hides the function upper(), which is why the option was capitalised
    // earlier. The walk below leaves its loop by break and not by return, so that the link is put
    // back on each way out.
    const bool upper = link.ok() && dos_.memory_setting(0x03, 1).ok();
    platform::Registers lists;
    lists.ax = 0x5200;
    lists = context_.dos(lists);
    const Memory& memory = context_.machine().memory;
    std::vector<ChainBlock> chain;
    // The word just below the list of lists is the first block's segment. The position is wider
    // than a segment, so a step past FFFFh ends the loop instead of wrapping to low memory.
    std::uint32_t at = memory.read16(platform::FarPointer::at(lists.es, lists.bx - 2));
    while (at < 0x10000) {
        const auto header = static_cast<std::uint16_t>(at);
        const std::uint8_t kind = memory.read8(platform::FarPointer::at(header, 0));
        if (kind != 'M' && kind != 'Z') {
            break;
        }
        const std::uint16_t owner = memory.read16(platform::FarPointer::at(header, 1));
        const std::uint16_t paragraphs = memory.read16(platform::FarPointer::at(header, 3));
        chain.push_back({header, owner, paragraphs * 16u, owner_name(memory, owner)});
        if (kind == 'Z') {
            break;
        }
        // The next header follows this block's memory: 0800h with 0100h paragraphs leads to 0901h.
        // The extra 1 also carries the walk past a block of no paragraphs.
        at += 1u + paragraphs;
    }
    if (upper) {
        (void)dos_.memory_setting(0x03, static_cast<std::uint16_t>(link.value() & 0xFFu));
    }

    std::vector<MemoryUse> uses;
    std::uint32_t upper_free = 0;
    std::uint32_t upper_largest = 0;
    for (const ChainBlock& block : chain) {
        // A block counts by where its header lies. Just one header, 9FFFh, is below the limit
        // while its memory starts at A000h, and that is the case skipped next when DOS owns it.
        const bool in_upper = block.header >= upper_memory_start;
        // The adapters' memory between the two kinds belongs to no one's use.
        if (block.owner == owner_dos && !in_upper && block.header + 1u >= upper_memory_start) {
            continue;
        }
        if (in_upper && block.owner == owner_free) {
            upper_free += block.bytes;
            upper_largest = std::max(upper_largest, block.bytes);
        }
        // Blocks are summed by name, in the order the names first appear, so two programs of the
        // same name share one line.
        auto use = std::find_if(uses.begin(), uses.end(),
                                [&](const MemoryUse& u) { return u.name == block.name; });
        if (use == uses.end()) {
            use = uses.insert(uses.end(), MemoryUse{block.name});
        }
        (in_upper ? use->upper : use->conventional) += block.bytes;
    }

    std::string report = "\r\n";
    if (option == "/C") {
        report +=
            "Name         Conventional       Upper\r\n"
            "--------     ------------   ---------\r\n";
        for (const MemoryUse& use : uses) {
            report += pad_right(use.name, 9) + pad_left(std::to_string(use.conventional), 16) +
                      pad_left(std::to_string(use.upper), 12) + "\r\n";
        }
        report += "\r\n";
    }
    report += pad_left(std::to_string(total), 10) + " bytes total conventional memory\r\n" +
              pad_left(std::to_string(free), 10) + " largest executable program size\r\n";
    if (upper) {
        report += pad_left(std::to_string(upper_free), 10) + " bytes free upper memory\r\n" +
                  pad_left(std::to_string(upper_largest), 10) +
                  " largest free upper memory block\r\n";
    }
    context_.print(report);
}

}  // namespace pc
