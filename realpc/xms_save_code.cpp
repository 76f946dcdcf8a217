// The extended memory save code laid into the save area, from where the
// link carries it behind the transient part.

#include <cstdint>

#include "platform/cpu.h"
#include "platform/save_area_code.h"

extern "C" {
extern std::uint8_t quorvel_xms_image[];
extern std::uint8_t quorvel_xms_code_start[];
extern std::uint8_t quorvel_xms_code_bytes[];
}

namespace platform {

void lay_out_xms_save_code() {
    const auto near = [](const std::uint8_t* at) {
        return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(at));
    };
    const std::uint16_t segment = code_segment();
    const auto bytes =
        static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(quorvel_xms_code_bytes));
    far_copy16(FarPointer::at(segment, near(quorvel_xms_code_start)),
               FarPointer::at(segment, near(quorvel_xms_image)),
               static_cast<std::uint16_t>((bytes + 1u) / 2u));
}

}  // namespace platform
