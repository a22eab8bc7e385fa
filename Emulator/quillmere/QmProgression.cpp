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

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kProgressionFileName = "progression.dat";
constexpr size_t kProgressionFileSize = 46;
constexpr const char* kDamagedSuffix = ".bad";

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

namespace {

// A file the program did not write as it is: not 46 bytes, or a last chapter
// outside 1-35.
bool isDamaged(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() != kProgressionFileSize) {
        return true;
    }
    qmsave::Reader in(bytes.data(), bytes.size());
    in.skip(8);
    return !isChapter(in.int32());
}

// Copies a damaged file beside itself as "progression.dat.bad" (through a
// temporary file, so that a crash never leaves half a copy); false when the
// copy could not be made.
bool keepDamagedCopy(const std::string& path)
{
    const std::string kept = path + kDamagedSuffix;
    const std::string temporary = kept + ".tmp";
    std::error_code error;
    std::filesystem::copy_file(path, temporary, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) {
        std::filesystem::rename(temporary, kept, error);
    }
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        qmLog("progression file %s is damaged and cannot be kept as %s (%s); it is left as it is", path.c_str(),
              kept.c_str(), error.message().c_str());
        return false;
    }
    qmLog("progression file %s is damaged; kept as %s and read as far as it goes", path.c_str(), kept.c_str());
    return true;
}

} // namespace

std::vector<uint8_t> QmGameState::progressionImage() const
{
    qmsave::Writer out;
    out.uint32(chapterBits[0]);
    out.uint32(chapterBits[1]);
    out.int32(lastChapter);
    watcher.writePersistent(out);
    const std::string& bytes = out.bytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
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
    if (result == qmsave::FileRead::kUnreadable) {
        qmLog("progression file %s cannot be read; it is left as it is", path.c_str());
        progressionKeptAsIs_ = true;
        return;
    }
    if (isDamaged(bytes) && !damagedProgressionKept_) {
        damagedProgressionKept_ = keepDamagedCopy(path);
        progressionKeptAsIs_ = !damagedProgressionKept_;
    }
    // Field by field, as far as the file goes: the bytes present replace the
    // record's, the fields a short file does not reach keep their values.
    std::vector<uint8_t> image = progressionImage();
    std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
    qmsave::Reader in(image.data(), image.size());
    chapterBits = {in.uint32(), in.uint32()};
    lastChapter = std::clamp(in.int32(), kFirstChapter, kLastChapter);
    watcher.readPersistent(in);
}

bool QmGameState::saveProgression()
{
    std::lock_guard<std::mutex> lock(progressionMutex_);
    if (progressionKeptAsIs_) {
        return false;
    }
    const std::string path = progressionPath();
    if (path.empty()) {
        return false;
    }
    const std::vector<uint8_t> image = progressionImage();
    const std::string_view content(reinterpret_cast<const char*>(image.data()), image.size());
    if (int error = writeFileAtomically(path, content); error != 0) {
        qmLog("cannot write %s: %s", path.c_str(), std::strerror(error));
        return false;
    }
    // A file damaged again later is kept again.
    damagedProgressionKept_ = false;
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
        // that could not be read.
        progressionKeptAsIs_ = false;
    }
    return saveProgression();
}
