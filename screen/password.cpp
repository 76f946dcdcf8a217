/*
 * Checks an entry against the password field by hashing it with the field's own salt and comparing
 * the part of the digest that was kept; the storing side shares the hash and the wipe.
 */
#include "screen/password.h"

#include "screen/password_hash.h"

namespace quorvel {

void wipe_bytes(std::uint8_t* bytes, unsigned count) {
    volatile std::uint8_t* v = bytes;
    for (unsigned i = 0; i < count; ++i) {
        v[i] = 0;
    }
}

void hash_password(const std::uint8_t* salt, const std::uint8_t* text, std::uint8_t length,
                   std::uint8_t (&digest)[sha256_digest_size]) {
    Sha256 context;
    sha256_begin(context);
    sha256_add(context, salt, password_salt_size);
    sha256_add(context, text, length);
    sha256_finish(context, digest);
    // Finishing zeroes only the context's block; the state words, which still equal the digest, go
    // here.
    sha256_wipe(context);
}

bool password_matches(const std::uint8_t* password_field, const std::uint8_t* text,
                      std::uint8_t length) {
    if (password_field[0] != password_set_marker) {
        // With no password set only an empty entry matches, and salt and hash are not read.
        return length == 0;
    }
    std::uint8_t digest[sha256_digest_size];
    hash_password(password_field + password_salt_at, text, length, digest);
    // Every byte is looked at, so the time taken tells nothing of where a
    // wrong entry first differs.
    std::uint8_t difference = 0;
    for (std::uint8_t i = 0; i < password_hash_kept; ++i) {
        difference = static_cast<std::uint8_t>(difference |
                                               (digest[i] ^ password_field[password_hash_at + i]));
    }
    wipe_bytes(digest, sha256_digest_size);
    return difference == 0;
}

}  // namespace quorvel
