// What the VM's sound and music requests play: the sample tables, the
// remaster's variants by ambience, and the one music player.
#include "CQmInterface.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmSfxPlayer.h"
#include "QmTrace.h"
#include "audio/AudioPlayer.h"
#include "audio/Qm_AudioMgr.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

// Turns the VM's sound and music numbers into file names: a sound becomes an entry in
// soundRequests, a music track a player started at once. Sound names come from two maps,
// commonSamples, filled once, and partSamples, refilled when the current part changes; a request
// points into them. Music steers sound: an ambience track sets ambienceKind, which later picks the
// variant of a remastered sound. Starting a track first drops the player in musicPlayerHolder, so
// the holder has one at a time.
AudioPlayer* musicPlayer = nullptr;

namespace {

// The name of the track the music player plays, for the trace.
std::string musicTrackName;

struct VariantName {
    int32_t id;
    const char* name;
};

constexpr int32_t kCommonSampleIds[] = {82, 85, 86,  87,  88,  89,  90,  91,  92,  93,  94,
                                        96, 99, 102, 107, 108, 112, 116, 117, 121, 122, 163};

// remasteredVariant adds a random offset to the first id of a group, so the ids of a group must
// stay consecutive and keep this order.
constexpr VariantName kCommonVariants[] = {
    {10001, "file085-EX-1"}, {10002, "file085-EX-2"}, {10003, "file085-IN-1"}, {10004, "file085-IN-2"},
    {10005, "file096-EX-1"}, {10006, "file096-EX-2"}, {10007, "file096-EX-3"}, {10008, "file096-GR-1"},
    {10009, "file096-GR-2"}, {10010, "file096-GR-3"}, {10011, "file096-IN-1"}, {10012, "file096-IN-2"},
    {10013, "file096-IN-3"}, {10014, "file163-EX-1"}, {10015, "file163-GR-1"}, {10016, "file163-IN-1"},
};

constexpr VariantName kPart16002Variants[] = {
    {10017, "file081-EX-1"},
    {10018, "file081-EX-2"},
    {10019, "file081-EX-3"},
};

struct PartSampleTable {
    int32_t part;
    // The list does not own its numbers; it refers to an array that lasts as long as the static
    // table below.
    std::initializer_list<int32_t> ids;
};

// An id may stand under several parts, as 8 does under three; a part without a row gets an empty
// table.
const PartSampleTable kPartSampleTables[] = {
    {QmEngine::kPart16001, {3, 5, 8, 9, 10, 11, 12, 149, 146, 13, 14, 15, 44, 51, 54, 60, 63, 64, 65, 177}},
    {QmEngine::kPart16002, {8,  32, 16, 45,  147, 153, 154, 46, 47, 48, 165, 167, 49, 50, 53,  57,
                            58, 60, 61, 148, 62,  152, 74,  75, 77, 78, 79,  80,  81, 84, 151, 166}},
    {QmEngine::kPart16003, {97, 98, 157, 100, 101, 103, 104, 162, 113, 114, 115, 154}},
    {QmEngine::kPart16004,
     {66, 156, 95, 160, 161, 106, 109, 110, 111, 114, 119, 158, 159, 120, 164, 123, 124, 136, 176}},
    {QmEngine::kPart16005, {132, 150, 139, 140, 142, 170, 171, 172, 173}},
    {QmEngine::kPart16006, {48, 95, 103, 141, 174, 175}},
    {QmEngine::kPart16007, {8, 14, 15, 55, 56, 168, 169}},
};

constexpr int32_t kPartWithVariants = QmEngine::kPart16002;
constexpr float kMusicFrequency = 44100.0f;

// Ambience kinds, named after the suffixes of their variant files.
constexpr int32_t kAmbienceExterior = 1; // "EX"
constexpr int32_t kAmbienceInterior = 2; // "IN"
constexpr int32_t kAmbienceGrotto = 3;   // "GR"
constexpr int16_t kAmbienceExteriorTrack = 5005;
constexpr int16_t kAmbienceGrottoTrack = 5006;

std::string classicSampleName(int32_t id)
{
    // Sixteen bytes hold "file", the longest int (11 characters) and the terminator exactly. Id 8
    // gives "file008".
    char name[16];
    std::snprintf(name, sizeof name, "file%03d", static_cast<int>(id));
    return name;
}

// The remastered variant a sound id is replaced by in the current ambience;
// rand is the run-time library's generator, never seeded.
int32_t remasteredVariant(int32_t id, int32_t ambience)
{
    switch (id) {
    case 81:
        // Gives 10017 to 10019, names that are loaded only with part 16002, the one part that
        // lists 81.
        return 10017 + std::rand() % 3;
    case 85:
        // This sound has no grotto files, so a grotto uses the interior pair 10003 and 10004.
        return (ambience == kAmbienceExterior ? 10001 : 10003) + std::rand() % 2;
    case 96:
        if (ambience == kAmbienceExterior) {
            return 10005 + std::rand() % 3;
        }
        return (ambience == kAmbienceInterior ? 10011 : 10008) + std::rand() % 3;
    case 163:
        if (ambience == kAmbienceExterior) {
            return 10014;
        }
        return ambience == kAmbienceInterior ? 10016 : 10015;
    default:
        return id;
    }
}

// Uses find, because operator[] would add an empty name for an unknown id. The result points at
// the map's own string and ends with that entry.
const std::string* findName(const std::map<int32_t, std::string>& table, int32_t id)
{
    auto found = table.find(id);
    return found == table.end() ? nullptr : &found->second;
}

} // namespace

