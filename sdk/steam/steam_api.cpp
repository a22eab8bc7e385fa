/*
 * Implements the Steam entry points on top of an in-process FakeSteamClient. One shared state
 * holds the installed client, the connected flag and the callback registrations. A client has to
 * be installed before SteamAPI_Init can connect; from then on the accessors hand out static
 * interface objects, whose methods look the connected client up again on each call. Requests leave
 * records in the client's queue, and SteamAPI_RunCallbacks takes them out and passes them to the
 * receivers registered for their identifier.
 */
#include "steam_api.h"
#include "steam_fake.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using steamfake::FakeSteamClient;

// The receiver is not owned, so it must be unregistered before it is destroyed; CCallback does
// this in its destructor.
struct Registration {
    CCallbackBase* receiver;
    int callbackId;
};

// Registrations are independent of the connection: they survive both a shutdown and a change of
// client.
struct SteamState {
    FakeSteamClient* client = nullptr; // installed client, if any
    bool connected = false;            // SteamAPI_Init succeeded and no shutdown since
    std::vector<Registration> registrations;
};

// The state is built on first use, so a CCallback with static storage in another source file can
// register during start-up regardless of initialisation order.
SteamState& state()
{
    static SteamState instance;
    return instance;
}

// The client the accessors serve: only while connected.
FakeSteamClient* connectedClient()
{
    SteamState& s = state();
    return s.connected ? s.client : nullptr;
}

// Both fields must match, so a receiver that has moved to another identifier no longer counts for
// the old one.
bool isRegistered(CCallbackBase* receiver, int callbackId)
{
    const auto& regs = state().registrations;
    return std::any_of(regs.begin(), regs.end(),
                       [&](const Registration& r) { return r.receiver == receiver && r.callbackId == callbackId; });
}

// The named achievement of the connected client; none without a client (an
// interface pointer kept past SteamAPI_Shutdown fails safely).
steamfake::Achievement* findAchievement(const char* name)
{
    FakeSteamClient* client = connectedClient();
    if (client == nullptr || name == nullptr) {
        return nullptr;
    }
    // The match is exact and case-sensitive, and the first hit wins. The result points into the
    // client's vector, so it must not be kept across changes to that vector.
    for (auto& achievement : client->achievements) {
        if (achievement.apiName == name) {
            return &achievement;
        }
    }
    return nullptr;
}

std::uint64_t gameIdOf(const FakeSteamClient& client)
{
    return static_cast<std::uint64_t>(client.appId);
}

class Utils final : public ISteamUtils {
public:
    AppId_t GetAppID() override
    {
        const FakeSteamClient* client = connectedClient();
        return client ? client->appId : 0;
    }
};

class Apps final : public ISteamApps {
public:
    const char* GetCurrentGameLanguage() override
    {
        const FakeSteamClient* client = connectedClient();
        // The pointer refers to the client's own string and holds only until that string changes
        // or the client is destroyed.
        return client ? client->gameLanguage.c_str() : "";
    }
    const char* GetAvailableGameLanguages() override
    {
        const FakeSteamClient* client = connectedClient();
        return client ? client->availableLanguages.c_str() : "";
    }

    std::uint32_t GetAppInstallDir(AppId_t appId, char* folder, std::uint32_t bufferSize) override
    {
        if (folder == nullptr || bufferSize == 0) {
            return 0;
        }
        // Terminated before the remaining checks, so a caller that ignores a return of 0 still
        // finds an empty string.
        folder[0] = '\0';
        const FakeSteamClient* client = connectedClient();
        if (client == nullptr || appId != client->appId || client->installDir.empty()) {
            return 0;
        }
        // bufferSize is at least 1 here, so the subtraction cannot wrap. A 10-character path and
        // an 8-byte buffer copy 7 characters and return 8.
        const std::size_t length = std::min<std::size_t>(client->installDir.size(), bufferSize - 1);
        std::memcpy(folder, client->installDir.data(), length);
        folder[length] = '\0';
        return static_cast<std::uint32_t>(length + 1);
    }
};

class User final : public ISteamUser {
public:
    bool BLoggedOn() override
    {
        const FakeSteamClient* client = connectedClient();
        return client != nullptr && client->loggedOn;
    }
};

class UserStats final : public ISteamUserStats {
public:
    bool RequestCurrentStats() override
    {
        FakeSteamClient* client = connectedClient();
        if (client == nullptr) {
            return false;
        }
        // Counted before the log-on test, so refused requests show up in the count as well.
        ++client->statsRequests;
        if (!client->loggedOn) {
            return false;
        }
        // With answers switched off the request still succeeds but no record follows, which
        // imitates a reply that never comes.
        if (client->answerStatsRequests) {
            client->queueCallback(UserStatsReceived{gameIdOf(*client), k_EResultOK, client->userId});
        }
        return true;
    }

