#pragma once
// The log channel of the shell's own messages (the web view logs as "web").
namespace plat::shell {

inline constexpr const char* kLog = "shell";

}  // namespace plat::shell
