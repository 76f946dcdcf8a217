/*
 * Answers extended memory requests of DOS programs from host memory. A program asks the multiplex
 * interrupt for the driver's entry, then far calls it with a function number in AH; results and
 * error codes go back in the machine's registers. The block table, keyed by handle, is the shared
 * state: free space is worked out from it on each call, and each block's contents live in its own
 * byte vector. Installing comes before any call, since it registers both routines and takes over
 * the interrupt vector.
 */
#include "pc/dos/xms_driver.h"

#include <algorithm>

#include "platform/xms.h"

namespace pc {

namespace {

constexpr std::uint16_t xms_version = 0x0300;
constexpr std::uint16_t driver_revision = 0x0100;
constexpr std::uint32_t bytes_per_kib = 1024;

}  // namespace

XmsDriver::XmsDriver(Machine& machine, std::uint16_t extended_kib)
    : machine_(machine), total_kib_(extended_kib) {
    install();
}

void XmsDriver::install() {
    // The old vector has to be read before ours replaces it, because multiplex() passes on every
    // call it does not answer. Were our own hook already in the vector here, those calls would
    // jump back to it without end.
    previous_multiplex_ = machine_.vector(platform::multiplex_interrupt);
    const platform::FarPointer hook = platform::FarPointer::at(segment, multiplex_offset);
    machine_.register_routine(
        hook, [this] { multiplex(); }, "XMS driver multiplex (2Fh)");
    machine_.register_routine(
        entry(), [this] { dispatch(); }, "XMS driver entry");
    machine_.set_vector(platform::multiplex_interrupt, hook);
}

void XmsDriver::restart() {
    // Every handle a program still holds becomes invalid, locked or not.
    blocks_.clear();
    install();
}

void XmsDriver::multiplex() {
    platform::Registers& c = machine_.cpu;
    switch (c.ax) {
        case 0x4300:  // installation check
            c.set_al(platform::xms_installed);
            break;
        case 0x4310:  // the driver's entry
            c.es = segment;
            c.bx = entry_offset;
            break;
        default:
            // The interrupt frame is still on the stack, so the earlier handler does the return;
            // returning here as well would unwind it twice.
            machine_.jump(previous_multiplex_);
            return;
    }
    machine_.return_from_interrupt();
}

void XmsDriver::dispatch() {
    platform::Registers& c = machine_.cpu;
    switch (c.ah()) {
        case 0x00:  // version: no high memory area
            c.ax = xms_version;
            c.bx = driver_revision;
            c.dx = 0;
            break;
        case 0x08:  // free extended memory
            // AX is the largest single gap and DX the sum of them all, so a request for DX KiB can
            // fail when memory is fragmented.
            c.ax = largest_free_kib();
            c.dx = free_kib();
            c.set_bl(c.ax == 0 ? xms_error::all_memory_allocated : 0);
            break;
        case 0x09:  // allocate DX KiB
            allocate(c.dx);
            break;
        case 0x0A:  // free a block
            free_block(c.dx);
            break;
        case 0x0B:  // move, as DS:SI describes it
            move(platform::FarPointer::at(c.ds, c.si));
            break;
        case 0x0C:  // lock a block: its address
            lock(c.dx);
            break;
        case 0x0D:  // unlock a block
            unlock(c.dx);
            break;
        default:
            machine_.log("XMS function " + hex2(c.ah()) + "h: not implemented");
            fail(xms_error::not_implemented);
            break;
    }
    // Programs reach the entry by a far call, not an interrupt, so no flags are popped here.
    machine_.return_far();
}

void XmsDriver::succeed() {
    machine_.cpu.ax = 1;
}

void XmsDriver::fail(std::uint8_t error) {
    machine_.cpu.ax = 0;
    machine_.cpu.set_bl(error);
}

std::uint16_t XmsDriver::free_kib() const {
    std::uint32_t used = 0;
    for (const auto& [handle, block] : blocks_) {
        used += static_cast<std::uint32_t>(block.bytes.size() / bytes_per_kib);
    }
    return static_cast<std::uint16_t>(total_kib_ - used);
}

// The gaps between the blocks, in the order of their places, each as its
// start and size in KiB.
std::vector<std::pair<std::uint32_t, std::uint32_t>> XmsDriver::gaps() const {
    // Handles are reused in any order, so the blocks are sorted by start before the gaps are
    // measured. With 1024 KiB in total and blocks of 100 at 0 and 50 at 300, the gaps are (0, 0),
    // (100, 200) and (350, 674).
    std::map<std::uint16_t, std::uint32_t> placed;
    for (const auto& [handle, block] : blocks_) {
        placed[block.start_kib] = static_cast<std::uint32_t>(block.bytes.size() / bytes_per_kib);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
    std::uint32_t at = 0;
    for (const auto& [start, kib] : placed) {
        found.emplace_back(at, start - at);
        at = start + kib;
    }
    found.emplace_back(at, total_kib_ - at);
    return found;
}

std::uint16_t XmsDriver::largest_free_kib() const {
    std::uint32_t largest = 0;
    for (const auto& [start, kib] : gaps()) {
        largest = std::max(largest, kib);
    }
    return static_cast<std::uint16_t>(largest);
}

// First fit: the lowest gap that is large enough. Blocks are never moved to join gaps.
std::optional<std::uint16_t> XmsDriver::place_for(std::uint16_t kib) const {
    for (const auto& [start, size] : gaps()) {
        if (size >= kib) {
            return static_cast<std::uint16_t>(start);
        }
    }
    return std::nullopt;
}

void XmsDriver::allocate(std::uint16_t kib) {
    if (blocks_.size() >= max_handles) {
        fail(xms_error::all_handles_used);
        return;
    }
    const std::optional<std::uint16_t> start = place_for(kib);
    if (!start) {
        fail(xms_error::all_memory_allocated);
        return;
    }
    // Handles start at 1 because move() takes handle 0 as real-mode memory. The lowest unused
    // number is taken, so a freed handle comes back soon.
    std::uint16_t handle = 1;
    while (blocks_.count(handle) != 0) {
        ++handle;
    }
    blocks_[handle] = Block{*start, std::vector<std::uint8_t>(kib * bytes_per_kib, 0), 0};
    succeed();
    machine_.cpu.dx = handle;
}

// On an unknown handle the error is already in the registers, so callers just return on null.
XmsDriver::Block* XmsDriver::block_or_fail(std::uint16_t handle) {
    const auto it = blocks_.find(handle);
    if (it == blocks_.end()) {
        fail(xms_error::invalid_handle);
        return nullptr;
    }
    return &it->second;
}

void XmsDriver::free_block(std::uint16_t handle) {
    const Block* block = block_or_fail(handle);
    if (block == nullptr) {
        return;
    }
    // A locked block stays, since its address has been handed out; each lock needs its own unlock
    // first.
    if (block->locks != 0) {
        fail(xms_error::block_locked);
        return;
    }
    blocks_.erase(handle);
    succeed();
}

void XmsDriver::lock(std::uint16_t handle) {
    Block* block = block_or_fail(handle);
    if (block == nullptr) {
        return;
    }
    ++block->locks;
    const std::uint32_t address = extended_base + block->start_kib * bytes_per_kib;
    succeed();
    // The linear address goes out as DX:BX, high word first. A block at 64 KiB lies 10000h above
    // the base, which adds 1 to DX.
    machine_.cpu.dx = static_cast<std::uint16_t>(address >> 16);
    machine_.cpu.bx = static_cast<std::uint16_t>(address);
}

void XmsDriver::unlock(std::uint16_t handle) {
    Block* block = block_or_fail(handle);
    if (block == nullptr) {
        return;
    }
    if (block->locks == 0) {
        fail(xms_error::block_not_locked);
        return;
    }
    --block->locks;
    succeed();
}

void XmsDriver::move(platform::FarPointer description) {
    Memory& m = machine_.memory;
    platform::XmsMove d{};
    m.copy_out(description.linear(), &d, sizeof d);
    if (d.length % 2 != 0) {
        fail(xms_error::invalid_length);
        return;
    }
    // An end is a block and an offset within it, or a real-mode address of
    // the first MiB; either must hold the whole length.
    const auto end_of = [&](std::uint16_t handle, std::uint32_t offset, std::uint8_t bad_handle,
                            std::uint8_t bad_offset, MoveEnd& end) -> bool {
        if (handle == 0) {
            // The offset field holds segment:offset here, segment in the high word: B8000010h
            // gives B8000h + 10h = B8010h.
            const std::uint32_t linear = (offset >> 16) * 16u + static_cast<std::uint16_t>(offset);
            if (linear + d.length > Memory::size) {
                fail(bad_offset);
                return false;
            }
            end = MoveEnd{nullptr, linear};
            return true;
        }
        const auto it = blocks_.find(handle);
        if (it == blocks_.end()) {
            fail(bad_handle);
            return false;
        }
        // Comparing with what is left after the offset avoids a sum that could wrap. In a
        // 1024-byte block, offset 1000 allows a length of 24 but not 26.
        if (offset > it->second.bytes.size() || d.length > it->second.bytes.size() - offset) {
            fail(bad_offset);
            return false;
        }
        end = MoveEnd{&it->second, offset};
        return true;
    };
    MoveEnd from{};
    MoveEnd to{};
    // Both ends are checked before a byte is copied, so a refused move changes no memory. The
    // source is checked first and its error wins.
    if (!end_of(d.source_handle, d.source_offset, xms_error::invalid_source_handle,
                xms_error::invalid_source_offset, from) ||
        !end_of(d.target_handle, d.target_offset, xms_error::invalid_target_handle,
                xms_error::invalid_target_offset, to)) {
        return;
    }
    // Going through a buffer keeps the data right when source and target overlap.
    std::vector<std::uint8_t> bytes(d.length);
    if (from.block == nullptr) {
        m.copy_out(from.offset, bytes.data(), d.length);
    } else {
        std::copy_n(from.block->bytes.begin() + from.offset, d.length, bytes.begin());
    }
    if (to.block == nullptr) {
        m.copy_in(to.offset, bytes.data(), d.length);
        machine_.note_write(to.offset);
    } else {
        std::copy(bytes.begin(), bytes.end(), to.block->bytes.begin() + to.offset);
    }
    // A move costs what the string moves of a driver would: a word a step.
    machine_.spend(static_cast<std::uint32_t>(d.length / 2) * cost::memory_word);
    succeed();
}

// Null for an unknown handle, with the registers left alone, unlike block_or_fail(). The pointer
// is good only until the block is freed or the driver restarts.
const std::vector<std::uint8_t>* XmsDriver::block_bytes(std::uint16_t handle) const {
    const auto it = blocks_.find(handle);
    return it == blocks_.end() ? nullptr : &it->second.bytes;
}

}  // namespace pc
