#include "core/support/sha256.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

TEST(Sha256, KnownDigests) {
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Two blocks: the length no longer fits beside the padding of the first.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"Jadeweiß|#FFFFFF", "8c5a6293e1255c6c1ec97a279514fe6f777e52f74732930b743dcb33b23d3884"},
        // A NUL byte is hashed like any other.
        {std::string("a\0b", 3), "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
    };
    for (const Case& c : cases) EXPECT_EQ(trolvin::sha256_hex(c.text), c.digest) << c.text;
}

// The padding's edges: the last block with just room for the length (55), one
// byte too few (56), a whole block (64) and two blocks' worth of each.
TEST(Sha256, LengthsAroundTheBlockAndPaddingEdges) {
    struct Case {
        std::size_t length;
        const char* digest;
    };
    const Case cases[] = {
        {55, "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {56, "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {63, "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
        {64, "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
        {65, "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
        {119, "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
        {120, "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
    };
    for (const Case& c : cases) EXPECT_EQ(trolvin::sha256_hex(std::string(c.length, 'x')), c.digest) << c.length;
}

// NIST's long messages: 896 bits over two blocks, a million "a", and every
// byte value (the high bit set in the message words).
TEST(Sha256, LongMessages) {
    std::string every_byte;
    for (int round = 0; round < 3; ++round) {
        for (int byte = 0; byte < 256; ++byte) every_byte.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(trolvin::sha256_hex("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopq"
                                  "klmnopqrlmnopqrsmnopqrstnopqrstu"),
              "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1");
    EXPECT_EQ(trolvin::sha256_hex(std::string(1'000'000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_EQ(trolvin::sha256_hex(every_byte), "f3a25aa93aa2fbba28d79260535bbd6a5eb0fc1c24a8b0f04e12b484c1dfe363");
}

}  // namespace
