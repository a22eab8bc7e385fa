#pragma once

// Save-state and progression files, written and taken apart for tests: the
// progression record as bytes and back, and a save state's fields by name
// (with their offsets), so that a test can read a value or corrupt exactly
// one field.
#include "qmdata/QmDataFiles.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qmdata {

// "progression.dat", 46 bytes.
struct Progression {
    std::array<uint32_t, 2> chapterBits{};
    int32_t lastChapter = 1;
    int32_t deathCount = 0;
    std::array<uint8_t, 13> achievements{};
    uint8_t firstDeathSeen = 0;
    std::array<uint8_t, 10> tipsShown{};
};

Bytes progressionBytes(const Progression& progression);
// The record of a 46-byte file; nothing for any other size.
std::optional<Progression> readProgression(const Bytes& bytes);

// One field of a save state: a dotted name ("engine.resumeThread"), where it
// starts and how many bytes it takes.
struct SaveField {
    std::string name;
    size_t offset;
    size_t size;
};

// The fields of a save state of a game whose 320x200 pages are saved, in file
// order; nothing when the bytes do not follow the layout (lengths only: the
// values are not checked).
std::optional<std::vector<SaveField>> saveStateFields(const Bytes& bytes);

// The field of that name; throws std::out_of_range when there is none.
const SaveField& saveField(const std::vector<SaveField>& fields, const std::string& name);

// Little-endian value of a field of 1, 2 or 4 bytes, and its replacement.
int64_t fieldValue(const Bytes& bytes, const SaveField& field);
void setFieldValue(Bytes& bytes, const SaveField& field, uint32_t value);

} // namespace qmdata
