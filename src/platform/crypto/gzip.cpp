#include "platform/crypto/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/crypto/bytes.h"

namespace plat {
namespace {

constexpr int kWindowBits = 15;
constexpr int kGzipWrapper = 16;  // added to the window bits: write a gzip header and trailer
constexpr int kAutoHeader = 32;   // added to the window bits: accept a gzip or a zlib header
constexpr int kMemLevel = 8;
constexpr uInt kMaxChunk = UINT_MAX;  // zlib counts in uInt

Error zlibError(std::string_view what, int code, const z_stream& stream) {
    std::string message(what);
    message += ": ";
    message += stream.msg ? stream.msg : zError(code);
    return Error{code, std::move(message)};
}

// One stream per thread and direction, created on first use and reset after every call.
class DeflateStream {
public:
    DeflateStream() {
        status_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kWindowBits + kGzipWrapper, kMemLevel,
                               Z_DEFAULT_STRATEGY);
    }
    ~DeflateStream() {
        if (status_ == Z_OK) deflateEnd(&stream_);
    }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    int status() const { return status_; }
    z_stream& get() { return stream_; }

private:
    z_stream stream_{};
    int status_ = Z_STREAM_ERROR;
};

class InflateStream {
public:
    InflateStream() { status_ = inflateInit2(&stream_, kWindowBits + kAutoHeader); }
    ~InflateStream() {
        if (status_ == Z_OK) inflateEnd(&stream_);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    int status() const { return status_; }
    z_stream& get() { return stream_; }

private:
    z_stream stream_{};
    int status_ = Z_STREAM_ERROR;
};

}  // namespace

Result<std::vector<std::uint8_t>> gzipCompress(std::span<const std::uint8_t> bytes) {
    thread_local DeflateStream deflater;
    if (deflater.status() != Z_OK) return zlibError("deflateInit2", deflater.status(), deflater.get());
    z_stream& s = deflater.get();
    if (deflateReset(&s) != Z_OK) return zlibError("deflateReset", Z_STREAM_ERROR, s);

    std::vector<std::uint8_t> out;
    // deflateBound is exact for one-shot deflate; it counts in uLong, so big inputs only get a hint.
    out.resize(bytes.size() <= kMaxChunk ? deflateBound(&s, static_cast<uLong>(bytes.size())) : bytes.size() / 2 + 64);
    std::size_t inPos = 0;
    std::size_t outPos = 0;
    for (;;) {
        const std::size_t inLeft = bytes.size() - inPos;
        s.next_in = const_cast<Bytef*>(bytes.data() + inPos);
        s.avail_in = static_cast<uInt>(std::min<std::size_t>(inLeft, kMaxChunk));
        const bool lastInput = inLeft <= kMaxChunk;
        if (outPos == out.size()) out.resize(out.size() + out.size() / 2 + 64);
        s.next_out = out.data() + outPos;
        s.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - outPos, kMaxChunk));
        const uInt inBefore = s.avail_in;
        const uInt outBefore = s.avail_out;
        const int rc = deflate(&s, lastInput ? Z_FINISH : Z_NO_FLUSH);
        inPos += inBefore - s.avail_in;
        outPos += outBefore - s.avail_out;
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) return zlibError("deflate", rc, s);
    }
    out.resize(outPos);
    return out;
}

Result<std::vector<std::uint8_t>> gzipCompress(std::string_view bytes) { return gzipCompress(asBytes(bytes)); }

Result<std::vector<std::uint8_t>> gzipDecompress(std::span<const std::uint8_t> bytes, std::size_t maxOutput) {
    std::vector<std::uint8_t> out;
    if (bytes.empty()) return out;

    thread_local InflateStream inflater;
    if (inflater.status() != Z_OK) return zlibError("inflateInit2", inflater.status(), inflater.get());
    z_stream& s = inflater.get();
    if (inflateReset(&s) != Z_OK) return zlibError("inflateReset", Z_STREAM_ERROR, s);

    // A first guess that fits typical text; grown geometrically up to the ceiling.
    out.resize(std::min(maxOutput, std::max<std::size_t>(bytes.size() * 4, 1024)));
    std::size_t inPos = 0;
    std::size_t outPos = 0;
    for (;;) {
        if (outPos == out.size()) {
            if (out.size() >= maxOutput) {
                // No room left: the data fits only if the stream ends without another byte of output
                // (its trailer may still be unread).
                std::uint8_t probe = 0;
                s.next_in = const_cast<Bytef*>(bytes.data() + inPos);
                s.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes.size() - inPos, kMaxChunk));
                s.next_out = &probe;
                s.avail_out = 1;
                const uInt inBefore = s.avail_in;
                const int rc = ::inflate(&s, Z_NO_FLUSH);
                inPos += inBefore - s.avail_in;
                if (rc == Z_STREAM_END && s.avail_out == 1 && inPos == bytes.size()) break;
                if (rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR) return zlibError("inflate", rc, s);
                if (s.avail_out == 1 && rc != Z_STREAM_END) return Error{Z_BUF_ERROR, "inflate: truncated data"};
                return Error{Z_BUF_ERROR, "inflated data exceeds the limit of " + std::to_string(maxOutput) + " bytes"};
            }
            out.resize(std::min(maxOutput, out.size() * 2));
        }
        s.next_in = const_cast<Bytef*>(bytes.data() + inPos);
        s.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes.size() - inPos, kMaxChunk));
        s.next_out = out.data() + outPos;
        s.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - outPos, kMaxChunk));
        const uInt inBefore = s.avail_in;
        const uInt outBefore = s.avail_out;
        const int rc = ::inflate(&s, Z_NO_FLUSH);
        inPos += inBefore - s.avail_in;
        outPos += outBefore - s.avail_out;
        if (rc == Z_STREAM_END) {
            if (inPos == bytes.size()) break;
            // Another gzip member may follow; anything else is garbage and fails in the next round.
            if (inflateReset(&s) != Z_OK) return zlibError("inflateReset", Z_STREAM_ERROR, s);
            continue;
        }
        if (rc == Z_NEED_DICT) return Error{rc, "inflate: the data needs a preset dictionary"};
        if (rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR || rc == Z_MEM_ERROR) return zlibError("inflate", rc, s);
        if (rc == Z_BUF_ERROR || (inBefore == s.avail_in && outBefore == s.avail_out)) {
            // No progress although there is room: the input ended before the stream did.
            return Error{Z_BUF_ERROR, "inflate: truncated data"};
        }
    }
    out.resize(outPos);
    return out;
}

Result<std::vector<std::uint8_t>> gzipDecompress(std::string_view bytes, std::size_t maxOutput) {
    return gzipDecompress(asBytes(bytes), maxOutput);
}

}  // namespace plat
