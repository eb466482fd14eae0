/*
 * Converts property lists, binary or XML, to Json and back by way of libplist's node trees.
 * Reading tells the format by the leading magic, checks the raw bytes before libplist parses them,
 * and then copies the tree into Json. Writing builds a tree from the Json and lets libplist print
 * it. Both converters recurse and count their own depth against kMaxJsonDepth, whatever the
 * format. The round trip does not keep every type: dates and data are read as text, and would be
 * written back as text.
 */
#include "platform/foundation/plist.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/utf8.h"

namespace plat {
namespace {

// These codes reach the caller inside Error; readPlistFile keeps the code when it adds the path to
// the message.
enum PlistErrorCode { kMalformed = 1, kTooDeep = 2, kNoPlistForm = 3, kTooLarge = 4 };

// Owns one libplist node tree (libplist++ is avoided: Debian's build throws on parsed arrays).
struct NodeDeleter {
    void operator()(void* node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// Owns a C string allocated by libplist (dictionary keys, iterators) with free().
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

constexpr std::string_view kBinaryMagic = "bplist00";
// 31 years with 8 leap days are 11323 days, times 86400 seconds.
constexpr std::int64_t kAppleEpochOffset = 978307200;  // 2001-01-01 in Unix seconds

// Standard base64 with padding: each three bytes become four characters, and a last group of one
// or two bytes is filled up with "=". The byte 4D gives "TQ==", 4D 61 gives "TWE=" and 4D 61 6E
// gives "TWFu".
std::string base64(const char* data, std::uint64_t size) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::uint64_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            out.push_back(kAlphabet[(v >> shift) & 63]);
    }
    if (const auto rest = size - i; rest > 0) {
        const unsigned v = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

// Gives UTC in whole seconds, so 978307200 becomes "2001-01-01T00:00:00Z". The text starts empty
// and stays so when the time cannot be broken down into a calendar date.
std::string isoDate(std::int64_t unixSeconds) {
    const auto t = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    char text[32] = "";
    if (gmtime_r(&t, &utc) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// ---- Binary structure check ----
// libplist's binary reader recurses once per nesting level and builds a fresh node for every
// reference, so a small crafted file could exhaust the stack or (sharing one container many times
// over) expand into billions of nodes. Walk the object graph first, iteratively, and refuse deep
// nesting, cycles, references outside the file and graphs that expand far beyond the file's size.
class BinaryCheck {
public:
    // Only a view is kept, so the bytes must outlive the checker.
    explicit BinaryCheck(std::string_view bytes) : b_(bytes) {}

    // Reads the 32-byte trailer at the end of the file, which gives the width of table offsets and
    // of references, the object count, the top object and the place of the offset table. Each
    // field is checked before anything is computed from it; the widths come first because they
    // serve as divisors and read sizes later.
    Status run() {
        if (b_.size() < kBinaryMagic.size() + 32) return malformed("truncated");
        const std::size_t trailer = b_.size() - 32;
        offsetSize_ = byteAt(trailer + 6);
        refSize_ = byteAt(trailer + 7);
        const std::uint64_t objects = be(trailer + 8, 8);
        const std::uint64_t top = be(trailer + 16, 8);
        tableOffset_ = be(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return malformed("bad trailer");
        if (tableOffset_ < kBinaryMagic.size() || tableOffset_ > trailer) return malformed("bad offset table");
        // Dividing the room avoids a product that could wrap in 64 bits: 100 bytes of table with
        // 2-byte offsets hold at most 50 objects. The bound also keeps the vectors below in
        // proportion to the file's size.
        if (objects == 0 || objects > (trailer - tableOffset_) / offsetSize_ || top >= objects) {
            return malformed("bad object count");
        }
        objects_ = objects;
        height_.assign(objects, -1);
        expanded_.assign(objects, 0);
        // A file of 100 bytes may expand to 1424 nodes.
        expansionLimit_ = 4 * static_cast<std::uint64_t>(b_.size()) + 1024;
        return walk(top);
    }

private:
    // One open container on the explicit stack that walk uses in place of recursion. The expanded
    // count starts at 1 for the container itself and grows as its children are finished.
    struct Frame {
        std::uint64_t object;
        std::uint64_t refs;      // number of child references
        std::uint64_t refsAt;    // byte offset of the first reference
        std::uint64_t next = 0;  // next reference to visit
        int childHeight = 0;
        std::uint64_t expanded = 1;  // nodes libplist will build for this object
    };

    static Status malformed(const char* why) {
        return Error{kMalformed, std::string("malformed binary plist: ") + why};
    }
    static Status tooDeep() { return Error{kTooDeep, "plist nested deeper than " + std::to_string(kMaxJsonDepth)}; }
    static Status tooLarge() { return Error{kTooLarge, "binary plist expands far beyond its size"}; }

    // Adds with saturation; false when the sum passes the limit.
    bool grow(std::uint64_t& total, std::uint64_t more) const {
        // The limit minus the capped total cannot go below zero, and the sum is only formed when
        // it fits, so nothing wraps. With a limit of 1424 and a total of 1400, adding 30 exceeds
        // the remaining 24 and stores 1425.
        total = more > expansionLimit_ - std::min(total, expansionLimit_) ? expansionLimit_ + 1 : total + more;
        return total <= expansionLimit_;
    }

    unsigned byteAt(std::uint64_t at) const { return static_cast<unsigned char>(b_[at]); }
    // Reads a big-endian number, so 01 02 gives 258. There is no bounds check here: callers must
    // have made sure that the bytes lie inside the file and that size is at most 8.
    std::uint64_t be(std::uint64_t at, unsigned size) const {
        std::uint64_t v = 0;
        for (unsigned k = 0; k < size; ++k)
            v = v << 8 | byteAt(at + k);
        return v;
    }

    // Fills frame.refs/refsAt when the object is a container; false for other objects. A text
    // object is checked here too: libplist cannot take a NUL in a key (it asserts) and would cut
    // a value short at one when written back, so a text holding NUL makes the file unreadable.
    Result<bool> container(Frame& frame) const {
        // The object number must be below objects_, which run checked against the length of the
        // table.
        const std::uint64_t offset = be(tableOffset_ + frame.object * offsetSize_, offsetSize_);
        if (offset < kBinaryMagic.size() || offset >= tableOffset_) return Error{kMalformed, "bad object offset"};
        // The high four bits hold the type and the low four a count: A3 is an array of three, D2 a
        // dictionary of two pairs. Types 5 and 6 are texts in one-byte and two-byte units.
        const unsigned marker = byteAt(offset);
        const unsigned type = marker >> 4;
        const bool isText = type == 0x5 || type == 0x6;
        if (type != 0xA && type != 0xB && type != 0xC && type != 0xD && !isText) return false;
        std::uint64_t count = marker & 0xF;
        std::uint64_t at = offset + 1;
        // A count of 15 means that the real count follows as an integer object, whose marker 1n
        // announces 2^n bytes. AF 10 14 is therefore an array of 20.
        if (count == 0xF) {
            if (at >= b_.size()) return Error{kMalformed, "truncated count"};
            const unsigned intMarker = byteAt(at);
            const unsigned size = 1u << (intMarker & 0xF);
            if ((intMarker >> 4) != 1 || size > 8 || at + 1 + size > b_.size()) return Error{kMalformed, "bad count"};
            count = be(at + 1, size);
            at += 1 + size;
        }
        if (isText) {
            if (Status text = checkText(at, count, type == 0x6 ? 2 : 1); !text) return text.error();
            return false;
        }
        // This is how many references fit between here and the trailer. The min keeps the
        // subtraction from wrapping when a long count has moved the position into the trailer.
        const std::uint64_t room = (b_.size() - 32 - std::min<std::uint64_t>(at, b_.size() - 32)) / refSize_;
        const std::uint64_t refs = type == 0xD ? count * 2 : count;
        // Both numbers are tested because doubling can wrap: a dictionary count of 2^63 would give
        // 0 references and pass on refs alone.
        if (count > room || refs > room) return Error{kMalformed, "container larger than the file"};
        frame.refs = refs;
        frame.refsAt = at;
        return true;
    }

    // `count` code units of `unit` bytes from `at`: inside the objects and none of them NUL.
    Status checkText(std::uint64_t at, std::uint64_t count, unsigned unit) const {
        if (at > tableOffset_ || count > (tableOffset_ - at) / unit) return malformed("text longer than the file");
        for (std::uint64_t k = 0; k < count; ++k) {
            // The whole unit is compared, so a two-byte "A" (00 41) passes although one of its
            // bytes is zero.
            if (be(at + k * unit, unit) == 0) return malformed("text holds a NUL character");
        }
        return {};
    }

    // Goes depth first and measures each object once, when its last child is done. Later
    // references to it add the stored height and node count without a second visit, so the work
    // follows the references in the file and not the size they expand to. If an array refers twice
    // to an inner array holding one number, the inner one counts 2 nodes and the outer one 1 + 2 +
    // 2 = 5.
    Status walk(std::uint64_t top) {
        std::vector<std::uint8_t> onPath(objects_, 0);
        std::vector<Frame> path;
        Frame root{top, 0, 0};
        auto isContainer = container(root);
        if (!isContainer) return isContainer.error();
        if (!*isContainer) return {};
        path.push_back(root);
        onPath[top] = 1;
        while (!path.empty()) {
            Frame& frame = path.back();
            // Every child is done, so the container can be closed and its totals passed to its
            // parent. They are copied out first, since pop_back ends the life of frame. An empty
            // container gets height 1.
            if (frame.next == frame.refs) {
                const int height = frame.childHeight + 1;
                const std::uint64_t expanded = frame.expanded;
                height_[frame.object] = height;
                expanded_[frame.object] = expanded;
                onPath[frame.object] = 0;
                path.pop_back();
                if (!path.empty()) {
                    path.back().childHeight = std::max(path.back().childHeight, height);
                    if (!grow(path.back().expanded, expanded)) return tooLarge();
                }
                continue;
            }
            const std::uint64_t child = be(frame.refsAt + frame.next * refSize_, refSize_);
            ++frame.next;
            if (child >= objects_) return malformed("reference out of range");
            // An object on the path is still open and has no height yet, so without this test it
            // would be pushed again until the depth limit and reported as too deep.
            if (onPath[child]) return malformed("object contains itself");
            if (height_[child] >= 0) {
                // A shared object may be met first near the top and later further down, so its
                // stored height is tested again at each place: 500 open containers above one of
                // height 13 make 513, over the limit of 512.
                if (path.size() + static_cast<std::size_t>(height_[child]) > kMaxJsonDepth) return tooDeep();
                frame.childHeight = std::max(frame.childHeight, height_[child]);
                if (!grow(frame.expanded, expanded_[child])) return tooLarge();
                continue;
            }
            Frame next{child, 0, 0};
            auto childIsContainer = container(next);
            if (!childIsContainer) return childIsContainer.error();
            if (!*childIsContainer) {
                height_[child] = 0;
                expanded_[child] = 1;
                if (!grow(frame.expanded, 1)) return tooLarge();
                continue;
            }
            // The path counts the root too, so 512 nested containers pass and a 513th is refused,
            // the same bound as in toJson and fromJson.
            if (path.size() + 1 > kMaxJsonDepth) return tooDeep();
            onPath[child] = 1;
            // The push may move the vector's storage, so frame must not be used after it; its next
            // index was already advanced above.
            path.push_back(next);
        }
        return {};
    }

    std::string_view b_;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::uint64_t objects_ = 0;
    std::uint64_t expansionLimit_ = 0;
    std::vector<int> height_;              // container nesting of the object; -1 unknown
    std::vector<std::uint64_t> expanded_;  // nodes the object expands to
};

// ---- plist -> Json ----

Result<Json> toJson(plist_t node, int depth) {
    // Nodes are borrowed from the tree that parsePlist owns, and their contents are copied into
    // the Json. The depth is the number of containers around this node, 0 for the root.
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t v = 0;
            plist_get_bool_val(node, &v);
            return Json(v != 0);
        }
        case PLIST_UINT: {
            std::uint64_t v = 0;
            plist_get_uint_val(node, &v);
            // This cast undoes the one in fromJson: -1 is handed to libplist as 2^64 - 1 and
            // becomes -1 again here.
            return Json(static_cast<std::int64_t>(v));
        }
        case PLIST_UID: {
            std::uint64_t v = 0;
            plist_get_uid_val(node, &v);
            return Json(static_cast<std::int64_t>(v));
        }
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return Json(v);
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            // Texts are kept valid UTF-8, as the writer makes them.
            return Json(text ? toValidUtf8(std::string_view(text, length)) : std::string());
        }
        case PLIST_DATE: {
            std::int32_t seconds = 0, microseconds = 0;
            // The seconds count from the start of 2001, hence the added offset. The microseconds
            // are read but dropped, as the text form has none.
            plist_get_date_val(node, &seconds, &microseconds);
            return Json(isoDate(kAppleEpochOffset + seconds));
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            return Json(bytes ? base64(bytes, length) : std::string());
        }
        case PLIST_ARRAY: {
            if (depth >= kMaxJsonDepth) return Error{kTooDeep, "plist nested too deeply"};
            Json array = Json::array();
            const std::uint32_t size = plist_array_get_size(node);
            for (std::uint32_t i = 0; i < size; ++i) {
                // The item still belongs to the array, so it is not wrapped in a Node, which would
                // free it twice.
                auto element = toJson(plist_array_get_item(node, i), depth + 1);
                if (!element) return element.error();
                array.push_back(std::move(*element));
            }
            return array;
        }
        case PLIST_DICT: {
            if (depth >= kMaxJsonDepth) return Error{kTooDeep, "plist nested too deeply"};
            Json object = Json::object();
            plist_dict_iter rawIter = nullptr;
            plist_dict_new_iter(node, &rawIter);
            // The owner frees the iterator on every way out, including the early return for a
            // member that fails.
            std::unique_ptr<void, FreeDeleter> iter(rawIter);
            for (;;) {
                char* rawKey = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, iter.get(), &rawKey, &value);
                std::unique_ptr<char, FreeDeleter> key(rawKey);
                // A null value marks the end of the dictionary. The key is wrapped before this
                // test so that it is freed on each round.
                if (value == nullptr) break;
                auto member = toJson(value, depth + 1);
                if (!member) return member.error();
                // If two keys become equal once made valid UTF-8, the later value replaces the
                // earlier one in its place.
                object[key ? toValidUtf8(key.get()) : std::string()] = std::move(*member);
            }
            return object;
        }
        default:
            return Error{kMalformed, "unknown plist node"};
    }
}

// ---- Json -> plist ----

Result<Node> fromJson(const Json& value, int depth) {
    // Each level holds its unfinished container in a Node, so an error deep inside frees what was
    // built so far on the way out.
    switch (value.type()) {
        case Json::value_t::boolean:
            return Node(plist_new_bool(value.get<bool>() ? 1 : 0));
        case Json::value_t::number_integer:
            return Node(plist_new_uint(static_cast<std::uint64_t>(value.get<std::int64_t>())));
        case Json::value_t::number_unsigned: {
            const auto v = value.get<std::uint64_t>();
            // As an integer node, such a value would come back negative through the cast in
            // toJson. A double keeps its size, though not all of its digits.
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return Node(plist_new_real(static_cast<double>(v)));
            }
            return Node(plist_new_uint(v));
        }
        case Json::value_t::number_float:
            return Node(plist_new_real(value.get<double>()));
        case Json::value_t::string:
            return Node(plist_new_string(toValidUtf8(value.get_ref<const std::string&>()).c_str()));
        case Json::value_t::binary: {
            const auto& bytes = value.get_binary();
            return Node(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
        case Json::value_t::array: {
            if (depth >= kMaxJsonDepth) return Error{kTooDeep, "value nested too deeply for a plist"};
            Node array(plist_new_array());
            for (const auto& element : value) {
                auto item = fromJson(element, depth + 1);
                if (!item) return item.error();
                // The array takes over the item, so the Node has to give it up; the dictionary
                // below does the same. Releasing only after the error test leaves no item without
                // an owner.
                plist_array_append_item(array.get(), item->release());
            }
            return array;
        }
        case Json::value_t::object: {
            if (depth >= kMaxJsonDepth) return Error{kTooDeep, "value nested too deeply for a plist"};
            Node dict(plist_new_dict());
            for (const auto& [key, member] : value.items()) {
                auto item = fromJson(member, depth + 1);
                if (!item) return item.error();
                plist_dict_set_item(dict.get(), toValidUtf8(key).c_str(), item->release());
            }
            return dict;
        }
        // A null is not skipped: a single one at any depth fails the whole value.
        case Json::value_t::null:
        case Json::value_t::discarded:
            break;
    }
    return Error{kNoPlistForm, "null has no property-list form"};
}

// libplist's XML reader accepts truncated text, and cuts a key short at a NUL byte (a text keeps
// it), so a file cut short or holding NUL before its closing tag must not read as valid.
Status checkXmlText(std::string_view text) {
    // Padding after the closing tag is allowed, including NUL bytes, so it is trimmed before the
    // tag is looked for. Only the NULs left after that count as an error.
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                             text.back() == '\t')) {
        text.remove_suffix(1);
    }
    constexpr std::string_view kClose = "</plist>";
    if (text.size() < kClose.size() || text.substr(text.size() - kClose.size()) != kClose) {
        return Error{kMalformed, "malformed XML plist: no closing </plist>"};
    }
    if (text.find('\0') != std::string_view::npos) return Error{kMalformed, "malformed XML plist: NUL character"};
    return {};
}

}  // namespace

Result<Json> parsePlist(std::string_view bytes) {
    // libplist takes a 32-bit length, so this must come before the cast: a size of 4 GiB plus 5
    // bytes would turn into 5.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return Error{kTooLarge, "plist larger than 4 GiB"};
    const auto size = static_cast<std::uint32_t>(bytes.size());
    plist_t raw = nullptr;
    // substr shortens itself to the text, so empty or very short input fails the comparison and is
    // then refused by checkXmlText for lack of a closing tag.
    if (bytes.substr(0, kBinaryMagic.size()) == kBinaryMagic) {
        if (Status check = BinaryCheck(bytes).run(); !check) return check.error();
        plist_from_bin(bytes.data(), size, &raw);
    } else {
        if (Status check = checkXmlText(bytes); !check) return check.error();
        plist_from_xml(bytes.data(), size, &raw);
    }
    Node root(raw);
    // The readers' return values are not used; a root that is still null is the sign of failure.
    if (!root) return Error{kMalformed, "malformed plist"};
    return toJson(root.get(), 0);
}

Result<std::string> writePlist(const Json& value, PlistFormat format) {
    auto root = fromJson(value, 0);
    if (!root) return root.error();
    char* raw = nullptr;
    std::uint32_t length = 0;
    if (format == PlistFormat::Binary) {
        plist_to_bin(root->get(), &raw, &length);
    } else {
        plist_to_xml(root->get(), &raw, &length);
    }
    if (raw == nullptr) return Error{kMalformed, "cannot write plist"};
    // The length is passed because binary output may contain NUL bytes. The copy is made before
    // the buffer goes back to libplist through the call that matches its writer.
    std::string bytes(raw, length);
    if (format == PlistFormat::Binary) {
        plist_to_bin_free(raw);
    } else {
        plist_to_xml_free(raw);
    }
    return bytes;
}

Result<Json> readPlistFile(const std::filesystem::path& path) {
    auto bytes = readWholeFile(path);
    if (!bytes) return bytes.error();
    auto value = parsePlist(*bytes);
    // The path is added to parse errors only; an error from reading the file is passed on as it
    // came.
    if (!value) return Error{value.error().code, path.string() + ": " + value.error().message};
    return value;
}

Status writePlistFile(const std::filesystem::path& path, const Json& value, PlistFormat format) {
    // The value is converted completely before the file is touched, so one that has no
    // property-list form leaves an existing file as it was.
    auto bytes = writePlist(value, format);
    if (!bytes) return bytes.error();
    return writeFileAtomically(path, *bytes);
}

}  // namespace plat
