/*
 * Checks the MD5 helpers against known digests. The table test compares lower and upper case hex
 * for each input, and later tests check that the text, byte vector and raw digest forms agree with
 * one another. The last test repeats one digest on several threads at once, where state shared
 * between calls could show up as a wrong result.
 */
#include "platform/crypto/md5.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>
#include <vector>

namespace md5_test {

struct Md5Case {
    std::string input;
    const char* hex;
};

TEST(Md5, Rfc1321Vectors) {
    const Md5Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::md5Hex(c.input), c.hex) << '"' << c.input << '"';
        // A copy, because the loop changes it in place; digits pass through toupper unchanged, so
        // "0cc1" becomes "0CC1".
        std::string upper = c.hex;
        for (auto& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(plat::md5HexUpper(c.input), upper);
    }
}

TEST(Md5, TextIsDigestedAsItsUtf8BytesIncludingEmbeddedZeros) {
    // "中文" in UTF-8; the bytes overload must agree with the text overload.
    const std::string text = "\xe4\xb8\xad\xe6\x96\x87";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(plat::md5Hex(text), "a7bac2239fcdcb3a067903d8077c4a07");
    EXPECT_EQ(plat::md5Hex(bytes), plat::md5Hex(text));

    // A zero byte is data, not an end mark: callers that stop at it must cut the text themselves.
    const std::string withZero("ab\0c", 4);
    // The input is the four bytes 61 62 00 63; hashing that stopped at the zero would give the
    // digest of "ab" and fail here.
    EXPECT_NE(plat::md5Hex(withZero), plat::md5Hex(std::string("ab")));
    EXPECT_EQ(plat::md5Hex(withZero.substr(0, 2)), "187ef4436122d1cc2f40dc2b92f0eba0");
}

TEST(Md5, DigestBytesAndHexAgree) {
    const auto digest = plat::md5("abc");
    // Hex pairs follow byte order: the first pair, "90", is byte 0 and the last, "72", is byte 15.
    EXPECT_EQ(digest[0], 0x90);
    EXPECT_EQ(digest[15], 0x72);
    EXPECT_EQ(plat::hexString(digest), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(plat::hexString(digest, true), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Md5, ConcurrentThreadsGetTheirOwnContext) {
    std::vector<std::thread> threads;
    // Each thread writes only its own slot and the vector is never resized, so no lock is needed.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                if (plat::md5Hex("message digest") != "f96b697d7cb7938d525a2f31aaf161d0") ++failures[t];
            }
        });
    }
    // The joins must come before the counts are read, and before the vector destroys its threads.
    for (auto& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

}  // namespace md5_test
