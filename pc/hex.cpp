/*
 * Formats a word through snprintf; a byte drops that text's two leading zeros.
 */
#include "pc/hex.h"

#include <cstdio>

namespace pc {

std::string hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

std::string hex2(std::uint8_t value) {
    return hex4(value).substr(2);
}

}  // namespace pc
