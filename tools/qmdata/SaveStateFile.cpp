/*
 * Converts the fixed-size progression record to and from bytes, and maps a save state into named
 * fields with offsets and sizes. One FieldWalker passes through saveStateFields and the helpers
 * for the engine, video and sound blocks, so the order of the field calls is the file layout. Some
 * sizes, and whether some fields exist, depend on values read earlier in the walk. The resulting
 * list lets saveField find an entry by name, for fieldValue and setFieldValue to read or change in
 * place.
 */
#include "qmdata/SaveStateFile.h"

#include <stdexcept>

namespace qmdata {

namespace {

constexpr size_t kProgressionSize = 46;
constexpr size_t kClassicPageSize = 320 * 200;
constexpr size_t kPaletteSize = 256 * 4;

// Reads at most 4 bytes, since a larger shift would exceed the 32-bit value, and the caller must
// keep the range inside the vector. Bytes 2C 01 00 00 give 300.
uint32_t littleEndian(const Bytes& bytes, size_t offset, size_t size)
{
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        value |= uint32_t{bytes[offset + i]} << (8 * i);
    }
    return value;
}

// Walks the file and names each field; stops (failed) at the end of the bytes.
class FieldWalker {
public:
    explicit FieldWalker(const Bytes& bytes) : bytes_(bytes) {}

    // Adds a field; its value, 0 when it does not fit.
    uint32_t field(const std::string& name, size_t size)
    {
        // offset_ never passes the end, so the subtraction cannot wrap, whereas offset_ + size
        // could for a huge size. After one failure each later call returns 0 and adds nothing,
        // which lets the layout functions run on without checking.
        if (failed_ || size > bytes_.size() - offset_) {
            failed_ = true;
            return 0;
        }
        fields_.push_back({name, offset_, size});
        // Fields wider than 4 bytes are listed, but their value is reported as 0.
        uint32_t value = size <= 4 ? littleEndian(bytes_, offset_, size) : 0;
        offset_ += size;
        return value;
    }

    // Bytes left over after the last field count as a mismatch too, not just a file that ends
    // early.
    bool complete() const { return !failed_ && offset_ == bytes_.size(); }
    std::vector<SaveField> fields() const { return fields_; }

private:
    // Held by reference, so the bytes must outlive the walker.
    const Bytes& bytes_;
    size_t offset_ = 0;
    bool failed_ = false;
    std::vector<SaveField> fields_;
};

void videoFields(FieldWalker& walk)
{
    walk.field("video.tag", 4);
    walk.field("video.fadeMode", 4);
    walk.field("video.requestedPalette", 2);
    walk.field("video.currentPalette", 2);
    walk.field("video.fadeLevel", 4);
    walk.field("video.alternation", 4);
    // Kept as size_t so that the page size below is multiplied in that type; the largest accepted
    // page is 4096 * 4096 = 16777216 bytes.
    const size_t width = walk.field("video.width", 4);
    const size_t height = walk.field("video.height", 4);
    walk.field("video.scaleX", 4);
    walk.field("video.scaleY", 4);
    if (width > 4096 || height > 4096) {
        // No file can hold a field of SIZE_MAX bytes, so this request marks the walk as failed.
        walk.field("video.pages", SIZE_MAX);
        return;
    }
    for (int page = 0; page < 4; ++page) {
        walk.field("video.renderPage" + std::to_string(page), width * height);
    }
    // These pages have a fixed size of 64000 bytes, whatever width and height say.
    for (int page = 0; page < 4; ++page) {
        walk.field("video.classicPage" + std::to_string(page), kClassicPageSize);
    }
    walk.field("video.backPage", 4);
    walk.field("video.displayedPage", 4);
    walk.field("video.workPage", 4);
    walk.field("video.bgPalettePending", 1);
    walk.field("video.useAltPalette", 1);
    walk.field("video.backgroundPalette", kPaletteSize);
    walk.field("video.tPalette", kPaletteSize);
    walk.field("video.pPalette", kPaletteSize);
    walk.field("video.reservedZero", 1);
    walk.field("video.tPresent", 1);
    walk.field("video.pPresent", 1);
    walk.field("video.displayPalette", kPaletteSize);
    walk.field("video.fadeSource", kPaletteSize);
    walk.field("video.segmentKind", 4);
    walk.field("video.segmentOffset", 4);
    walk.field("video.closingTag", 4);
}

void engineFields(FieldWalker& walk)
{
    walk.field("engine.tag", 4);
    walk.field("engine.requestedPart", 2);
    walk.field("engine.currentPart", 2);
    // The video block lies inside the engine block, between the part numbers and the variables.
    videoFields(walk);
    walk.field("engine.vars", 512);
    walk.field("engine.callStack", 512);
    walk.field("engine.stackPosition", 2);
    walk.field("engine.paused", 64);
    walk.field("engine.requestedPaused", 64);
    walk.field("engine.pc", 128);
    walk.field("engine.requestedPc", 128);
    walk.field("engine.pauseSlices", 4);
    walk.field("engine.resumeThread", 4);
    walk.field("engine.frameReady", 1);
    walk.field("engine.closingTag", 4);
}

void sfxFields(FieldWalker& walk)
{
    walk.field("sfx.tag", 4);
    for (int channel = 0; channel < 4; ++channel) {
        const std::string prefix = "sfx.channel" + std::to_string(channel) + ".";
        // A binding of -1, stored as FF FF FF FF, is the channel's whole record; the next channel
        // follows directly.
        if (static_cast<int32_t>(walk.field(prefix + "binding", 4)) == -1) {
            continue;
        }
        walk.field(prefix + "free", 1);
        walk.field(prefix + "loop", 1);
        walk.field(prefix + "channel", 4);
        walk.field(prefix + "slot", 4);
        const size_t length = walk.field(prefix + "nameLength", 4);
        // A name may take up to 51 bytes; a greater length fails the walk in the same way as an
        // oversized picture.
        walk.field(prefix + "name", length > 51 ? SIZE_MAX : length);
        walk.field(prefix + "frequency", 4);
        walk.field(prefix + "volume", 4);
        // The position is present just when the active byte is 1, so this value decides where the
        // next channel starts.
        if (walk.field(prefix + "active", 1) == 1) {
            walk.field(prefix + "position", 4);
        }
    }
    walk.field("sfx.running", 1);
}

} // namespace

