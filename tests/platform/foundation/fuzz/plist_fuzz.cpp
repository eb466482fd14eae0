// Fuzz target of the property-list reader: any bytes read as a value or as an error, never a
// crash; a value read is written again in both forms and reads back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/plist.h"

namespace {

// Equal, with reals compared as the XML form keeps them (NaN equal to NaN).
bool same(const plat::Json& a, const plat::Json& b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
        return x == y || std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y));
    }
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!same(a[i], b[i])) return false;
        }
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        auto j = b.begin();
        for (auto i = a.begin(); i != a.end(); ++i, ++j) {
            if (i.key() != j.key() || !same(i.value(), j.value())) return false;
        }
        return true;
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = plat::parsePlist(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value.ok()) return 0;
    (void)plat::writeJsonCompact(*value);
    for (const auto format : {plat::PlistFormat::Binary, plat::PlistFormat::Xml}) {
        const auto written = plat::writePlist(*value, format);
        if (!written.ok()) std::abort();
        const auto again = plat::parsePlist(*written);
        if (!again.ok() || !same(*again, *value)) std::abort();
    }
    return 0;
}
