/*
 * Keeps WAV images, unpacked from gzip files, in a cache by name, plays them on four channels
 * through a pool of 28 slots, and saves and restores that state. A sample must be cached before
 * playSample can use it; playing ends the channel's old sound, takes the lowest free slot and
 * binds the channel to it. A slot can outlive its binding when a no-cut sound plays on, and
 * releaseFinished collects it later. For a save state, checkState walks the block first and
 * readState then applies it, with the cache already filled.
 */
#include "QmSfxPlayer.h"

#include "QmLog.h"
#include "QmResources.h"
#include "QmSaveState.h"
#include "QmTrace.h"
#include "audio/AudioPlayer.h"
#include "audio/Qm_AudioMgr.h"
#include "audio/Qm_AudioPlayer.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Compared with a slot's resourceId. The 0 of a slot restored from a save state is not in the
// list, so such a sound is cut like an ordinary one.
const std::array<int32_t, 29> noCutSoundIds = {81,  82,  85,  86,  87,  88,  90,  91,  92,  93,
                                               94,  96,  99,  100, 107, 108, 115, 116, 117, 120,
                                               121, 122, 147, 153, 154, 163, 167, 168, 175};

namespace {

// Where the channel count and the sample rate lie in a "fmt " chunk, counted
// from its tag, and the bytes the chunk must hold to have both.
constexpr size_t kFmtChannelsOffset = 10;
// Tag (4), chunk length (4), format code (2) and channel count (2) come before the rate.
constexpr size_t kFmtRateOffset = 12;
constexpr size_t kFmtNeededSize = 16;
// The four-byte tag and the 32-bit length after it.
constexpr size_t kChunkHeaderSize = 8;

uint16_t readLittleEndian16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

uint32_t readLittleEndian32(const uint8_t* bytes)
{
    // Each byte is widened before its shift; a plain byte would be promoted to a signed int, and
    // shifting it by 24 could run into the sign bit.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The offset of the first `tag` found from offset 1 that is followed by at
// least `needed` bytes of the image (the tag included), or 0 for none.
size_t findTag(const std::vector<uint8_t>& image, const char* tag, size_t needed)
{
    // The scan tries every byte offset and does not walk the chunks. It starts at 1 so that 0 can
    // mean none. The bound lets callers read up to `needed` bytes from the result without another
    // test: with 16 needed, the last offset tried in a 60-byte image is 44.
    for (size_t at = 1; at + needed <= image.size(); ++at) {
        if (std::memcmp(image.data() + at, tag, 4) == 0) {
            return at;
        }
    }
    return 0;
}

float rateRatio(uint32_t rate)
{
    // For whole numbers the two bounds leave exactly 22050, and below exactly 44100. Any other
    // rate gets the factor 1, so its requested frequency is used unscaled.
    if (rate > 22049 && rate < 22051) {
        return QmSfxPlayer::kRateRatio22050;
    }
    if (rate > 44099 && rate < 44101) {
        return QmSfxPlayer::kRateRatio44100;
    }
    return 1.0f;
}

bool isNoCutSound(int32_t resourceId)
{
    return std::find(noCutSoundIds.begin(), noCutSoundIds.end(), resourceId) != noCutSoundIds.end();
}

bool isChannel(int32_t channel)
{
    return channel >= 0 && channel < QmSfxPlayer::kChannelCount;
}

} // namespace

QmSfxPlayer::QmSfxPlayer(std::string gamePath, const bool& musicRemastering)
    : manager_(Qm_AudioMgr::instance()), gamePath_(std::move(gamePath)), musicRemastering_(musicRemastering)
{
    // From here on slotIndex equals the slot's place in the array. lowestFreeSlot and
    // releaseFinished rely on that, and readState does not overwrite it.
    for (int i = 0; i < kSlotCount; ++i) {
        slots_[size_t(i)].slotIndex = i;
    }
    // The array has no initial values of its own, and 0 would be a real slot.
    bindings_.fill(kUnbound);
    manager_->init();
}

QmSfxPlayer::~QmSfxPlayer()
{
    unloadAll();
}

std::string QmSfxPlayer::samplePath(const std::string& name, bool remastered) const
{
    // With the name "x" this gives /WGZ/x.wgz below the game path for the remaster and
    // /WGZ/original/x.wgz for the classic sounds.
    std::string path = gamePath_ + "/WGZ/";
    if (!remastered) {
        path += "original/";
    }
    return path + name + ".wgz";
}

bool QmSfxPlayer::loadWgzSample(const std::string& name, SfxSample& sample) const
{
    const std::string path = samplePath(name, musicRemastering_);
    std::optional<std::vector<uint8_t>> file = loadGzipFileAt(path);
    if (!file) {
        return false;
    }
    std::vector<uint8_t>& image = *file;
    const size_t fmt = findTag(image, "fmt ", kFmtNeededSize);
    // The length of the "data" chunk must lie inside the image as well, since soundFrames reads it
    // later.
    if (fmt == 0 || findTag(image, "data", kChunkHeaderSize) == 0) {
        qmLog("%s: not a WAV sample, ignored", path.c_str());
        return false;
    }
    const uint16_t channels = readLittleEndian16(image.data() + fmt + kFmtChannelsOffset);
    const uint32_t rate = readLittleEndian32(image.data() + fmt + kFmtRateOffset);
    if (channels != 1 && channels != 2) {
        qmLog("%s: a sample of %u channels, ignored", path.c_str(), unsigned(channels));
        return false;
    }
    // The size has to be taken before the image is moved away. `sample` is written only from here
    // on, so a failed load leaves it as it was.
    sample.size = int32_t(image.size());
    sample.rateRatio = rateRatio(rate);
    sample.image = std::move(image);
    return true;
}

void QmSfxPlayer::cacheSample(const std::string& name)
{
    // A cached name is not read again, even if the remastering option has changed since;
    // unloadSample or unloadAll must drop it first.
    if (cache_.count(name) != 0) {
        return;
    }
    auto sample = std::make_unique<SfxSample>();
    // The file with the "B" suffix is tried only when the plain one fails, and it is still cached
    // under the plain name, which is what requests ask for.
    if (loadWgzSample(name, *sample) || loadWgzSample(name + "B", *sample)) {
        cache_[name] = std::move(sample);
    }
}

SfxSample* QmSfxPlayer::cachedSampleToPlay(const std::string& name)
{
    auto found = cache_.find(name);
    // A refused sample stays in the cache with its mark, so it is neither read nor logged again
    // until it is unloaded.
    return found == cache_.end() || found->second->refused ? nullptr : found->second.get();
}

bool QmSfxPlayer::refusedBySoundSystem(const std::string& name, SfxSample& sample, const AudioPlayer& player) const
{
    // Only a Qm_AudioPlayer can tell whether it holds a sound; a player of another type counts as
    // having accepted the sample.
    const auto* loaded = dynamic_cast<const Qm_AudioPlayer*>(&player);
    if (loaded == nullptr || loaded->hasSound()) {
        return false;
    }
    sample.refused = true;
    qmLog("%s: the sound system refuses the sample (%d), ignored", samplePath(name, musicRemastering_).c_str(),
          int(loaded->loadResult()));
    return true;
}

const SfxSample* QmSfxPlayer::cachedSample(const std::string& name) const
{
    auto found = cache_.find(name);
    // Unlike cachedSampleToPlay, this also returns a refused sample.
    return found == cache_.end() ? nullptr : found->second.get();
}

int32_t QmSfxPlayer::lowestFreeSlot() const
{
    for (const SfxSlot& slot : slots_) {
        if (slot.free) {
            return slot.slotIndex;
        }
    }
    return kUnbound;
}

void QmSfxPlayer::playSample(const std::string& name, int32_t channel, float frequency, float volume, bool loop,
                             bool variant, int32_t resourceId)
{
    // These tests come before stopChannel, so a request that cannot be played leaves the channel's
    // present sound alone.
    SfxSample* sample = cachedSampleToPlay(name);
    if (sample == nullptr || !isChannel(channel)) {
        return;
    }
    // Stopping first lets the old sound's slot be reused at once, even when all 28 are taken. If
    // the old sound is a no-cut one that plays on, it keeps its slot; with no other slot free the
    // request is dropped and the channel ends up unbound.
    stopChannel(channel);
    const int32_t index = lowestFreeSlot();
    if (index == kUnbound) {
        return;
    }
    SfxSlot& slot = slots_[size_t(index)];
    slot.resourceId = resourceId;
    slot.channel = channel;
    slot.free = false;
    slot.sampleName = name;
    slot.loop = loop;
    slot.player.reset(manager_->createPlayer());
    slot.player->setLoop(loop);
    slot.player->loadFromMemory(sample->image.data(), sample->size);
    if (refusedBySoundSystem(name, *sample, *slot.player)) {
        // The channel is bound only after this test, so a refused sample leaves it unbound.
        freeSlot(slot);
        return;
    }
    bindings_[size_t(channel)] = index;
    // A variant's frequency is taken as given. Otherwise a request for 5000 with a 22,050 Hz
    // sample becomes about 11088 (5000 * 2.2176406).
    slot.frequency = variant ? frequency : frequency * sample->rateRatio;
    slot.player->setFrequency(slot.frequency);
    slot.volume = volume;
    slot.player->setVolume(volume);
    slot.player->play();
    manager_->update();
    qmTrace("sample channel %d %s frequency %.0f volume %.3f loop %d", channel, name.c_str(), slot.frequency, volume,
            loop ? 1 : 0);
}

void QmSfxPlayer::freeSlot(SfxSlot& slot)
{
    // The slot must have a player. A binding to the slot is left as it is; clearing it is up to
    // the caller.
    slot.player->stop();
    slot.player.reset();
    slot.free = true;
}

void QmSfxPlayer::stopChannel(int32_t channel)
{
    if (!isChannel(channel) || bindings_[size_t(channel)] == kUnbound) {
        return;
    }
    SfxSlot& slot = slots_[size_t(bindings_[size_t(channel)])];
    // A looping sound is stopped even when its id is on the no-cut list: once unbound it would
    // never end, and releaseFinished passes over loops.
    const bool playsOn = !slot.loop && isNoCutSound(slot.resourceId) && slot.player->isPlaying();
    if (!playsOn) {
        freeSlot(slot);
        manager_->update();
    }
    // Unbound in both cases. A slot that plays on can no longer be reached through its channel and
    // is freed by releaseFinished or stopAll.
    bindings_[size_t(channel)] = kUnbound;
}

void QmSfxPlayer::releaseFinished()
{
    bool freed = false;
    for (SfxSlot& slot : slots_) {
        if (slot.free || !slot.player || slot.player->isPlaying() || slot.player->isLoop()) {
            continue;
        }
        // A slot whose sound has ended stays taken while a channel is bound to it, so a binding
        // never points at a slot given to another sound.
        if (std::find(bindings_.begin(), bindings_.end(), slot.slotIndex) != bindings_.end()) {
            continue;
        }
        freeSlot(slot);
        freed = true;
    }
    if (freed) {
        manager_->update();
    }
}

void QmSfxPlayer::stopAll()
{
    bool deleted = false;
    for (SfxSlot& slot : slots_) {
        // The test is on the player and not on the free flag, because readState can restore a slot
        // that has a player and is marked free.
        if (slot.player) {
            freeSlot(slot);
            deleted = true;
        }
        slot.free = true;
    }
    bindings_.fill(kUnbound);
    if (deleted) {
        manager_->update();
    }
}

void QmSfxPlayer::unloadSample(const std::string& name)
{
    // An unknown name does nothing. A refused mark goes with the sample, so the next cacheSample
    // gives the file a new chance.
    cache_.erase(name);
}

void QmSfxPlayer::unloadAll()
{
    // The players go before the images they were loaded from.
    stopAll();
    cache_.clear();
}

namespace {

// A sample's sound as the audio layer plays it: its frames and their rate.
struct SoundFrames {
    uint64_t count = 0;
    uint64_t rate = 0;
};

SoundFrames soundFrames(const SfxSample& sample)
{
    constexpr size_t kFmtBlockAlignOffset = 20;
    // Needs 22 bytes from the tag, more than the 16 that loadWgzSample asks for, so a cached
    // sample can still end up with no frames here.
    constexpr size_t kFmtBlockNeededSize = kFmtBlockAlignOffset + 2;
    const size_t fmt = findTag(sample.image, "fmt ", kFmtBlockNeededSize);
    const size_t data = findTag(sample.image, "data", kChunkHeaderSize);
    if (fmt == 0 || data == 0) {
        return {};
    }
    const uint64_t rate = readLittleEndian32(sample.image.data() + fmt + kFmtRateOffset);
    const uint64_t blockAlign = readLittleEndian16(sample.image.data() + fmt + kFmtBlockAlignOffset);
    // Cannot wrap below zero, as findTag made sure that the 8-byte chunk header lies inside the
    // image.
    const uint64_t available = sample.image.size() - data - kChunkHeaderSize;
    // A chunk length that claims more than the image holds is cut to the bytes really there.
    const uint64_t bytes = std::min<uint64_t>(readLittleEndian32(sample.image.data() + data + 4), available);
    // Either value would be a divisor of 0. The empty result has rate 0, which both callers test
    // before they divide.
    if (rate == 0 || blockAlign == 0) {
        return {};
    }
    return {bytes / blockAlign, rate};
}

constexpr uint64_t kMillisecondsPerSecond = 1000;

} // namespace

uint32_t QmSfxPlayer::endMilliseconds(const SfxSample& sample)
{
    const SoundFrames frames = soundFrames(sample);
    if (frames.rate == 0) {
        return 0;
    }
    // Adding rate - 1 rounds up: 1001 frames at 22050 Hz last 45.4 ms and give 46. The 64-bit
    // product leaves room for the factor 1000.
    return static_cast<uint32_t>((frames.count * kMillisecondsPerSecond + frames.rate - 1) / frames.rate);
}

uint32_t QmSfxPlayer::lastMilliseconds(const SfxSample& sample)
{
    const SoundFrames frames = soundFrames(sample);
    if (frames.rate == 0 || frames.count == 0) {
        // With no frames, count - 1 would wrap around to a huge number.
        return 0;
    }
    // Rounds down from the start of the last frame: for 1001 frames at 22050 Hz, frame 1000 begins
    // at 45.35 ms and gives 45, one less than endMilliseconds.
    return static_cast<uint32_t>((frames.count - 1) * kMillisecondsPerSecond / frames.rate);
}

void QmSfxPlayer::writeState(qmsave::Writer& out) const
{
    // Always the whole block: the game saves only while paused, and a reader
    // must find every channel's record.
    out.int32(qmsave::kSfxPlayerTag);
    for (int32_t binding : bindings_) {
        const SfxSlot* slot = binding == kUnbound ? nullptr : &slots_[size_t(binding)];
        const size_t nameLength = slot != nullptr ? slot->sampleName.size() : 0;
        // checkState refuses a whole file for a name length outside 1 to 51, so such a slot is
        // saved as an unbound channel and only its own sound is lost.
        if (slot == nullptr || nameLength < 1 || nameLength > size_t(kMaxSampleNameLength)) {
            out.int32(kUnbound);
            continue;
        }
        // The slot number goes out twice, here and as slotIndex below; checkState requires the two
        // to agree. A record takes 27 bytes plus the name, and 4 more when a position follows.
        out.int32(binding);
        out.uint8(slot->free ? 1 : 0);
        out.uint8(slot->loop ? 1 : 0);
        out.int32(slot->channel);
        out.int32(slot->slotIndex);
        out.int32(int32_t(nameLength));
        out.raw(slot->sampleName.data(), nameLength);
        out.float32(slot->frequency);
        out.float32(slot->volume);
        // With the game paused, a sound that is to go on is a paused one. Any other is stored
        // without a position, and readState does not start it.
        const bool active = slot->player && slot->player->isPaused();
        out.uint8(active ? 1 : 0);
        if (active) {
            out.uint32(slot->player->position());
        }
    }
    out.uint8(running ? 1 : 0);
}

bool QmSfxPlayer::checkState(qmsave::Reader& in) const
{
    if (!in.tag(qmsave::kSfxPlayerTag, "sample player")) {
        return false;
    }
    for (int channel = 0; channel < kChannelCount && in.ok(); ++channel) {
        const int32_t binding = in.int32();
        if (binding == kUnbound) {
            continue;
        }
        // The free and loop flags need no check: readState takes any value but 0 as true.
        in.skip(2);
        const int32_t slotChannel = in.int32();
        const int32_t slotIndex = in.int32();
        const int32_t nameLength = in.int32();
        if (in.ok() && (binding < 0 || binding >= kSlotCount || slotIndex != binding)) {
            return in.fail("sample slot out of range");
        }
        if (in.ok() && !isChannel(slotChannel)) {
            return in.fail("sample channel out of range");
        }
        if (in.ok() && (nameLength < 1 || nameLength > kMaxSampleNameLength)) {
            return in.fail("sample name length out of range");
        }
        const uint8_t* name = in.bytes(size_t(std::max(nameLength, 0)));
        in.skip(4 + 4);
        const uint8_t active = in.uint8();
        if (in.ok() && active > 1) {
            return in.fail("sample active flag out of range");
        }
        // The position field exists only when the flag is 1; reading it otherwise would shift
        // every later field.
        if (active != 1 || !in.ok()) {
            continue;
        }
        const uint32_t position = in.uint32();
        // A sample that is not there cannot be restored (its channel stays
        // silent); one that is there must hold the position. The audio layer
        // reports whole milliseconds, so a sound in its last millisecond may
        // report its end itself.
        const std::string sampleName(reinterpret_cast<const char*>(name), size_t(nameLength));
        // A sample read from disk just for this check lives in this local, so the cache stays
        // unchanged.
        SfxSample loaded;
        const SfxSample* sample = cachedSample(sampleName);
        if (sample == nullptr && (loadWgzSample(sampleName, loaded) || loadWgzSample(sampleName + "B", loaded))) {
            sample = &loaded;
        }
        // A position equal to the end passes: 46 is accepted for a sound of 45.4 ms, and readState
        // then lowers it to 45.
        if (in.ok() && sample != nullptr && position > endMilliseconds(*sample)) {
            return in.fail("sample position past the end of its sound");
        }
    }
    in.skip(1);
    return in.ok();
}

void QmSfxPlayer::readState(qmsave::Reader& in)
{
    in.skip(4);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const int32_t binding = in.int32();
        // An unbound channel has no record after its -1, so the next channel's number follows
        // directly.
        if (binding < 0 || binding >= kSlotCount) {
            bindings_[size_t(channel)] = kUnbound;
            continue;
        }
        const bool savedFree = in.uint8() != 0;
        const bool loop = in.uint8() != 0;
        const int32_t slotChannel = in.int32();
        // The saved slot index is passed over, since checkState found it equal to the binding.
        in.skip(4);
        const int32_t nameLength = std::clamp(in.int32(), 0, kMaxSampleNameLength);
        const uint8_t* nameBytes = in.bytes(size_t(nameLength));
        const std::string name = nameBytes != nullptr
                                     ? std::string(reinterpret_cast<const char*>(nameBytes), size_t(nameLength))
                                     : std::string();
        const float frequency = in.float32();
        const float volume = in.float32();
        const bool active = in.uint8() == 1;
        // The record is read to its end before the sample is looked up, so a channel left silent
        // still leaves the reader at the start of the next one.
        const uint32_t position = active ? in.uint32() : 0;

        SfxSlot& slot = slots_[size_t(binding)];
        const SfxSample* sample = cachedSample(name);
        if (sample == nullptr || (!slot.free && !slot.player)) {
            qmLog("sample %s of the save state is not there; its channel stays silent", name.c_str());
            bindings_[size_t(channel)] = kUnbound;
            continue;
        }
        bindings_[size_t(channel)] = binding;
        slot.loop = loop;
        slot.channel = slotChannel;
        slot.sampleName = name;
        if (slot.free) {
            // The save state holds no resource id. With 0 the sound is not a no-cut one, and the
            // channel's next request ends it.
            slot.resourceId = 0;
            slot.player.reset(manager_->createPlayer());
            slot.player->setLoop(loop);
            slot.player->loadFromMemory(sample->image.data(), sample->size);
        }
        // This is the final frequency as playSample computed it. Multiplying by rateRatio again
        // would raise the pitch a second time.
        slot.frequency = frequency;
        slot.volume = volume;
        slot.player->setFrequency(frequency);
        slot.player->setVolume(volume);
        if (active) {
            // Started and paused at once, the sound waits at its position until the players are
            // resumed.
            slot.player->play();
            slot.player->pause();
            // A position at the very end lies past the last frame the audio
            // layer can be set to: the sound goes on from its last millisecond.
            slot.player->setPosition(std::min(position, lastMilliseconds(*sample)));
        }
        // Set last, because the tests of slot.free above must see the slot's present state, not
        // the saved one.
        slot.free = savedFree;
    }
    manager_->update();
    running = in.uint8() != 0;
}
