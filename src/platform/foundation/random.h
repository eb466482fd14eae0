#pragma once
// Random numbers from the kernel's cryptographic generator (getrandom): safe for nonces and
// identifiers, and fresh in every process, also after fork.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace plat {

std::uint32_t random32();
// Uniform in [0, upperBound) without modulo bias; 0 when upperBound is 0.
std::uint32_t randomUniform(std::uint32_t upperBound);
void randomBytes(std::span<std::uint8_t> out);
// A fresh version-4 UUID in upper case, 8-4-4-4-12 ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
std::string randomUUIDString();

}  // namespace plat
