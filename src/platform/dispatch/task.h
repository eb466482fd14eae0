#pragma once
#include <functional>

namespace plat {

// A unit of work given to a queue, a delay or a timer (the platform's block).
using Task = std::function<void()>;

}  // namespace plat
