#include "CCApplication.h"

namespace {
CCApplication* sharedInstance = nullptr;
}

CCApplication::CCApplication()
{
    sharedInstance = this;
}

CCApplication::~CCApplication()
{
    if (sharedInstance == this) {
        sharedInstance = nullptr;
    }
}

CCApplication* CCApplication::sharedApplication()
{
    return sharedInstance;
}

void CCApplication::enterGameMode()
{
    gameMode = true;
    modeChanged = true;
}

void CCApplication::leaveGameMode()
{
    gameMode = false;
    modeChanged = true;
}
