// Save slots: the bounded reader and writer, the game folder, and the game
// state's save, write and load of a slot file. The file holds, in order: the
// remaster flag, the interface block, the watcher block, the sample player
// block and the music section.
#include "QmSaveState.h"

#include "AtomicFileWrite.h"
#include "CQmInterface.h"
#include "DocumentsFolder.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmLog.h"
#include "QmSfxPlayer.h"
#include "QmTrace.h"
#include "RegularFile.h"
#include "audio/AudioPlayer.h"
#include "audio/Qm_AudioMgr.h"

#include <cstdio>
#include <cstring>

namespace qmsave {

void Writer::uint32(uint32_t value)
{
    // The lowest byte goes first whatever the byte order of the host: 0x12505 is written as 05 25
    // 01 00.
    for (int shift = 0; shift < 32; shift += 8) {
        uint8(static_cast<uint8_t>(value >> shift));
    }
}

void Writer::uint16(uint16_t value)
{
    uint8(static_cast<uint8_t>(value));
    uint8(static_cast<uint8_t>(value >> 8));
}

void Writer::float32(float value)
{
    uint32_t bits;
    // The bit pattern is copied, not converted, so a float comes back exactly; 1.0f is 0x3F800000
    // and is written as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    uint32(bits);
}

const uint8_t* Reader::bytes(size_t size)
{
    // The size is compared with what is left instead of being added to the offset, where a huge
    // size could wrap around. offset_ never passes size_, so the subtraction cannot wrap either. A
    // failed read does not move the offset, and after a failure every later read gives null too.
    if (!ok() || size > size_ - offset_) {
        fail("file too short");
        return nullptr;
    }
    const uint8_t* at = data_ + offset_;
    offset_ += size;
    return at;
}

uint32_t Reader::uint32()
{
    const uint8_t* at = bytes(4);
    return at == nullptr ? 0 : uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

uint16_t Reader::uint16()
{
    const uint8_t* at = bytes(2);
    return at == nullptr ? 0 : static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint8_t Reader::uint8()
{
    const uint8_t* at = bytes(1);
    return at == nullptr ? 0 : at[0];
}

float Reader::float32()
{
    uint32_t bits = uint32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool Reader::tag(int32_t expected, const char* block)
{
    int32_t value = int32();
    // A read that ran past the end has already failed with its own reason, so the 0 it returned is
    // not reported as a wrong tag.
    if (ok() && value != expected) {
        fail(block);
    }
    return ok();
}

bool Reader::fail(const char* reason)
{
    if (error_ == nullptr) {
        error_ = reason;
    }
    return false;
}

FileRead readWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes)
{
    std::string text;
    const FileOpen result = readRegularFile(path, limit + 1, text);
    // The buffer is replaced whatever the outcome, so a caller must look at the result before
    // using the bytes.
    bytes.assign(text.begin(), text.end());
    switch (result) {
    case FileOpen::kOpened:
        return FileRead::kRead;
    case FileOpen::kMissing:
        return FileRead::kMissing;
    case FileOpen::kNotRegular:
        return FileRead::kNotRegular;
    // Both cases leave the switch for the common return: a caller cannot tell a failed open from a
    // failed read.
    case FileOpen::kCannotOpen:
    case FileOpen::kReadFailed:
        break;
    }
    return FileRead::kUnreadable;
}

std::string slotFileName(int slot)
{
    char name[32];
    // Slot 3 gives SAVE_03.DAT. The buffer has room for the longest int, so the name is never cut.
    std::snprintf(name, sizeof name, "SAVE_%02d.DAT", slot);
    return name;
}

} // namespace qmsave

namespace {

// loadState narrows the id to 16 signed bits; a larger id would come out as a different one.
constexpr int32_t kMaxMusicId = 0x7FFF;

// The sample player block of a player with no channel bound (a game state
// whose sample player does not exist yet).
void writeEmptySfxPlayerState(qmsave::Writer& out)
{
    // Has the shape QmSfxPlayer::writeState gives four unbound channels (tag, four times -1,
    // running flag 0; 21 bytes), so checking and loading need no special case.
    out.int32(qmsave::kSfxPlayerTag);
    for (int channel = 0; channel < QmSfxPlayer::kChannelCount; ++channel) {
        out.int32(QmSfxPlayer::kUnbound);
    }
    out.uint8(0);
}

bool checkMusic(qmsave::Reader& in)
{
    // A flag of 0 ends the section after 4 bytes; a flag of 1 is followed by id and position, 12
    // bytes in all. The position is written unsigned but read signed here, so one of 0x80000000 or
    // more is refused.
    const int32_t flag = in.int32();
    if (in.ok() && flag != 0 && flag != 1) {
        return in.fail("music flag out of range");
    }
    if (flag == 1) {
        const int32_t id = in.int32();
        const int32_t position = in.int32();
        if (in.ok() && (id < 0 || id > kMaxMusicId || position < 0)) {
            return in.fail("music out of range");
        }
    }
    return in.ok();
}

bool isReadableFile(const std::string& path)
{
    return openRegularFile(path).result == FileOpen::kOpened;
}

// The whole file: every tag, every range, and nothing after the end.
bool checkStateFile(qmsave::Reader& in, bool highResOnly, const QmSfxPlayer& sfxPlayer)
{
    // The order of reads must follow stateBytes exactly, since a block is found only by where the
    // one before it ended.
    const int32_t remastered = in.int32();
    if (in.ok() && remastered != 0 && remastered != 1) {
        return in.fail("remaster flag out of range");
    }
    // The closing tag also proves that checkState consumed exactly the block: a read too short or
    // too long would land on other bytes.
    if (!in.tag(qmsave::kInterfaceTag, "interface block") || !CQmInterface::checkState(in, highResOnly) ||
        !in.tag(qmsave::kInterfaceTag, "interface block")) {
        return false;
    }
    if (!in.tag(qmsave::kWatcherTag, "watcher")) {
        return false;
    }
    // The contents of the watcher block are not looked at; only its fixed size is confirmed, by
    // the tag that must follow.
    in.skip(QmProgressWatcher::kBlockSize);
    if (!in.tag(qmsave::kWatcherTag, "watcher") || !sfxPlayer.checkState(in) || !checkMusic(in)) {
        return false;
    }
    if (in.remaining() != 0) {
        return in.fail("bytes after the end");
    }
    return true;
}

} // namespace

std::string QmGameState::gameFolder()
{
    return documentsFolder();
}

void QmGameState::saveStateToSlot(int slot)
{
    // A game that was loaded counts as started too, as loadState sets the flag.
    if (!gameStarted) {
        return;
    }
    qmTrace("save slot %d", slot);
    if (slot < 0 || slot >= qmsave::kSlotCount) {
        qmLog("save slot %d does not exist", slot);
        return;
    }
    writeStateFile(qmsave::slotFileName(slot));
}

void QmGameState::writeStateFile(const std::string& name)
{
    const std::string folder = gameFolder();
    // An empty folder would turn the path into one at the root of the file system, and without an
    // interface stateBytes gives an empty string, which would replace a good slot file.
    if (folder.empty() || currentInterface == nullptr) {
        return;
    }
    const std::string path = folder + "/" + name;
    if (int error = writeFileAtomically(path, stateBytes()); error != 0) {
        qmLog("cannot write %s: %s", path.c_str(), std::strerror(error));
    }
}

std::string QmGameState::stateBytes() const
{
    qmsave::Writer out;
    if (currentInterface == nullptr) {
        return out.bytes();
    }
    out.int32(musicRemastering ? 1 : 0);
    // The interface's two tags are written here, around its block, whereas the sample player
    // writes its own single tag inside writeState.
    out.int32(qmsave::kInterfaceTag);
    currentInterface->writeState(out);
    out.int32(qmsave::kInterfaceTag);
    watcher.writeSession(out);
    if (samplePlayer) {
        samplePlayer->writeState(out);
    } else {
        writeEmptySfxPlayerState(out);
    }
    if (musicId != -1) {
        // Either the holder or the pointer it refers to may be null. The track is then saved with
        // position 0.
        const AudioPlayer* music = musicPlayerHolder != nullptr ? *musicPlayerHolder : nullptr;
        out.int32(1);
        out.int32(musicId);
        out.uint32(music != nullptr ? music->position() : 0);
    } else {
        out.int32(0);
    }
    return out.bytes();
}

bool QmGameState::loadStateFromSlot(const std::string& name)
{
    qmTrace("load %s", name.c_str());
    const std::string folder = gameFolder();
    if (folder.empty() || currentInterface == nullptr) {
        return false;
    }
    const std::string path = folder + "/" + name;
    std::vector<uint8_t> bytes;
    // A slot never used, an unreadable file and a folder in its place all end here, with the same
    // log line and the running game untouched.
    if (qmsave::readWholeFile(path, qmsave::kMaxFileSize, bytes) != qmsave::FileRead::kRead) {
        qmLog("cannot open file %s", path.c_str());
        return false;
    }
    return loadState(bytes.data(), bytes.size(), path);
}

bool QmGameState::loadState(const uint8_t* data, size_t size, const std::string& source)
{
    if (currentInterface == nullptr) {
        return false;
    }
    CQmInterface& interface = *currentInterface;
    // The check looks up samples through the player, so the audio is started first, even for a
    // file that is then refused.
    QmSfxPlayer& player = startAudio();
    qmsave::Reader check(data, size);
    if (!checkStateFile(check, interface.highResOnly, player)) {
        qmLog("save state %s not loaded: %s", source.c_str(), check.error());
        return false;
    }

    // The second pass starts again at the first byte. It tests no errors, because the first pass
    // walked the same bytes successfully.
    qmsave::Reader in(data, size);
    gameStarted = true;
    sampleTablePart = kNoSampleTablePart;
    beginRunning();
    // Set before the sample tables are rebuilt, since the player picks the sample folder by the
    // remastering option at each load.
    musicRemastering = in.int32() != 0;
    stopMusic();
    clearSfxTables();
    // Requests still pending belong to the game being replaced and must not sound in the loaded
    // one.
    for (SoundRequest& request : soundRequests) {
        request.command = kSoundNone;
    }
    buildCommonSfxTable();
    in.skip(4);
    interface.readState(in);
    loadedStateChapter = interface.currentChapter;
    in.skip(4);
    watcher.readSession(in);
    // This has to stand between the two reads: the interface's state is restored by now, and
    // player.readState takes samples only from the cache, leaving a channel silent when its sample
    // is not there.
    buildPartSfxTable();
    player.readState(in);
    // Comes after player.readState, which creates new players.
    if (audioManager != nullptr) {
        audioManager->setPlayersVolume(volume);
    }
    if (in.int32() == 1) {
        // checkMusic has limited the id to 0x7FFF, so the narrowing loses nothing.
        const int16_t id = static_cast<int16_t>(in.int32());
        const uint32_t position = in.uint32();
        // A track that cannot be opened would end the process: the game goes
        // on without it.
        std::optional<MusicTrack> track = musicTrack(id);
        if (track && !isReadableFile(gamePath + "/OGG/" + track->name + ".ogg")) {
            qmLog("music %s of the save state cannot be opened; the game goes on without it", track->name.c_str());
        } else {
            requestMusic(id);
        }
        // It plays on from there when the update resumes every paused player.
        if (AudioPlayer* music = musicPlayerHolder != nullptr ? *musicPlayerHolder : nullptr) {
            music->pause();
            music->setPosition(position);
        }
    }
    return true;
}
