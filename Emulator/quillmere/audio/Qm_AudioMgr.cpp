/*
 * Runs the FMOD system and applies stop, pause and release to the registered players. Sounds can
 * load once init() has set up the system; without one, update() does nothing. Created players join
 * the list and leave it through destroyPlayer() or their own destructor.
 */
#include "audio/Qm_AudioMgr.h"

#include "QmLog.h"
#include "audio/Qm_AudioPlayer.h"

#include "fmod_errors.h"

#include <vector>

bool fmodSucceeded(FMOD_RESULT result, const char* call, const char* subject)
{
    if (result == FMOD_OK)
        return true;
    // The subject must not be null: its first character decides whether ": " is printed.
    qmLog("FMOD error! (%d) %s in %s%s%s", int(result), FMOD_ErrorString(result), call, *subject != 0 ? ": " : "",
          subject);
    return false;
}

Qm_AudioMgr* Qm_AudioMgr::instance()
{
    static Qm_AudioMgr manager;
    return &manager;
}

Qm_AudioMgr::Qm_AudioMgr() { registerInstance(this); }

Qm_AudioMgr::~Qm_AudioMgr()
{
    // Set before the players go, so their failing FMOD calls are not logged; their sounds are
    // released before the system that made them.
    shuttingDown_ = true;
    releaseAll();
    if (system_ != nullptr)
        FMOD_System_Release(system_); // at exit a failure changes nothing
    system_ = nullptr;
    initialised_ = false;
    unregisterInstance(this);
}

void Qm_AudioMgr::init()
{
    if (initialised_)
        return;
    // Tried once: a sound system that cannot start leaves the program silent
    // (every later load is refused and logged), and a second init does nothing.
    initialised_ = true;
    if (!fmodSucceeded(FMOD_System_Create(&system_), "FMOD_System_Create")) {
        system_ = nullptr;
        return;
    }
    // A refused output type skips FMOD_System_Init; either failure leaves system_ null.
    if (!fmodSucceeded(FMOD_System_SetOutput(system_, FMOD_OUTPUTTYPE_DSOUND), "FMOD_System_SetOutput") ||
        !fmodSucceeded(FMOD_System_Init(system_, kMaxChannels, FMOD_INIT_NORMAL, nullptr), "FMOD_System_Init")) {
        FMOD_System_Release(system_);
        system_ = nullptr;
    }
}

void Qm_AudioMgr::releaseAll()
{
    // A copy, because each delete shifts players_ down: with entry 0 deleted, entry 1 would take
    // its place and an index loop would skip it.
    std::vector<AudioPlayer*> registered;
    for (uint16_t i = 0; i < players_.count(); ++i)
        registered.push_back(players_.at(i));
    for (AudioPlayer* player : registered) {
        // Stopped before unload(), which clears the path, so a failed stop can still be logged
        // with the file's name.
        player->stop();
        player->unload();
        delete player; // its destructor takes it off the list
    }
    players_.clear();
}

void Qm_AudioMgr::update()
{
    if (system_ != nullptr)
        fmodSucceeded(FMOD_System_Update(system_), "FMOD_System_Update");
}

AudioPlayer* Qm_AudioMgr::createPlayerWithFile(const char* path, int)
{
    AudioPlayer* player = createPlayer();
    player->load(path);
    return player;
}

AudioPlayer* Qm_AudioMgr::createPlayer()
{
    Qm_AudioMgr* manager = instance();
    auto* player = new Qm_AudioPlayer(manager);
    manager->addPlayer(player);
    return player;
}

void Qm_AudioMgr::destroyPlayer(AudioPlayer* player)
{
    if (player == nullptr)
        return;
    player->stop();
    player->unload();
    // The owner's later delete calls removePlayer() again, which then finds nothing.
    removePlayer(player);
}

void Qm_AudioMgr::setFlag(bool flag) { flag_ = flag; }

void Qm_AudioMgr::stopAll()
{
    for (uint16_t i = 0; i < players_.count(); ++i)
        players_.at(i)->stop();
}

void Qm_AudioMgr::pauseEvery()
{
    for (uint16_t i = 0; i < players_.count(); ++i)
        players_.at(i)->pause();
}

void Qm_AudioMgr::resume()
{
    resumePaused();
    update();
}

void Qm_AudioMgr::pause()
{
    pausePlaying();
    update();
}
