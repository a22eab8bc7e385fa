// "progression.dat": the chapters reached, the last chapter and the progress
// watcher's persistent part, 46 bytes, little-endian:
//   0  uint32[2] chapter bits (bit n = chapter n reached)
//   8  int32     last chapter
//   12 int32     death count, then the watcher's 30 flag bytes (13
//                achievements, spare, first death, spare, 10 tips, 4 spare)
#include "QmGameState.h"

#include "AtomicFileWrite.h"
#include "QmLog.h"
#include "QmSaveState.h"

#include <cstring>
#include <vector>

namespace {

constexpr const char* kProgressionFileName = "progression.dat";
constexpr size_t kProgressionFileSize = 46;

static_assert(8 + 4 + QmProgressWatcher::kPersistentSize == kProgressionFileSize);

bool isChapter(int chapter)
{
    return chapter >= QmGameState::kFirstChapter && chapter <= QmGameState::kLastChapter;
}

} // namespace

void QmGameState::setStoreInstallFolder(std::string folder)
{
    std::lock_guard<std::mutex> lock(progressionMutex_);
    storeInstallFolder_ = std::move(folder);
}

std::string QmGameState::progressionPath() const
{
    std::string folder = storeInstallFolder_.empty() ? gameFolder() : storeInstallFolder_;
    return folder.empty() ? std::string() : folder + "/" + kProgressionFileName;
}

void QmGameState::loadProgression()
{
    std::lock_guard<std::mutex> lock(progressionMutex_);
    const std::string path = progressionPath();
    if (path.empty()) {
        return;
    }
    std::vector<uint8_t> bytes;
    qmsave::FileRead result = qmsave::readWholeFile(path, kProgressionFileSize, bytes);
    if (result == qmsave::FileRead::kMissing) {
        return;
    }
    // Staged: nothing changes unless the whole file is there and sound.
    qmsave::Reader in(bytes.data(), bytes.size());
    std::array<uint32_t, 2> bits{in.uint32(), in.uint32()};
    int32_t chapter = in.int32();
    if (result == qmsave::FileRead::kUnreadable || bytes.size() != kProgressionFileSize || !isChapter(chapter)) {
        qmLog("progression file %s is damaged; kept as it is and not used", path.c_str());
        progressionRejected_ = true;
        return;
    }
    chapterBits = bits;
    lastChapter = chapter;
    watcher.readPersistent(in);
}

bool QmGameState::saveProgression()
{
    std::lock_guard<std::mutex> lock(progressionMutex_);
    if (progressionRejected_) {
        return false;
    }
    const std::string path = progressionPath();
    if (path.empty()) {
        return false;
    }
    qmsave::Writer out;
    out.uint32(chapterBits[0]);
    out.uint32(chapterBits[1]);
    out.int32(lastChapter);
    watcher.writePersistent(out);
    if (int error = writeFileAtomically(path, out.bytes()); error != 0) {
        qmLog("cannot write %s: %s", path.c_str(), std::strerror(error));
        return false;
    }
    return true;
}

void QmGameState::setChapterReached(int chapter)
{
    if (chapter < 0 || chapter > kLastChapter) {
        return;
    }
    chapterBits[chapter / 32] |= 1u << (chapter % 32);
    if (!gameStarted || chapter == lastChapter) {
        return;
    }
    if (loadedStateChapter < kFirstChapter) {
        loadedStateChapter = chapter;
    }
    // A chapter beyond the loaded state's: a death no longer reloads it.
    SaveRequest taken = saveRequest.load(std::memory_order_acquire);
    if (taken.kind == kSaveLoaded && loadedStateChapter < chapter) {
        saveRequest.compare_exchange_strong(taken, SaveRequest{});
    }
    lastChapter = chapter;
}

bool QmGameState::resetProgression()
{
    {
        std::lock_guard<std::mutex> lock(progressionMutex_);
        chapterBits[0] = 0;
        chapterBits[1] &= ~((1u << (kLastChapter - 31)) - 1);
        lastChapter = kFirstChapter;
        chapterBits[0] |= 1u << kFirstChapter;
        watcher.clearPersistent();
        // The player asked for a fresh progression: it replaces even a file
        // that was found damaged.
        progressionRejected_ = false;
    }
    return saveProgression();
}
