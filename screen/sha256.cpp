#include "screen/sha256.h"

namespace quorvel {
namespace {

constexpr std::uint32_t round_constants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::uint32_t initial_state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr std::uint32_t rotate_right(std::uint32_t value, unsigned bits) {
    return (value >> bits) | (value << (32 - bits));
}

// The message schedule is kept as a window of 16 words, each computed as its
// round comes, in the block's own words: the password is checked on the
// resident stack, where even a copy of the window would take a tenth of it.
// The working words a to h are v[0] to v[7]; each round moves them down one
// place, which in 16-bit code is far smaller than eight variables renamed.
void compress(Sha256& c) {
    std::uint32_t* const w = c.block;
    std::uint32_t v[8];
    for (unsigned i = 0; i < 8; ++i) {
        v[i] = c.state[i];
    }
    for (std::uint8_t i = 0; i < 64; ++i) {
        std::uint32_t& word = w[i & 15];
        if (i >= 16) {
            const std::uint32_t w15 = w[(i - 15) & 15];
            const std::uint32_t w2 = w[(i - 2) & 15];
            const std::uint32_t sigma0 = rotate_right(w15, 7) ^ rotate_right(w15, 18) ^ (w15 >> 3);
            const std::uint32_t sigma1 = rotate_right(w2, 17) ^ rotate_right(w2, 19) ^ (w2 >> 10);
            word += sigma0 + w[(i - 7) & 15] + sigma1;
        }
        const std::uint32_t a = v[0], e = v[4];
        const std::uint32_t s1 = rotate_right(e, 6) ^ rotate_right(e, 11) ^ rotate_right(e, 25);
        const std::uint32_t choose = (e & v[5]) ^ (~e & v[6]);
        const std::uint32_t t1 = v[7] + s1 + choose + round_constants[i] + word;
        const std::uint32_t s0 = rotate_right(a, 2) ^ rotate_right(a, 13) ^ rotate_right(a, 22);
        const std::uint32_t majority = (a & v[1]) ^ (a & v[2]) ^ (v[1] & v[2]);
        for (std::uint8_t j = 7; j > 0; --j) {
            v[j] = v[j - 1];
        }
        v[4] += t1;
        v[0] = t1 + s0 + majority;
    }
    for (unsigned i = 0; i < 8; ++i) {
        c.state[i] += v[i];
    }
    for (unsigned i = 0; i < 16; ++i) {
        w[i] = 0;
    }
}

// Adds one byte to the block, in its big-endian place; a full block is
// hashed and starts again empty.
void put_byte(Sha256& c, std::uint8_t byte) {
    const unsigned shift = 24 - 8 * (c.block_used & 3u);
    c.block[c.block_used >> 2] |= static_cast<std::uint32_t>(byte) << shift;
    if (++c.block_used == 64) {
        compress(c);
        c.block_used = 0;
    }
}

}  // namespace

void sha256_begin(Sha256& context) {
    sha256_wipe(context);  // an empty block, nothing hashed yet
    for (unsigned i = 0; i < 8; ++i) {
        context.state[i] = initial_state[i];
    }
}

void sha256_add(Sha256& context, const std::uint8_t* data, std::uint32_t length) {
    for (std::uint32_t i = 0; i < length; ++i) {
        ++context.length;
        put_byte(context, data[i]);
    }
}

void sha256_finish(Sha256& context, std::uint8_t (&digest)[sha256_digest_size]) {
    // The length in bits, taken before the padding is added.
    const std::uint32_t bits_high = context.length >> 29;
    const std::uint32_t bits_low = context.length << 3;

    // 80h, zeros up to the last eight bytes of a block, then the length.
    put_byte(context, 0x80);
    while (context.block_used != 56) {
        put_byte(context, 0);
    }
    context.block[14] = bits_high;
    context.block[15] = bits_low;
    compress(context);
    // Each state word, most significant byte first.
    for (unsigned i = 0; i < sha256_digest_size; ++i) {
        digest[i] = static_cast<std::uint8_t>(context.state[i / 4] >> (24 - 8 * (i % 4)));
    }
}

void sha256_wipe(Sha256& context) {
    volatile std::uint8_t* bytes = reinterpret_cast<volatile std::uint8_t*>(&context);
    for (unsigned i = 0; i < sizeof(Sha256); ++i) {
        bytes[i] = 0;
    }
}

}  // namespace quorvel
