/*
 * Hands out, resizes and frees DOS memory blocks by editing headers that live in machine memory
 * itself. No copy of the chain is kept between calls: the operations walk it afresh with chain()
 * or last_conventional_header(), work on Header copies, and must call write_header() for a change
 * to count. Allocation takes its candidates from free_blocks_by_place(), which applies the
 * strategy and the upper link. Freeing and shrinking poison the memory given up, then merge
 * neighbouring free blocks.
 */
#include "pc/dos/memory_arena.h"

#include <algorithm>

namespace pc {

namespace {
constexpr std::uint8_t kind_middle = 'M';
constexpr std::uint8_t kind_last = 'Z';
constexpr std::uint16_t name_offset = 8;
constexpr std::uint16_t name_length = 8;

std::uint32_t linear(std::uint16_t segment) {
    return static_cast<std::uint32_t>(segment) << 4;
}
}  // namespace

MemoryArena::MemoryArena(Machine& machine, std::uint16_t first_header, std::uint16_t end_segment,
                         std::optional<UpperMemory> upper)
    : machine_(machine), first_header_(first_header), end_segment_(end_segment), upper_(upper) {
    // With upper memory the first block stops below the link header. A first header at 1000h gives
    // 9FFFh - 1000h - 1 = 8FFEh paragraphs, so the next header falls exactly on 9FFFh, where
    // chain() and last_conventional_header() expect it.
    const std::uint16_t conventional_end = upper ? upper_link_header : end_segment;
    const auto paragraphs = static_cast<std::uint16_t>(conventional_end - first_header - 1);
    write_header(Header{first_header, kind_last, 0, paragraphs});
    release_memory(static_cast<std::uint16_t>(first_header + 1), paragraphs);
    if (upper) {
        // The adapters' memory between the two belongs to DOS; the upper
        // block is free and starts unlinked.
        write_header(Header{upper_link_header, kind_middle, owner_dos,
                            static_cast<std::uint16_t>(upper->header - upper_link_header - 1)});
        set_name(static_cast<std::uint16_t>(upper_link_header + 1), "SC");
        const auto upper_paragraphs = static_cast<std::uint16_t>(upper->end - upper->header - 1);
        write_header(Header{upper->header, kind_last, 0, upper_paragraphs});
        release_memory(static_cast<std::uint16_t>(upper->header + 1), upper_paragraphs);
    }
}

bool MemoryArena::set_allocation_strategy(std::uint16_t value) {
    // The low six bits are the fit and the rest is the place. 82h is last fit, upper first; 03h
    // and C0h are refused, and a refused value leaves the old strategy in force.
    const std::uint16_t fit = value & 0x3F;
    const std::uint16_t place = value & 0xFFC0;
    if (fit > strategy::last_fit ||
        (place != 0 && place != strategy::upper_only && place != strategy::upper_first)) {
        return false;
    }
    strategy_ = value;
    return true;
}

// Finds the header whose block reaches the upper link header. It cannot stop at 'Z' alone, because
// that header is 'M' while upper memory is linked, so it also looks at where the next header would
// lie.
MemoryArena::Header MemoryArena::last_conventional_header() const {
    std::uint32_t at = first_header_;
    for (;;) {
        const Header h = read_header(static_cast<std::uint16_t>(at));
        const std::uint32_t next = at + 1u + h.paragraphs;
        if (next >= upper_link_header || h.kind != kind_middle) {
            return h;
        }
        at = next;
    }
}

bool MemoryArena::upper_memory_linked() const {
    return upper_ && last_conventional_header().kind == kind_middle;
}

void MemoryArena::link_upper_memory(bool linked) {
    if (!upper_) {
        return;
    }
    Header h = last_conventional_header();
    // Only this one kind byte changes; the upper headers stay as they are, so linking and
    // unlinking lose no upper allocation.
    h.kind = linked ? kind_middle : kind_last;
    write_header(h);
}

MemoryArena::Header MemoryArena::read_header(std::uint16_t at) const {
    const std::uint32_t a = linear(at);
    return Header{at, machine_.memory.read8(a), machine_.memory.read16(a + 1),
                  machine_.memory.read16(a + 3)};
}

// Writes only the first five bytes of the paragraph, so the name at offset 8 survives a change of
// owner or size.
void MemoryArena::write_header(const Header& h) {
    const std::uint32_t a = linear(h.at);
    machine_.memory.write8(a, h.kind);
    machine_.memory.write16(a + 1, h.owner);
    machine_.memory.write16(a + 3, h.paragraphs);
}

// Every header in memory, conventional and upper: DOS frees and resizes a
// block wherever it lies, linked or not.
std::vector<MemoryArena::Header> MemoryArena::chain() const {
    std::vector<Header> headers;
    // Held in 32 bits so that a damaged size cannot wrap past FFFFh back into low memory; the
    // check against the end catches it instead.
    std::uint32_t at = first_header_;
    const std::uint32_t end = upper_ ? upper_->end : end_segment_;
    for (;;) {
        if (at >= end) {
            machine_.fault("the memory control block chain runs past the end of memory");
        }
        const Header h = read_header(static_cast<std::uint16_t>(at));
        if (h.kind != kind_middle && h.kind != kind_last) {
            // A real DOS halts here: "Memory allocation error".
            machine_.fault("memory control block destroyed at " + hex4(h.at) + ":0000");
        }
        headers.push_back(h);
        at += 1u + h.paragraphs;
        if (h.kind == kind_last) {
            // After the last conventional block `at` equals the link header, so the walk goes on;
            // after the last upper block it lies beyond, and the walk ends.
            if (!upper_ || at > upper_link_header) {
                return headers;
            }
            // Unlinked: the upper part goes on from its own first header.
            at = upper_link_header;
        }
    }
}

// Takes the first paragraph of the data, not the header, which is left untouched. The count is 32
// bits wide because the size in bytes can exceed 16 bits.
void MemoryArena::release_memory(std::uint16_t segment, std::uint32_t paragraphs) {
    const std::uint32_t begin = linear(segment);
    const std::uint32_t bytes = paragraphs * 16u;
    machine_.memory.fill(begin, bytes, poison);
    machine_.unregister_routines(begin, begin + bytes);
}

void MemoryArena::merge_free_blocks() {
    std::vector<Header> headers = chain();
    // The index stays put after a merge, so a whole run collapses into its first block: sizes 3, 4
    // and 5 become 3 + 1 + 4 = 8, then 8 + 1 + 5 = 14. Each swallowed header adds its own
    // paragraph.
    for (std::size_t i = 0; i + 1 < headers.size();) {
        Header& h = headers[i];
        const Header& next = headers[i + 1];
        if (h.owner == 0 && next.owner == 0) {
            h.paragraphs = static_cast<std::uint16_t>(h.paragraphs + 1 + next.paragraphs);
            // Taking over the kind keeps the chain's end: if the swallowed block was 'Z', the
            // merged one must be.
            h.kind = next.kind;
            // The swallowed header becomes poisoned free memory too.
            machine_.memory.fill(linear(next.at), 16, poison);
            write_header(h);
            headers.erase(headers.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        } else {
            ++i;
        }
    }
}

std::vector<std::vector<MemoryArena::Header>> MemoryArena::free_blocks_by_place() const {
    std::vector<Header> low;
    std::vector<Header> high;
    for (const Header& h : chain()) {
        if (h.owner == 0) {
            (h.at >= upper_link_header ? high : low).push_back(h);
        }
    }
    // Without the upper blocks in the chain, DOS allocates only below them.
    if (!upper_memory_linked()) {
        return {low};
    }
    if ((strategy_ & (strategy::upper_only | strategy::upper_first)) == 0) {
        // One joined list makes the fit compare low and high blocks together. Two lists, as for
        // upper_first, make allocate() try the second only when nothing in the first is large
        // enough.
        low.insert(low.end(), high.begin(), high.end());
        return {low};
    }
    if ((strategy_ & strategy::upper_only) != 0) {
        return {high};
    }
    return {high, low};
}

AllocationResult MemoryArena::allocate(std::uint16_t paragraphs, std::uint16_t owner) {
    std::uint16_t largest = 0;
    const std::uint16_t fit = strategy_ & 0x3F;
    for (const std::vector<Header>& place : free_blocks_by_place()) {
        std::optional<Header> chosen;
        for (const Header& h : place) {
            largest = std::max(largest, h.paragraphs);
            // A request for FFFFh skips every block but has already counted its size, so it fails
            // with the true maximum.
            if (h.paragraphs < paragraphs || paragraphs == 0xFFFF) {
                continue;
            }
            // Last fit lets each later block replace the choice. Best fit replaces it only for a
            // strictly smaller one, so the lowest of equal blocks wins.
            if (!chosen || fit == strategy::last_fit ||
                (fit == strategy::best_fit && h.paragraphs < chosen->paragraphs)) {
                chosen = h;
            }
            if (fit == strategy::first_fit) {
                break;
            }
        }
        if (!chosen) {
            continue;
        }
        Header h = *chosen;
        if (h.paragraphs > paragraphs) {
            // The split costs one paragraph for the second header: 64h free less 1Eh taken leaves
            // 45h. The rest may be 0 paragraphs, a header with nothing behind it.
            const auto rest_paragraphs = static_cast<std::uint16_t>(h.paragraphs - paragraphs - 1);
            if (fit == strategy::last_fit) {
                // The new block takes the top of the free one.
                const Header taken{static_cast<std::uint16_t>(h.at + 1 + rest_paragraphs), h.kind,
                                   owner, paragraphs};
                write_header(taken);
                write_header(Header{h.at, kind_middle, 0, rest_paragraphs});
                return AllocationResult{DosError::none, static_cast<std::uint16_t>(taken.at + 1),
                                        0};
            }
            // Written before h.kind changes, since the rest must inherit the original kind,
            // perhaps 'Z'.
            write_header(Header{static_cast<std::uint16_t>(h.at + 1 + paragraphs), h.kind, 0,
                                rest_paragraphs});
            h.kind = kind_middle;
            h.paragraphs = paragraphs;
        }
        h.owner = owner;
        write_header(h);
        return AllocationResult{DosError::none, static_cast<std::uint16_t>(h.at + 1), 0};
    }
    return AllocationResult{DosError::not_enough_memory, 0, largest};
}

// Uses only the strategy's places, not its fit. Nothing is split, so kind and size stay; the
// result does not carry the size, which block_at() can tell.
AllocationResult MemoryArena::allocate_whole_block(std::uint16_t minimum, std::uint16_t owner) {
    std::uint16_t largest = 0;
    for (const std::vector<Header>& place : free_blocks_by_place()) {
        for (Header h : place) {
            largest = std::max(largest, h.paragraphs);
            if (h.paragraphs >= minimum) {
                h.owner = owner;
                write_header(h);
                return AllocationResult{DosError::none, static_cast<std::uint16_t>(h.at + 1), 0};
            }
        }
    }
    return AllocationResult{DosError::not_enough_memory, 0, largest};
}

DosError MemoryArena::free(std::uint16_t segment) {
    for (Header h : chain()) {
        // Only the exact first paragraph of a block matches; a segment inside one is invalid, as
        // is a block already free.
        if (h.at + 1u == segment) {
            if (h.owner == 0) {
                return DosError::invalid_block;
            }
            h.owner = 0;
            // The freed owner must reach memory before merge_free_blocks(), which reads the chain
            // again.
            write_header(h);
            release_memory(segment, h.paragraphs);
            merge_free_blocks();
            return DosError::none;
        }
    }
    return DosError::invalid_block;
}

AllocationResult MemoryArena::resize(std::uint16_t segment, std::uint16_t paragraphs) {
    std::vector<Header> headers = chain();
    for (std::size_t i = 0; i < headers.size(); ++i) {
        Header h = headers[i];
        if (h.at + 1u != segment) {
            continue;
        }
        if (h.owner == 0) {
            return AllocationResult{DosError::invalid_block, 0, 0};
        }
        std::uint32_t available = h.paragraphs;
        const bool next_free = i + 1 < headers.size() && headers[i + 1].owner == 0;
        if (next_free) {
            // The free neighbour's header counts too: 10 paragraphs next to 5 free ones can grow
            // to 16. This is also the figure reported on failure.
            available += 1u + headers[i + 1].paragraphs;
        }
        if (paragraphs > available) {
            return AllocationResult{DosError::not_enough_memory, 0,
                                    static_cast<std::uint16_t>(available)};
        }
        // Whatever ends up on top of this space must carry the kind of its former top header.
        const std::uint8_t last_kind = next_free ? headers[i + 1].kind : h.kind;
        const std::uint32_t old_end = h.at + 1u + h.paragraphs;
        // An exact fit leaves no paragraph for another header, so the block takes all the space
        // and its kind.
        if (paragraphs == available) {
            h.kind = last_kind;
            h.paragraphs = paragraphs;
            write_header(h);
            return AllocationResult{DosError::none, segment, 0};
        }
        h.kind = kind_middle;
        h.paragraphs = paragraphs;
        write_header(h);
        const auto rest_at = static_cast<std::uint16_t>(h.at + 1 + paragraphs);
        const Header rest{rest_at, last_kind, 0,
                          static_cast<std::uint16_t>(available - paragraphs - 1)};
        // True only when shrinking by at least two paragraphs. From 10 to 4, the new header takes
        // one and the 5 after it are released; when growing, the rest was free already.
        if (rest_at + 1u < old_end) {
            // The block shrank: what it gave up is freed memory now.
            release_memory(static_cast<std::uint16_t>(rest_at + 1), old_end - rest_at - 1u);
        }
        write_header(rest);
        merge_free_blocks();
        return AllocationResult{DosError::none, segment, 0};
    }
    return AllocationResult{DosError::invalid_block, 0, 0};
}

// Does not look for the block in the chain: `segment` must be a block's first paragraph, or the
// write lands in other memory.
void MemoryArena::set_owner(std::uint16_t segment, std::uint16_t owner) {
    Header h = read_header(static_cast<std::uint16_t>(segment - 1));
    h.owner = owner;
    write_header(h);
}

void MemoryArena::set_name(std::uint16_t segment, const std::string& name) {
    const std::uint32_t a = linear(static_cast<std::uint16_t>(segment - 1)) + name_offset;
    for (std::uint16_t i = 0; i < name_length; ++i) {
        // Short names are padded with zeros, and longer ones are cut at 8 bytes with no
        // terminator.
        machine_.memory.write8(a + i, i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    }
}

void MemoryArena::free_all_owned_by(std::uint16_t owner) {
    // The loop runs over a snapshot while free() merges blocks. That works because merging
    // swallows only free headers, so a block still owned keeps its place until its turn.
    for (const Header& h : chain()) {
        if (h.owner == owner) {
            free(static_cast<std::uint16_t>(h.at + 1));
        }
    }
}

// Finds free blocks too, with owner 0; nullopt means that no block starts at this segment.
std::optional<MemoryBlock> MemoryArena::block_at(std::uint16_t segment) const {
    for (const Header& h : chain()) {
        if (h.at + 1u == segment) {
            return MemoryBlock{segment, h.owner, h.paragraphs};
        }
    }
    return std::nullopt;
}

std::vector<MemoryBlock> MemoryArena::blocks() const {
    std::vector<MemoryBlock> result;
    for (const Header& h : chain()) {
        result.push_back(MemoryBlock{static_cast<std::uint16_t>(h.at + 1), h.owner, h.paragraphs});
    }
    return result;
}

// Goes by chain order and ignores size, strategy and link, so an upper block is returned only when
// no conventional one is free. 0 means none.
std::uint16_t MemoryArena::first_free_segment() const {
    for (const Header& h : chain()) {
        if (h.owner == 0) {
            return static_cast<std::uint16_t>(h.at + 1);
        }
    }
    return 0;
}

}  // namespace pc
