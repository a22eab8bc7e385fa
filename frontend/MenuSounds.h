#pragma once

// The four sound players that every menu screen shares: the looping menu
// music and the back, click and reset sounds. The main menu creates them
// once per process; they are kept off the audio manager's list, so that the
// manager's operations over all players (pause, stop, release, volume) leave
// them alone, and they live until the process ends. Main thread only.

class AudioMgr;
class AudioPlayer;

// Null until the main menu has created them.
extern AudioPlayer* menuMusicPlayer;
extern AudioPlayer* backSoundPlayer;
extern AudioPlayer* clickSoundPlayer;
extern AudioPlayer* resetSoundPlayer;

// Creates the four players, in that order, when they do not exist yet: each
// from its file "./game/OGG/<name>.ogg", at 44100 Hz, the music looping, each
// taken off the manager's list at once. The other screens then reach them
// through the screen links' menu sound hooks.
void createMenuSoundPlayers();

// Plays the player's sound from its beginning: a player that is still playing
// is stopped first, so no earlier channel is left playing out of reach. A
// player that does not exist plays nothing.
void playFromBeginning(AudioPlayer* player);

// The manager that creates the players: the process-wide audio manager unless
// one is set (null restores it). Forgetting the players leaves them to their
// owner and lets the next creation make new ones.
void setMenuAudioManager(AudioMgr* manager);
void forgetMenuSoundPlayers();
