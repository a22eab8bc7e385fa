/*
 * Asks Steam where this application is installed and hands the answer to QmGameState, as an empty
 * string when an interface is missing or the reported length is zero.
 */
#include "StoreInstallFolder.h"

#include "QmGameState.h"

#include "steam_api.h"

#include <array>

std::string cacheStoreInstallFolder()
{
    std::string folder;
    ISteamApps* apps = SteamApps();
    ISteamUtils* utils = SteamUtils();
    if (apps != nullptr && utils != nullptr) {
        std::array<char, 1024> buffer{};
        if (apps->GetAppInstallDir(utils->GetAppID(), buffer.data(), static_cast<std::uint32_t>(buffer.size())) > 0) {
            buffer.back() = '\0';
            folder = buffer.data();
        }
    }
    QmGameState::instance().setStoreInstallFolder(folder);
    return folder;
}
