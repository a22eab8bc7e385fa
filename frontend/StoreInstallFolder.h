#pragma once

#include <string>

// The store client's install folder of this application, asked once on the
// main thread (after SteamAPI_Init) and handed to the game state, which keeps
// the progression file there; the worker never calls the client. Without a
// client, or for an application the client does not know, the game state keeps
// the game folder. Returns the folder handed over ("" for none).
std::string cacheStoreInstallFolder();