// The manager lets go of the player before it is deleted; the null afterwards makes a second call
// do nothing.
void destroyMusicPlayer()
{
    if (musicPlayer != nullptr) {
        Qm_AudioMgr::instance()->destroyPlayer(musicPlayer);
        delete musicPlayer;
        musicPlayer = nullptr;
    }
}

// Runs once until clearSfxTables resets samplesPreloaded. Classic and variant names are both
// cached, so either setting of musicRemastering finds its sample.
void QmGameState::buildCommonSfxTable()
{
    if (samplesPreloaded) {
        return;
    }
    for (int32_t id : kCommonSampleIds) {
        commonSamples[id] = classicSampleName(id);
    }
    for (const VariantName& variant : kCommonVariants) {
        commonSamples[variant.id] = variant.name;
    }
    for (const auto& [id, name] : commonSamples) {
        startAudio().cacheSample(name);
    }
    samplesPreloaded = true;
}

// The names are needed to unload, so the map is cleared last. With an empty map samplePlayer is
// not touched and may still be null.
void QmGameState::unloadPartSfxTable()
{
    for (const auto& [id, name] : partSamples) {
        samplePlayer->unloadSample(name);
    }
    partSamples.clear();
}

// Does nothing while the part is unchanged, so it can be called repeatedly. On a change the old
// part's samples are unloaded before the map is refilled.
void QmGameState::buildPartSfxTable()
{
    if (currentInterface == nullptr || !currentInterface->engine) {
        return;
    }
    const int32_t part = currentInterface->engine->currentPart;
    if (part == sampleTablePart) {
        return;
    }
    unloadPartSfxTable();
    sampleTablePart = part;
    for (const PartSampleTable& table : kPartSampleTables) {
        if (table.part == part) {
            for (int32_t id : table.ids) {
                partSamples[id] = classicSampleName(id);
            }
        }
    }
    if (part == kPartWithVariants) {
        for (const VariantName& variant : kPart16002Variants) {
            partSamples[variant.id] = variant.name;
        }
    }
    for (const auto& [id, name] : partSamples) {
        startAudio().cacheSample(name);
    }
}

// Playback is stopped before the samples it uses are unloaded, and the players are released last.
// Resetting samplesPreloaded lets buildCommonSfxTable fill its map again.
void QmGameState::clearSfxTables()
{
    if (samplePlayer) {
        samplePlayer->manager()->stopAll();
        samplePlayer->running = false;
    }
    samplesPreloaded = false;
    if (samplePlayer) {
        samplePlayer->unloadAll();
    }
    commonSamples.clear();
    partSamples.clear();
    // Every player still registered is deleted next; a music player left
    // playing by a caller goes with them, so the holder must not keep it.
    *musicPlayerHolder = nullptr;
    audioManager->releaseAll();
}