// Fields are appended in file order, with single zero bytes on either side of firstDeathSeen.
// readProgression expects that flag at offset 30, which fits 13 achievement bytes: 16 + 13 + 1 =
// 30. The tips then start at 32.
Bytes progressionBytes(const Progression& progression)
{
    Bytes out;
    putLittleEndian32(out, progression.chapterBits[0]);
    putLittleEndian32(out, progression.chapterBits[1]);
    putLittleEndian32(out, static_cast<uint32_t>(progression.lastChapter));
    putLittleEndian32(out, static_cast<uint32_t>(progression.deathCount));
    out.insert(out.end(), progression.achievements.begin(), progression.achievements.end());
    out.push_back(0);
    out.push_back(progression.firstDeathSeen);
    out.push_back(0);
    out.insert(out.end(), progression.tipsShown.begin(), progression.tipsShown.end());
    // Fills the rest with zeros up to 46 bytes, the one length readProgression accepts.
    out.resize(kProgressionSize, 0);
    return out;
}

std::optional<Progression> readProgression(const Bytes& bytes)
{
    // The exact length is required, so the fixed offsets of the single fields below lie within the
    // bytes.
    if (bytes.size() != kProgressionSize) {
        return std::nullopt;
    }
    Progression progression;
    progression.chapterBits = {littleEndian(bytes, 0, 4), littleEndian(bytes, 4, 4)};
    progression.lastChapter = static_cast<int32_t>(littleEndian(bytes, 8, 4));
    progression.deathCount = static_cast<int32_t>(littleEndian(bytes, 12, 4));
    for (size_t i = 0; i < progression.achievements.size(); ++i) {
        progression.achievements[i] = bytes[16 + i];
    }
    progression.firstDeathSeen = bytes[30];
    for (size_t i = 0; i < progression.tipsShown.size(); ++i) {
        progression.tipsShown[i] = bytes[32 + i];
    }
    return progression;
}

std::optional<std::vector<SaveField>> saveStateFields(const Bytes& bytes)
{
    FieldWalker walk(bytes);
    // Tags are listed like other fields and their values are not compared; the walk judges a file
    // by its sizes alone.
    walk.field("remastered", 4);
    walk.field("interfaceBlock.tag", 4);
    walk.field("interface.tag", 4);
    walk.field("interface.chapterBits0", 4);
    walk.field("interface.chapterBits1", 4);
    walk.field("interface.currentChapter", 4);
    walk.field("interface.width", 4);
    walk.field("interface.height", 4);
    engineFields(walk);
    walk.field("interface.displayedPage", 4);
    walk.field("interface.closingTag", 4);
    walk.field("interfaceBlock.closingTag", 4);
    walk.field("watcher.tag", 4);
    walk.field("watcher.deathState", 4);
    walk.field("watcher.block", 252);
    walk.field("watcher.closingTag", 4);
    sfxFields(walk);
    // The id and position follow just when the flag is 1; otherwise the flag is the last field of
    // the file.
    if (walk.field("music.flag", 4) == 1) {
        walk.field("music.id", 4);
        walk.field("music.position", 4);
    }
    if (!walk.complete()) {
        return std::nullopt;
    }
    return walk.fields();
}

// Returns the first match as a reference into the given vector, so it is valid only as long as
// that vector is alive and unchanged.
const SaveField& saveField(const std::vector<SaveField>& fields, const std::string& name)
{
    for (const SaveField& field : fields) {
        if (field.name == name) {
            return field;
        }
    }
    throw std::out_of_range("no save-state field " + name);
}

// For fields of up to 4 bytes. The value is read as unsigned, so FF FF FF FF gives 4294967295, not
// -1.
int64_t fieldValue(const Bytes& bytes, const SaveField& field)
{
    return littleEndian(bytes, field.offset, field.size);
}

void setFieldValue(Bytes& bytes, const SaveField& field, uint32_t value)
{
    // Writes the low bytes that fit: 0x1234 in a 1-byte field stores 34. In a field wider than 4
    // bytes just the first four change.
    for (size_t i = 0; i < field.size && i < 4; ++i) {
        bytes[field.offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace qmdata
