#pragma once

// An in-process Steam client for tests. Installing one makes SteamAPI_Init
// succeed; the accessors then serve this client's state until SteamAPI_Shutdown
// or until it is removed. Callback records wait in its queue until
// SteamAPI_RunCallbacks delivers them.

#include "steam_api.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace steamfake {

struct Achievement {
    std::string apiName;
    bool achieved = false;
    std::string displayName; // attribute "name"
    std::string description; // attribute "desc"
};

struct FakeSteamClient {
    AppId_t appId = 480;
    std::string gameLanguage = "english";
    std::string availableLanguages = "english,french,italian,german,spanish";
    std::string installDir; // empty: the application is not installed
    bool loggedOn = true;
    std::uint64_t userId = 76561190000000001ull;
    // When set, RequestCurrentStats answers with a UserStatsReceived record
    // (this client's application, result OK, this user).
    bool answerStatsRequests = true;
    std::vector<Achievement> achievements;

    // What the program asked of the client.
    int statsRequests = 0;
    int storeRequests = 0;
    std::vector<std::string> achievementsSet;

    // Puts a record in the queue; it reaches the receivers registered for its
    // identifier at the next SteamAPI_RunCallbacks.
    template <class Record> void queueCallback(const Record& record)
    {
        pending.push_back(Pending{Record::kCallbackId,
                                  [copy = Record(record)](CCallbackBase* receiver) mutable { receiver->Run(&copy); }});
    }

    struct Pending {
        int callbackId;
        std::function<void(CCallbackBase*)> deliver;
    };
    std::deque<Pending> pending;
};

// Makes the client the one SteamAPI_Init connects to (null: no client). The
// caller keeps it alive while it is installed. Installing ends any connection.
void installClient(FakeSteamClient* client);

} // namespace steamfake
