/*
 * Keeps the open files in a fixed row of slots whose position is the index handed out, so an entry
 * stays put while in use and add() fills the lowest empty slot. References decide how long an
 * entry lives: add() starts at one, add_reference() and release() count up and down, and the last
 * release closes the descriptor and empties the slot. The table owns the descriptors it holds and
 * closes those still open in its destructor.
 */
#include "pc/dos/open_file_table.h"

#include <unistd.h>

namespace pc {

OpenFileTable::OpenFileTable() : entries_(capacity) {
    auto device = [](OpenFileKind kind) {
        OpenFile f;
        f.kind = kind;
        f.permanent = true;
        return f;
    };
    entries_[console_index] = device(OpenFileKind::console);
    entries_[aux_index] = device(OpenFileKind::aux);
    entries_[printer_index] = device(OpenFileKind::printer);
}

OpenFileTable::~OpenFileTable() {
    for (auto& e : entries_) {
        if (e && e->descriptor >= 0) {
            ::close(e->descriptor);
        }
    }
}

// When the table is full, the descriptor is not closed and stays with the caller.
std::optional<std::uint8_t> OpenFileTable::add(OpenFile file) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i]) {
            file.references = 1;
            entries_[i] = std::move(file);
            return static_cast<std::uint8_t>(i);
        }
    }
    return std::nullopt;
}

OpenFile* OpenFileTable::at(std::uint8_t index) {
    if (index >= entries_.size() || !entries_[index]) {
        return nullptr;
    }
    return &*entries_[index];
}

void OpenFileTable::add_reference(std::uint8_t index) {
    if (OpenFile* f = at(index)) {
        ++f->references;
    }
}

void OpenFileTable::release(std::uint8_t index) {
    OpenFile* f = at(index);
    if (f == nullptr) {
        return;
    }
    // Devices start with no references, so a release takes one to -1 and then back to 0; the entry
    // itself stays.
    if (--f->references > 0 || f->permanent) {
        if (f->references < 0) {
            f->references = 0;
        }
        return;
    }
    if (f->descriptor >= 0) {
        ::close(f->descriptor);
    }
    entries_[index].reset();
}

void OpenFileTable::close_all() {
    for (auto& e : entries_) {
        if (e && !e->permanent) {
            if (e->descriptor >= 0) {
                ::close(e->descriptor);
            }
            e.reset();
        }
    }
}

bool OpenFileTable::has_room() const {
    for (const auto& e : entries_) {
        if (!e) {
            return true;
        }
    }
    return false;
}

std::size_t OpenFileTable::open_count() const {
    std::size_t n = 0;
    for (const auto& e : entries_) {
        n += e.has_value() ? 1u : 0u;
    }
    return n;
}

}  // namespace pc
