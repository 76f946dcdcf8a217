// SHA-256 against the published test vectors, and the password field built on it.
#include "screen/sha256.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "screen/password.h"
#include "tests/support/case_name.h"

namespace {

using quorvel::sha256_digest_size;

// Feeds the message to one context repeat times and writes the digest in lower-case hex, high half
// of each byte first. Repeating goes through sha256_add again, so it also tests that a partly
// filled block carries over between calls.
std::string hex_digest(const std::string& message, std::size_t repeat = 1) {
    quorvel::Sha256 context;
    quorvel::sha256_begin(context);
    for (std::size_t i = 0; i < repeat; ++i) {
        quorvel::sha256_add(context, reinterpret_cast<const std::uint8_t*>(message.data()),
                            static_cast<std::uint32_t>(message.size()));
    }
    std::uint8_t digest[sha256_digest_size];
    quorvel::sha256_finish(context, digest);
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

struct Vector {
    const char* name;
    std::string message;
    std::size_t repeat;
    const char* digest;
};

class Sha256Vectors : public ::testing::TestWithParam<Vector> {};

TEST_P(Sha256Vectors, MatchesThePublishedDigest) {
    EXPECT_EQ(hex_digest(GetParam().message, GetParam().repeat), GetParam().digest);
}

// Padding takes one byte and the length eight, so 55 bytes just fill a 64-byte block (55 + 1 + 8),
// while 56 need a second one; the "two_blocks" message is also 56 bytes long. The million letters
// arrive one byte per call and end exactly on a block boundary, 15625 * 64, which leaves the
// padding a block of its own.
INSTANTIATE_TEST_SUITE_P(
    Published, Sha256Vectors,
    ::testing::Values(
        Vector{"abc", "abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        Vector{"empty", "", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        Vector{"two_blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        Vector{"long_two_blocks",
               "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklm"
               "nopqrlmnopqrsmnopqrstnopqrstu",
               1, "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        Vector{"million_a", "a", 1000000,
               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // 55 and 56 bytes: the length either fits behind the padding byte or
        // needs a block of its own.
        Vector{"fifty_five_bytes", std::string(55, 'a'), 1,
               "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        Vector{"fifty_six_bytes", std::string(56, 'a'), 1,
               "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"}),
    quorvel_test::CaseName{});

struct PasswordCase {
    const char* name;
    const char* stored;
    const char* typed;
    bool matches;
};

class PasswordField : public ::testing::TestWithParam<PasswordCase> {};

const std::uint8_t* bytes(const char* text) {
    return reinterpret_cast<const std::uint8_t*>(text);
}
// Counts up to the first zero byte and is cut to eight bits, so the texts may hold no zero and at
// most 255 characters.
std::uint8_t length(const char* text) {
    return static_cast<std::uint8_t>(std::strlen(text));
}

TEST_P(PasswordField, ComparesTheTypedTextExactly) {
    // Twenty bytes whatever the length of the text, since a digest part is kept and not the
    // characters; the "twenty_characters" case relies on that.
    std::uint8_t field[20];
    quorvel::store_password(field, bytes(GetParam().stored), length(GetParam().stored), 0x1234ABCD);
    EXPECT_EQ(quorvel::password_matches(field, bytes(GetParam().typed), length(GetParam().typed)),
              GetParam().matches);
}

// "Secre" and "Secrets" differ from the stored text only in length, so a comparison that stopped
// at the shorter one would fail here. The control-character literals are split before the b
// because a hex escape takes in every hex digit that follows, and b is one.
INSTANTIATE_TEST_SUITE_P(Cases, PasswordField,
                         ::testing::Values(PasswordCase{"same", "Secret", "Secret", true},
                                           PasswordCase{"case_differs", "Secret", "secret", false},
                                           PasswordCase{"prefix", "Secret", "Secre", false},
                                           PasswordCase{"longer", "Secret", "Secrets", false},
                                           PasswordCase{"twenty_characters", "abcdefghijklmnopqrst",
                                                        "abcdefghijklmnopqrst", true},
                                           PasswordCase{"controls_stored_as_characters",
                                                        "a\x08\x1b"
                                                        "b",
                                                        "a\x08\x1b"
                                                        "b",
                                                        true},
                                           PasswordCase{"empty_typed", "Secret", "", false}),
                         quorvel_test::CaseName{});

// Pins the layout: the marker in byte 0, the salt in bytes 1 to 4 with its low byte first, and the
// first 15 bytes of the hash in bytes 5 to 19. The salt 04030201h therefore lies in the field as
// 01 02 03 04.
TEST(PasswordFieldLayout, KeepsMarkerSaltAndHashButNeverTheText) {
    std::uint8_t field[20];
    const char* text = "hunter2";
    quorvel::store_password(field, bytes(text), length(text), 0x04030201);
    EXPECT_EQ(field[0], quorvel::password_set_marker);
    EXPECT_EQ(field[1], 0x01);
    EXPECT_EQ(field[4], 0x04);
    // The hash is SHA-256 of the four salt bytes and the text.
    const std::string expected = hex_digest(std::string("\x01\x02\x03\x04") + text);
    static const char digits[] = "0123456789abcdef";
    std::string kept;
    for (int i = 5; i < 20; ++i) {
        kept += digits[field[i] >> 4];
        kept += digits[field[i] & 0x0F];
    }
    // Fifteen hash bytes make 30 hex digits; the rest of the digest is not stored.
    EXPECT_EQ(kept, expected.substr(0, 30));
    // The length is given so that a zero byte in the field does not end the search early.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(field), 20).find(text), std::string::npos);
}

TEST(PasswordFieldLayout, EmptyTextLeavesTheFieldEmpty) {
    std::uint8_t field[20];
    // Filled with another value first, so that the zeros below prove that store_password wrote all
    // twenty bytes, the marker's place included.
    std::memset(field, 0xAA, sizeof field);
    quorvel::store_password(field, bytes(""), 0, 99);
    for (std::uint8_t byte : field) {
        EXPECT_EQ(byte, 0);
    }
    // An empty field matches an empty text, though no hash is stored in it.
    EXPECT_TRUE(quorvel::password_matches(field, bytes(""), 0));
}

TEST(PasswordFieldLayout, DifferentSaltsGiveDifferentFields) {
    std::uint8_t first[20];
    std::uint8_t second[20];
    quorvel::store_password(first, bytes("same"), 4, 1);
    quorvel::store_password(second, bytes("same"), 4, 2);
    // Starts at byte 5 because the salts in bytes 1 to 4 differ anyway; the hashes themselves have
    // to differ. The match below then shows that the salt is taken from the field, as the caller
    // does not pass it.
    EXPECT_NE(std::memcmp(first + 5, second + 5, 15), 0);
    EXPECT_TRUE(quorvel::password_matches(second, bytes("same"), 4));
}

}  // namespace
