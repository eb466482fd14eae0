#pragma once
// Text as the bytes the coders read, without a copy.
#include <cstdint>
#include <span>
#include <string_view>

namespace plat {

inline std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace plat