    bool GetAchievement(const char* name, bool* achieved) override
    {
        const steamfake::Achievement* achievement = findAchievement(name);
        // On failure *achieved is left untouched, so callers must look at the return value first.
        if (achievement == nullptr || achieved == nullptr) {
            return false;
        }
        *achieved = achievement->achieved;
        return true;
    }

    const char* GetAchievementDisplayAttribute(const char* name, const char* key) override
    {
        const steamfake::Achievement* achievement = findAchievement(name);
        if (achievement == nullptr || key == nullptr) {
            return "";
        }
        if (std::strcmp(key, "name") == 0) {
            return achievement->displayName.c_str();
        }
        if (std::strcmp(key, "desc") == 0) {
            return achievement->description.c_str();
        }
        return "";
    }

    bool SetAchievement(const char* name) override
    {
        steamfake::Achievement* achievement = findAchievement(name);
        if (achievement == nullptr) {
            return false;
        }
        achievement->achieved = true;
        // The client cannot be null here, since findAchievement just found an entry in it. Setting
        // the same achievement twice records its name twice.
        connectedClient()->achievementsSet.push_back(achievement->apiName);
        return true;
    }

    bool StoreStats() override
    {
        FakeSteamClient* client = connectedClient();
        if (client == nullptr) {
            return false;
        }
        ++client->storeRequests;
        if (!client->loggedOn) {
            return false;
        }
        client->queueCallback(UserStatsStored{gameIdOf(*client), k_EResultOK});
        return true;
    }
};

// These objects hold no data of their own, so a pointer obtained from an accessor stays valid
// after shutdown and serves whichever client is connected later.
Utils utilsInterface;
Apps appsInterface;
User userInterface;
UserStats userStatsInterface;

} // namespace

namespace steamfake {

void installClient(FakeSteamClient* client)
{
    SteamState& s = state();
    s.client = client;
    // A new client is not connected until SteamAPI_Init is called again.
    s.connected = false;
}

} // namespace steamfake

void SteamAPI_RegisterCallback(CCallbackBase* receiver, int callbackId)
{
    if (receiver == nullptr) {
        return;
    }
    // Removing the old entry first keeps one registration per receiver. It also puts a
    // re-registered receiver last in the delivery order.
    SteamAPI_UnregisterCallback(receiver);
    state().registrations.push_back(Registration{receiver, callbackId});
}

void SteamAPI_UnregisterCallback(CCallbackBase* receiver)
{
    auto& regs = state().registrations;
    regs.erase(std::remove_if(regs.begin(), regs.end(), [&](const Registration& r) { return r.receiver == receiver; }),
               regs.end());
}

bool SteamAPI_Init()
{
    SteamState& s = state();
    s.connected = s.client != nullptr;
    return s.connected;
}

void SteamAPI_Shutdown()
{
    // The client's queue is kept, so undelivered records go out if the same client is connected
    // again.
    state().connected = false;
}

void SteamAPI_RunCallbacks()
{
    FakeSteamClient* client = connectedClient();
    if (client == nullptr) {
        return;
    }
    // Only the records waiting now: those a receiver causes wait for the next run.
    std::size_t waiting = client->pending.size();
    // With two records waiting, a receiver of the first that calls StoreStats adds a third, which
    // stays for the next run. The empty test covers a receiver that drains the queue itself, for
    // example through a nested call.
    while (waiting-- > 0 && !client->pending.empty()) {
        // The record leaves the queue before delivery, so receivers may change the queue freely. A
        // record without a receiver is dropped.
        FakeSteamClient::Pending record = std::move(client->pending.front());
        client->pending.pop_front();
        // A receiver may unregister itself or others while it runs.
        std::vector<Registration> receivers;
        for (const Registration& r : state().registrations) {
            if (r.callbackId == record.callbackId) {
                receivers.push_back(r);
            }
        }
        // Walks the copy because a receiver may alter the registration list. The check before each
        // delivery skips receivers removed meanwhile, which may already be destroyed; those added
        // meanwhile do not get this record.
        for (const Registration& r : receivers) {
            if (isRegistered(r.receiver, r.callbackId)) {
                record.deliver(r.receiver);
            }
            // The old client may be gone by now, so its pointer is only compared, not followed.
            if (connectedClient() != client) {
                return; // shut down or replaced by a receiver
            }
        }
    }
}

ISteamUtils* SteamUtils()
{
    return connectedClient() != nullptr ? &utilsInterface : nullptr;
}

ISteamApps* SteamApps()
{
    return connectedClient() != nullptr ? &appsInterface : nullptr;
}

ISteamUser* SteamUser()
{
    return connectedClient() != nullptr ? &userInterface : nullptr;
}

ISteamUserStats* SteamUserStats()
{
    return connectedClient() != nullptr ? &userStatsInterface : nullptr;
}
