#pragma once

#include "MenuToolkit.h"

// The main menu: the hub the splash screen opens and the other screens return
// to. For now an empty screen.
class QMMainMenu : public MenuScreen {
public:
    static QMMainMenu* node() { return makeScreen<QMMainMenu>(); }
};
