/*
 * Keeps one layer maker per ScreenKind in a table indexed by the enum value; making a screen calls
 * whatever its slot holds at that moment.
 */
#include "ScreenFactories.h"

#include "QmLog.h"

#include <array>

namespace {

// Must keep the order of ScreenKind, whose value is the index: Settings is 1, giving "settings".
constexpr std::array<const char*, 3> kScreenNames = {"level select", "settings", "in-game"};

std::array<ScreenMaker, 3>& screenMakers()
{
    static std::array<ScreenMaker, 3> makers;
    return makers;
}

} // namespace

void registerScreenMaker(ScreenKind kind, ScreenMaker maker)
{
    screenMakers()[static_cast<std::size_t>(kind)] = std::move(maker);
}

cocos2d::CCLayer* makeRegisteredScreen(ScreenKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    const ScreenMaker& maker = screenMakers()[index];
    cocos2d::CCLayer* layer = maker ? maker() : nullptr;
    if (layer == nullptr) {
        qmLog("the %s screen is not available", kScreenNames[index]);
    }
    return layer;
}
