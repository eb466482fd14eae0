#include "platform/crypto/gzip.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace gzip_test {

using Bytes = std::vector<std::uint8_t>;

std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

Bytes sampleBody(std::size_t size) {
    // Text-like data that compresses but is not trivially repetitive.
    Bytes out(size);
    std::uint32_t x = 12345;
    for (auto& b : out) {
        x = x * 1103515245 + 12345;
        b = static_cast<std::uint8_t>("x_0123456789y"[(x >> 16) % 13]);
    }
    return out;
}

const std::string kHello = "hello hello hello hello gzip";

TEST(Gzip, CompressesWithTheAgreedParameters) {
    // Byte for byte what deflate gives with a 15-bit window plus the gzip wrapper, default level,
    // memory level 8 and default strategy: the peer expects exactly this format.
    const Bytes expected = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xcb,
                            0x48, 0xcd, 0xc9, 0xc9, 0x57, 0xc8, 0xc0, 0x20, 0xd3, 0xab, 0x32,
                            0x0b, 0x00, 0xfa, 0x1e, 0x15, 0xa2, 0x1c, 0x00, 0x00, 0x00};
    auto compressed = plat::gzipCompress(kHello);
    ASSERT_TRUE(compressed.ok()) << compressed.error().message;
    EXPECT_EQ(*compressed, expected);
    // The reused stream must give the same bytes the second time.
    EXPECT_EQ(plat::gzipCompress(kHello).value(), expected);
}

TEST(Gzip, RoundTripsOfManySizes) {
    for (std::size_t size : {0u, 1u, 100u, 1024u, 65536u, 1000000u}) {
        const Bytes body = sampleBody(size);
        auto compressed = plat::gzipCompress(body);
        ASSERT_TRUE(compressed.ok()) << size;
        auto restored = plat::gzipDecompress(*compressed);
        ASSERT_TRUE(restored.ok()) << size << ": " << restored.error().message;
        EXPECT_EQ(*restored, body) << size;
    }
}

TEST(Gzip, InflatesGzipAndZlibInput) {
    const Bytes zlibData = {0x78, 0x9c, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x57, 0xc8, 0xc0,
                            0x20, 0xd3, 0xab, 0x32, 0x0b, 0x00, 0x98, 0x64, 0x0a, 0x8b};
    auto fromZlib = plat::gzipDecompress(zlibData);
    ASSERT_TRUE(fromZlib.ok()) << fromZlib.error().message;
    EXPECT_EQ(text(*fromZlib), kHello);

    auto fromGzip = plat::gzipDecompress(plat::gzipCompress(kHello).value());
    ASSERT_TRUE(fromGzip.ok());
    EXPECT_EQ(text(*fromGzip), kHello);

    // Zero bytes stay zero bytes.
    auto empty = plat::gzipDecompress(Bytes{});
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());

    // Two gzip members one after the other inflate to both texts.
    Bytes twoMembers = plat::gzipCompress("first ").value();
    const Bytes second = plat::gzipCompress("second").value();
    twoMembers.insert(twoMembers.end(), second.begin(), second.end());
    auto both = plat::gzipDecompress(twoMembers);
    ASSERT_TRUE(both.ok()) << both.error().message;
    EXPECT_EQ(text(*both), "first second");
}

TEST(Gzip, BadInputIsAnErrorNeverACrash) {
    const Bytes good = plat::gzipCompress(sampleBody(4096)).value();

    // Every truncation of a valid stream fails (the empty prefix is the empty reply).
    for (std::size_t cut = 1; cut < good.size(); ++cut) {
        EXPECT_FALSE(plat::gzipDecompress(std::span(good.data(), cut)).ok()) << "cut at " << cut;
    }

    Bytes corruptBody = good;
    corruptBody[corruptBody.size() / 2] ^= 0x55;
    Bytes corruptCrc = good;
    corruptCrc[corruptCrc.size() - 6] ^= 0x01;
    Bytes corruptLength = good;
    corruptLength[corruptLength.size() - 1] ^= 0x01;
    Bytes trailingGarbage = good;
    trailingGarbage.push_back('x');
    const std::pair<const char*, Bytes> cases[] = {
        {"not compressed at all", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"damaged body", corruptBody},
        {"wrong checksum", corruptCrc},
        {"wrong length", corruptLength},
        {"trailing garbage", trailingGarbage},
        {"raw deflate without a header", Bytes{0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x07, 0x00}},
        {"gzip magic only", Bytes{0x1f, 0x8b}},
    };
    for (const auto& [name, input] : cases) {
        auto result = plat::gzipDecompress(input);
        EXPECT_FALSE(result.ok()) << name;
        if (!result.ok()) {
            EXPECT_FALSE(result.error().message.empty()) << name;
        }
    }

    // After all these failures the thread's stream still works.
    EXPECT_EQ(text(plat::gzipDecompress(plat::gzipCompress(kHello).value()).value()), kHello);
}

TEST(Gzip, OutputBeyondTheLimitIsAnError) {
    const Bytes zeros(10u << 20, 0);  // 10 MiB that compress to about 10 KiB
    const Bytes bomb = plat::gzipCompress(zeros).value();
    ASSERT_LT(bomb.size(), 20u << 10);

    auto capped = plat::gzipDecompress(bomb, 1u << 20);
    ASSERT_FALSE(capped.ok());
    EXPECT_NE(capped.error().message.find("limit"), std::string::npos);

    EXPECT_FALSE(plat::gzipDecompress(bomb, zeros.size() - 1).ok());
    auto exact = plat::gzipDecompress(bomb, zeros.size());
    ASSERT_TRUE(exact.ok()) << exact.error().message;
    EXPECT_EQ(exact->size(), zeros.size());

    // An empty body inflates to zero bytes even with no room at all.
    EXPECT_TRUE(plat::gzipDecompress(plat::gzipCompress("").value(), 0).ok());
    EXPECT_FALSE(plat::gzipDecompress(plat::gzipCompress("x").value(), 0).ok());
}

TEST(Gzip, ThreadsUseTheirOwnStreams) {
    std::vector<std::thread> threads;
    std::vector<int> failures(6, 0);
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t, &failures] {
            const Bytes body = sampleBody(2000 + static_cast<std::size_t>(t) * 100);
            for (int i = 0; i < 100; ++i) {
                auto c = plat::gzipCompress(body);
                auto d = c.ok() ? plat::gzipDecompress(*c) : c;
                if (!d.ok() || *d != body) ++failures[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

}  // namespace gzip_test
