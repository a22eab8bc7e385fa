#pragma once

// The Steam client services the program uses: start and end of the API,
// callback delivery, and the four interfaces (utilities, applications, user,
// user statistics). Without a Steam client, SteamAPI_Init fails and every
// accessor returns null; callers then go without.

#include <cstdint>

using AppId_t = std::uint32_t;

// Result codes carried by the callback records.
enum EResult : std::int32_t {
    k_EResultOK = 1,
    k_EResultFail = 2,
};

// Callback records, delivered by SteamAPI_RunCallbacks to the receivers
// registered for their identifier.

// The current statistics and achievements of the user have arrived.
struct UserStatsReceived {
    static constexpr int kCallbackId = 1101;
    std::uint64_t gameId;
    EResult result;
    std::uint64_t userId;
};

// A StoreStats request has been carried out.
struct UserStatsStored {
    static constexpr int kCallbackId = 1102;
    std::uint64_t gameId;
    EResult result;
};

// An achievement has been stored on the server.
struct UserAchievementStored {
    static constexpr int kCallbackId = 1103;
    std::uint64_t gameId;
    char achievementName[128];
};

// A receiver of one kind of callback record.
class CCallbackBase {
public:
    virtual ~CCallbackBase() = default;
    // Called with a pointer to the record of the identifier it was registered for.
    virtual void Run(void* record) = 0;
};

// Registers the receiver for the callback identifier; a receiver holds one
// registration, a second call moves it to the new identifier.
void SteamAPI_RegisterCallback(CCallbackBase* receiver, int callbackId);
// Removes the receiver's registration, if any.
void SteamAPI_UnregisterCallback(CCallbackBase* receiver);

// Connects to the Steam client; false when there is none.
bool SteamAPI_Init();
// Disconnects; the accessors return null afterwards.
void SteamAPI_Shutdown();
// Delivers the callback records that are waiting to their registered receivers.
// Callbacks reach receivers only inside this call.
void SteamAPI_RunCallbacks();

class ISteamUtils {
public:
    virtual AppId_t GetAppID() = 0;

protected:
    ~ISteamUtils() = default;
};

class ISteamApps {
public:
    // Lower-case English name of the language the user chose for the game
    // ("english", "french", "german", ...), NUL-terminated.
    virtual const char* GetCurrentGameLanguage() = 0;
    // Comma-separated lower-case names of the languages the game offers.
    virtual const char* GetAvailableGameLanguages() = 0;
    // Writes the install folder of the application, NUL-terminated and cut to
    // fit, into folder (bufferSize bytes); returns the number of bytes written
    // including the terminator, 0 when the application is unknown or the
    // buffer has no room.
    virtual std::uint32_t GetAppInstallDir(AppId_t appId, char* folder, std::uint32_t bufferSize) = 0;

protected:
    ~ISteamApps() = default;
};

class ISteamUser {
public:
    virtual bool BLoggedOn() = 0;

protected:
    ~ISteamUser() = default;
};

class ISteamUserStats {
public:
    // Asks for the user's statistics; the answer arrives as UserStatsReceived.
    virtual bool RequestCurrentStats() = 0;
    // Unlocked state of the achievement; false when the name is unknown.
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    // Display attribute ("name", "desc", ...) of the achievement, always a
    // NUL-terminated string; "" when unknown.
    virtual const char* GetAchievementDisplayAttribute(const char* name, const char* key) = 0;
    virtual bool SetAchievement(const char* name) = 0;
    // Sends the changed statistics; completion arrives as UserStatsStored.
    virtual bool StoreStats() = 0;

protected:
    ~ISteamUserStats() = default;
};

ISteamUtils* SteamUtils();
ISteamApps* SteamApps();
ISteamUser* SteamUser();
ISteamUserStats* SteamUserStats();

// A member function of a receiver bound to one callback record type: registered
// on construction, unregistered on destruction.
template <class Receiver, class Record> class CCallback final : public CCallbackBase {
public:
    using Function = void (Receiver::*)(Record*);

    CCallback(Receiver* receiver, Function function) : receiver_(receiver), function_(function)
    {
        SteamAPI_RegisterCallback(this, Record::kCallbackId);
    }
    ~CCallback() override { SteamAPI_UnregisterCallback(this); }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    void Run(void* record) override { (receiver_->*function_)(static_cast<Record*>(record)); }

private:
    Receiver* receiver_;
    Function function_;
};
