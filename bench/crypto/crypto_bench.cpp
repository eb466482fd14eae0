// MD5, base64 and gzip of a 1 KiB request body. gzip with the thread's reused stream must stay in
// the tens of microseconds; GzipFreshStream shows what a stream set up per call would cost.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "platform/crypto/base64.h"
#include "platform/crypto/gzip.h"
#include "platform/crypto/md5.h"

namespace {

std::string body1KiB() {
    // Shaped like a coded request frame: "x", numbers joined by "_", "y".
    std::string s = "x";
    unsigned x = 7;
    while (s.size() < 1023) {
        x = x * 1103515245u + 12345u;
        s += std::to_string(100 + (x >> 16) % 150);
        s += '_';
    }
    s.resize(1023);
    s += 'y';
    return s;
}

void Md5Hex(benchmark::State& state) {
    const std::string body = body1KiB();
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::md5Hex(body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(Md5Hex);

void Base64EncodeLines(benchmark::State& state) {
    const std::string body = body1KiB();
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::base64EncodeLines(body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(Base64EncodeLines);

void Base64DecodeStrict(benchmark::State& state) {
    const std::string encoded = plat::base64Encode(body1KiB());
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::base64DecodeStrict(encoded));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(Base64DecodeStrict);

void GzipCompress(benchmark::State& state) {
    const std::string body = body1KiB();
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::gzipCompress(body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(GzipCompress);

void GzipDecompress(benchmark::State& state) {
    const auto compressed = plat::gzipCompress(body1KiB()).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::gzipDecompress(compressed));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 1024));
}
BENCHMARK(GzipDecompress);

// For comparison only: deflateInit2 and deflateEnd around every body.
void GzipFreshStream(benchmark::State& state) {
    const std::string body = body1KiB();
    std::vector<unsigned char> out(deflateBound(nullptr, body.size()) + 64);
    for (auto _ : state) {
        z_stream s{};
        deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
        s.avail_in = static_cast<uInt>(body.size());
        s.next_out = out.data();
        s.avail_out = static_cast<uInt>(out.size());
        deflate(&s, Z_FINISH);
        deflateEnd(&s);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(GzipFreshStream);

}  // namespace
