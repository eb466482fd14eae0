/*
 * Prints the given name to stderr and aborts when the calling thread is not the main one;
 * otherwise simply returns.
 */
#include "platform/dispatch/thread_check.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dispatch/run_loop.h"

namespace plat::detail {

void requireMainThread(const char* where) {
    if (MainRunLoop::isMainThread()) return;
    std::fprintf(stderr, "fatal: %s called off the main thread\n", where);
    std::fflush(stderr);
    std::abort();
}

}  // namespace plat::detail
