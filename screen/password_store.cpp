// Storing the password: the installation's work, so it is not kept resident.
#include "screen/password.h"
#include "screen/password_hash.h"

namespace quorvel {

void store_password(std::uint8_t* password_field, const std::uint8_t* text, std::uint8_t length,
                    std::uint32_t salt) {
    // Wiped first, so an empty text leaves marker 0, no password; the text must therefore lie
    // outside the field.
    wipe_bytes(password_field, password_field_size);
    if (length == 0) {
        return;
    }
    password_field[0] = password_set_marker;
    for (std::uint8_t i = 0; i < password_salt_size; ++i) {
        // Low byte first: salt 11223344h is stored as 44h, 33h, 22h, 11h.
        password_field[password_salt_at + i] = static_cast<std::uint8_t>(salt >> (8 * i));
    }
    std::uint8_t digest[sha256_digest_size];
    // The salt is read back from the field, so it must be stored before this.
    hash_password(password_field + password_salt_at, text, length, digest);
    for (std::uint8_t i = 0; i < password_hash_kept; ++i) {
        password_field[password_hash_at + i] = digest[i];
    }
    wipe_bytes(digest, sha256_digest_size);
}

}  // namespace quorvel
