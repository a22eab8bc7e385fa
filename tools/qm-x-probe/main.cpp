// qm-x-probe: reads the X server's screen for the end-to-end tour.
//
//   qm-x-probe wait-pixels [OPTIONS] X,Y=RRGGBB|X,Y!=RRGGBB...
//       polls until every pixel (with --any: one of them) shows (or, with
//       "!=", no longer shows) its colour; prints "elapsed_ms=MS at_ns=NS" (MS from --since-ns, or from
//       the probe's start); on time-out names each pixel and what it shows.
//   qm-x-probe shot [--window W] FILE.png     the screen (or the window)
//   qm-x-probe locate [OPTIONS] [--region X,Y,W,H] RRGGBB...
//       prints "X Y COUNT": the centre of the pixels of those colours
//   qm-x-probe wait-locate [OPTIONS] [--region X,Y,W,H] MIN,MAX RRGGBB...
//       polls until that centre's x is within MIN..MAX; prints as locate
//   qm-x-probe pixel [--window W] X,Y...      prints each pixel's colour
//
// OPTIONS: --window W (coordinates from the window's corner, "%" of its
// size), --tolerance T (per channel, default 8), --timeout-ms N (default
// 10000), --every-ms N (poll period, default 2), --since-ns NS (a
// CLOCK_REALTIME stamp, as `date +%s%N` gives). Exit status 0 done, 1 not
// shown in time, 2 bad arguments or no display.
#include "ProbeCommands.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qm-x-probe wait-pixels|shot|locate|wait-locate|pixel ARGUMENTS...\n");
        return 2;
    }
    const Arguments arguments(argv + 2, argv + argc);
    const char* command = argv[1];
    if (std::strcmp(command, "wait-pixels") == 0) {
        return waitPixelsCommand(arguments);
    }
    if (std::strcmp(command, "shot") == 0) {
        return shotCommand(arguments);
    }
    if (std::strcmp(command, "locate") == 0) {
        return locateCommand(arguments);
    }
    if (std::strcmp(command, "wait-locate") == 0) {
        return waitLocateCommand(arguments);
    }
    if (std::strcmp(command, "pixel") == 0) {
        return pixelCommand(arguments);
    }
    std::fprintf(stderr, "qm-x-probe: unknown command %s\n", command);
    return 2;
}