// Writes the one slot of the channel, so a second request on the same channel overwrites the
// first. The trace shows the number asked for, before a variant is chosen.
void QmGameState::requestSound(int32_t resourceId, float volume, float frequency, bool loop, int32_t channel)
{
    qmTrace("sound %d volume %.3f frequency %.0f loop %d channel %d", resourceId, volume, frequency, loop ? 1 : 0,
            channel);
    const int32_t id = musicRemastering ? remasteredVariant(resourceId, ambienceKind) : resourceId;
    const bool variant = id > kLastClassicSampleId;
    if (variant) {
        // A variant ignores the VM's frequency and takes the output rate: 85 outdoors becomes
        // 10001 or 10002 and is requested at sampleRate.
        frequency = static_cast<float>(sampleRate);
    }
    const std::string* name = findName(commonSamples, id);
    if (name == nullptr) {
        name = findName(partSamples, id);
    }
    // An unknown id, such as 97 while part 16001 is loaded, or a bad channel leaves the slot as it
    // was.
    if (name == nullptr || channel < 0 || channel >= kSoundChannelCount) {
        return;
    }
    SoundRequest& request = soundRequests[size_t(channel)];
    request.command = kSoundPlay;
    request.channel = channel;
    request.name = name;
    request.resourceId = resourceId;
    request.volume = volume;
    request.frequency = frequency;
    request.loop = loop ? 1 : 0;
    request.variant = variant ? 1 : 0;
}

// The intro exists in both forms, the ending only as the original and ambiences only remastered.
// Other combinations give nullopt, which requestMusic ignores.
std::optional<QmGameState::MusicTrack> QmGameState::musicTrack(int16_t id) const
{
    if (id == kMusicIntro) {
        return MusicTrack{musicRemastering ? "Intro_Brightwell" : "original/intro", false};
    }
    if (id == kMusicEnding && !musicRemastering) {
        return MusicTrack{"original/ending", false};
    }
    if (id >= kFirstAmbience && id <= kLastAmbience && musicRemastering) {
        char name[16];
        std::snprintf(name, sizeof name, "amb%03d", static_cast<int>(id));
        // Id 5005 gives "amb5005"; every ambience loops except the last.
        return MusicTrack{name, id != kLastAmbience};
    }
    return std::nullopt;
}

void QmGameState::requestMusic(int16_t id)
{
    qmTrace("music %d", id);
    // Asking for the current track again must not restart it.
    if (id == musicId) {
        return;
    }
    if (id == kMusicStop) {
        stopMusic();
        return;
    }
    std::optional<MusicTrack> track = musicTrack(id);
    // The music already playing goes on, and musicId still names it.
    if (!track) {
        return;
    }
    playMusicNamed(track->name, track->loop);
    musicId = id;
    // Only ambience tracks change the kind; the intro or ending leaves the previous one in force.
    if (id >= kFirstAmbience && id <= kLastAmbience) {
        ambienceKind = id == kAmbienceExteriorTrack ? kAmbienceExterior
                       : id == kAmbienceGrottoTrack ? kAmbienceGrotto
                                                    : kAmbienceInterior;
    }
}

void QmGameState::playMusicNamed(const std::string& name, bool loop)
{
    playOggMusic(name, loop);
}

namespace {

void dropMusicPlayer(AudioPlayer** holder, Qm_AudioMgr* manager)
{
    if (*holder == nullptr) {
        return;
    }
    manager->destroyPlayer(*holder);
    delete *holder;
    *holder = nullptr;
    qmTrace("music stopped %s", musicTrackName.c_str());
}

} // namespace

// The old player is dropped while musicTrackName still holds its name, so the "music stopped"
// trace names the right track; the new name is stored after that.
void QmGameState::playOggMusic(const std::string& name, bool loop)
{
    startAudio();
    dropMusicPlayer(musicPlayerHolder, audioManager);
    const std::string path = gamePath + "/OGG/" + name + ".ogg";
    AudioPlayer* player = audioManager->createPlayerWithFile(path.c_str(), 0);
    *musicPlayerHolder = player;
    musicTrackName = name;
    player->setVolume(volume);
    player->setLoop(loop);
    player->setFrequency(kMusicFrequency);
    player->play();
    qmTrace("music started %s loop %d", name.c_str(), loop ? 1 : 0);
}

// Sounds fall back to interior variants, and musicId -1 lets the track that was just stopped be
// requested again.
void QmGameState::stopMusic()
{
    dropMusicPlayer(musicPlayerHolder, audioManager);
    ambienceKind = kAmbienceInterior;
    musicId = -1;
}
