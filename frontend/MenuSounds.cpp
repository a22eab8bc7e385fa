/*
 * Creates the shared menu players and publishes them to the other screens as hooks.
 * createMenuSoundPlayers walks one table that ties each global pointer to its file and loop
 * setting, filling only the pointers that are null, so calling it again is harmless. A replacement
 * manager has to be set before that call to have any effect on the players.
 */
#include "MenuSounds.h"

#include "ScreenLinks.h"
#include "audio/AudioMgr.h"
#include "audio/AudioPlayer.h"
#include "audio/Qm_AudioMgr.h"

#include <string>

AudioPlayer* menuMusicPlayer = nullptr;
AudioPlayer* backSoundPlayer = nullptr;
AudioPlayer* clickSoundPlayer = nullptr;
AudioPlayer* resetSoundPlayer = nullptr;

namespace {

constexpr float kMenuSoundFrequency = 44100.0f;

struct MenuSound {
    // Points at the global itself, so the table can both test and fill it.
    AudioPlayer** player;
    const char* file;
    bool loop;
};

// In the order of creation.
const MenuSound kMenuSounds[] = {
    {&menuMusicPlayer, "game/OGG/menu.ogg", true},
    {&backSoundPlayer, "game/OGG/menu_option_back.ogg", false},
    {&clickSoundPlayer, "game/OGG/menu_option_click.ogg", false},
    {&resetSoundPlayer, "game/OGG/menu_option_reset.ogg", false},
};

AudioMgr* chosenManager = nullptr;

AudioMgr* menuAudioManager()
{
    return chosenManager != nullptr ? chosenManager : Singleton<Qm_AudioMgr>::getInstance();
}

} // namespace

void createMenuSoundPlayers()
{
    AudioMgr* manager = menuAudioManager();
    // Starting the sound system twice does nothing; the menu may come before
    // anything else has started it.
    manager->init();
    for (const MenuSound& sound : kMenuSounds) {
        if (*sound.player != nullptr) {
            continue;
        }
        const std::string path = std::string(".") + "/" + sound.file;
        AudioPlayer* player = manager->createPlayerWithFile(path.c_str(), 0);
        player->setFrequency(kMenuSoundFrequency);
        if (sound.loop) {
            player->setLoop(true);
        }
        // Only the manager's list lets go of the player here; the global keeps it in use
        // afterwards.
        manager->removePlayer(player);
        *sound.player = player;
    }
    // The hooks capture nothing and read the globals when they run, so they follow players that
    // are forgotten and created anew.
    setMenuSoundHooks({[] { playFromBeginning(clickSoundPlayer); }, [] { playFromBeginning(backSoundPlayer); },
                       [] {
                           if (menuMusicPlayer != nullptr) {
                               menuMusicPlayer->stop();
                           }
                       },
                       [] { playFromBeginning(resetSoundPlayer); }});
}

void playFromBeginning(AudioPlayer* player)
{
    if (player == nullptr) {
        return;
    }
    // A paused player is stopped as well, so that play starts over instead of resuming midway.
    if (player->isPlaying() || player->isPaused()) {
        player->stop();
    }
    player->play();
}

void setMenuAudioManager(AudioMgr* manager)
{
    chosenManager = manager;
}

void forgetMenuSoundPlayers()
{
    for (const MenuSound& sound : kMenuSounds) {
        *sound.player = nullptr;
    }
}
