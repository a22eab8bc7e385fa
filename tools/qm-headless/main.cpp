// qm-headless: runs the game core without a window.
//
//   qm-headless --root DIR (--part N [--checkpoint V] | --chapter N)
//               [--difficulty D] [--frames K] [--dump OUTDIR] [--every N]
//               [--trace] [--audio FILE.wav] [--keys FILE]
//
// Bad arguments or unreadable data: one line on stderr, exit status 2.
#include "HeadlessOptions.h"
#include "HeadlessRunner.h"

#include <cstdio>
#include <exception>

namespace {
constexpr int kExitFailure = 2;
}

int main(int argc, char** argv)
{
    try {
        HeadlessOptions options = parseHeadlessOptions(argc - 1, argv + 1);
        runHeadless(options);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qm-headless: %s\n", error.what());
        return kExitFailure;
    }
}
