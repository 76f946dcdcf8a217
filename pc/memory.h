#pragma once
// One MiB of real-mode memory. Addresses wrap at 1 MiB as on an 8086, so no
// segment and offset can reach outside it; 64 KiB of slack behind the end keep
// host views of a segment near the top inside the allocation.

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/far_pointer.h"

namespace pc {

// Display memory that an adapter keeps apart from the machine's bytes and
// maps into A000h to BFFFh as its registers say (the EGA's and VGA's planes).
// Where it maps nothing, the machine's own bytes answer as before.
class VideoWindow {
  public:
    static constexpr std::uint32_t first = 0xA0000;
    static constexpr std::uint32_t bytes = 0x20000;
    virtual ~VideoWindow() = default;
    virtual bool maps(std::uint32_t linear) const = 0;
    virtual std::uint8_t read(std::uint32_t linear) const = 0;
    virtual void write(std::uint32_t linear, std::uint8_t value) = 0;
};

class Memory {
  public:
    static constexpr std::uint32_t size = 0x100000;
    static constexpr std::uint32_t address_mask = size - 1;

    Memory() : bytes_(size + 0x10000, 0) {}

    std::uint8_t read8(std::uint32_t linear) const {
        const std::uint32_t a = linear & address_mask;
        if (in_video_window(a)) {
            return video_->read(a);
        }
        return bytes_[a];
    }
    void write8(std::uint32_t linear, std::uint8_t value) {
        const std::uint32_t a = linear & address_mask;
        if (in_video_window(a)) {
            video_->write(a, value);
            return;
        }
        bytes_[a] = value;
    }

    void attach_video(VideoWindow* video) { video_ = video; }
    std::uint16_t read16(std::uint32_t linear) const {
        return static_cast<std::uint16_t>(read8(linear) | (read8(linear + 1) << 8));
    }
    void write16(std::uint32_t linear, std::uint16_t value) {
        write8(linear, static_cast<std::uint8_t>(value));
        write8(linear + 1, static_cast<std::uint8_t>(value >> 8));
    }

    std::uint8_t read8(platform::FarPointer a) const { return read8(a.linear()); }
    std::uint16_t read16(platform::FarPointer a) const {
        // Within a segment the offset wraps at 64 KiB.
        return static_cast<std::uint16_t>(read8(a) | (read8(a.plus(1)) << 8));
    }
    void write8(platform::FarPointer a, std::uint8_t value) { write8(a.linear(), value); }
    void write16(platform::FarPointer a, std::uint16_t value) {
        write8(a, static_cast<std::uint8_t>(value));
        write8(a.plus(1), static_cast<std::uint8_t>(value >> 8));
    }

    void fill(std::uint32_t linear, std::uint32_t count, std::uint8_t value) {
        for (std::uint32_t i = 0; i < count; ++i) {
            write8(linear + i, value);
        }
    }
    void copy_in(std::uint32_t linear, const void* source, std::uint32_t count) {
        const auto* s = static_cast<const std::uint8_t*>(source);
        for (std::uint32_t i = 0; i < count; ++i) {
            write8(linear + i, s[i]);
        }
    }
    void copy_out(std::uint32_t linear, void* destination, std::uint32_t count) const {
        auto* d = static_cast<std::uint8_t*>(destination);
        for (std::uint32_t i = 0; i < count; ++i) {
            d[i] = read8(linear + i);
        }
    }

    // A host view of the bytes from `linear` on; valid for 64 KiB. It shows
    // the machine's own bytes, never an adapter's planes.
    std::uint8_t* host(std::uint32_t linear) { return bytes_.data() + (linear & address_mask); }
    const std::uint8_t* host(std::uint32_t linear) const {
        return bytes_.data() + (linear & address_mask);
    }

  private:
    bool in_video_window(std::uint32_t a) const {
        return video_ != nullptr && a - VideoWindow::first < VideoWindow::bytes && video_->maps(a);
    }

    std::vector<std::uint8_t> bytes_;
    VideoWindow* video_ = nullptr;
};

}  // namespace pc
