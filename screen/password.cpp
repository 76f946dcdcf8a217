#include "screen/password.h"

namespace quorvel {

void store_password(std::uint8_t* password_field, const std::uint8_t* text, std::uint8_t length,
                    std::uint32_t salt) {
    (void)text;
    (void)length;
    (void)salt;
    for (int i = 0; i < 20; ++i) {
        password_field[i] = 0;
    }
}

bool password_matches(const std::uint8_t* password_field, const std::uint8_t* text,
                      std::uint8_t length) {
    (void)text;
    (void)length;
    return password_field[0] == 0;
}

}  // namespace quorvel
