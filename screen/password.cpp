/*
 * Fills and checks the 20-byte password field. Storing writes the marker and salt before hashing,
 * because the hash reads the salt from the field itself; checking hashes the entry with that same
 * stored salt and compares the 15 bytes kept.
 */
#include "screen/password.h"

#include "screen/sha256.h"

namespace quorvel {
namespace {

constexpr std::uint8_t field_size = 20;
constexpr std::uint8_t salt_at = 1;
constexpr std::uint8_t salt_size = 4;
constexpr std::uint8_t hash_at = salt_at + salt_size;
constexpr std::uint8_t hash_kept = field_size - hash_at;  // 15 bytes

void wipe(std::uint8_t* bytes, unsigned count) {
    // Volatile keeps the compiler from dropping writes to a buffer that is not read again.
    volatile std::uint8_t* v = bytes;
    for (unsigned i = 0; i < count; ++i) {
        v[i] = 0;
    }
}

// SHA-256 of the salt, as it lies in the field, followed by the text.
void hash_text(const std::uint8_t* salt, const std::uint8_t* text, std::uint8_t length,
               std::uint8_t (&digest)[sha256_digest_size]) {
    Sha256 context;
    sha256_begin(context);
    sha256_add(context, salt, salt_size);
    sha256_add(context, text, length);
    sha256_finish(context, digest);
    sha256_wipe(context);
}

}  // namespace

void store_password(std::uint8_t* password_field, const std::uint8_t* text, std::uint8_t length,
                    std::uint32_t salt) {
    // The field is cleared before the text is hashed, so the text must not lie inside it. An empty
    // text stops here, leaving a zero marker, which only an empty entry matches.
    wipe(password_field, field_size);
    if (length == 0) {
        return;
    }
    password_field[0] = password_set_marker;
    for (std::uint8_t i = 0; i < salt_size; ++i) {
        // Lowest byte first: a salt of 11223344h is stored as 44h, 33h, 22h, 11h.
        password_field[salt_at + i] = static_cast<std::uint8_t>(salt >> (8 * i));
    }
    std::uint8_t digest[sha256_digest_size];
    hash_text(password_field + salt_at, text, length, digest);
    for (std::uint8_t i = 0; i < hash_kept; ++i) {
        password_field[hash_at + i] = digest[i];
    }
    wipe(digest, sha256_digest_size);
}

bool password_matches(const std::uint8_t* password_field, const std::uint8_t* text,
                      std::uint8_t length) {
    if (password_field[0] != password_set_marker) {
        return length == 0;
    }
    std::uint8_t digest[sha256_digest_size];
    hash_text(password_field + salt_at, text, length, digest);
    // Every byte is looked at, so the time taken tells nothing of where a
    // wrong entry first differs.
    std::uint8_t difference = 0;
    for (std::uint8_t i = 0; i < hash_kept; ++i) {
        // A bit once set stays set: 41h against 40h leaves 01h, whatever the later bytes give.
        difference =
            static_cast<std::uint8_t>(difference | (digest[i] ^ password_field[hash_at + i]));
    }
    wipe(digest, sha256_digest_size);
    return difference == 0;
}

}  // namespace quorvel
