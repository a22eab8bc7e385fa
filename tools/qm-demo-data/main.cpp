// qm-demo-data DIR: writes the demo data set into DIR/game, the splash
// pictures into DIR/ressources/splash, the on-screen controls layouts and
// their pictures into DIR, the pictures of the menus, the pause menu and the
// settings and controls screens into DIR/ressources and DIR/thumbs, and the
// credits texts into DIR/credits.
#include "DemoData.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qm-demo-data DIR\n");
        return 2;
    }
    try {
        demo::writeDemoData(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qm-demo-data: %s\n", error.what());
        return 2;
    }
    return 0;
}
