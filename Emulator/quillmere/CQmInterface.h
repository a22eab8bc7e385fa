#pragma once

#include "QmResources.h"
#include "QmVideo.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QmEngine;

namespace qmsave {
class Reader;
class Writer;
} // namespace qmsave

// One chapter: the part and the value of VM variable 0x00 it starts at.
struct CheckpointEntry {
    int32_t part;
    int32_t position;
};

constexpr int kChapterCount = 36;

// The 36 chapters, ended by {-1, -1}; the index is the chapter number.
extern const std::array<CheckpointEntry, kChapterCount + 1> checkpointTable;

struct RenderSize {
    int32_t width;
    int32_t height;
};

// The process-wide frame colour mode: 32-bit RGBA (bytes red, green, blue, 255)
// by default; when switched on, RGB 5-6-5 with one 16-bit value per pixel. No
// part of the program switches it on.
void setFrameColourMode16(bool enabled);
bool frameColourMode16();

// The game core's window onto one running game: chooses the render size, owns
// the VM (which owns the video) and converts the displayed pages into 32-bit
// frames (bytes red, green, blue, 255).
class CQmInterface {
public:
    static constexpr int kClassicFrameSize = QmVideo::kClassicPageSize * 4;

    // The game path, given by the game state, is where the engine and the
    // video read the game's resource files.
    CQmInterface(int height, int startPart, int startPosition, bool highResOnly, const std::string& gamePath);
    virtual ~CQmInterface();
    CQmInterface(const CQmInterface&) = delete;
    CQmInterface& operator=(const CQmInterface&) = delete;

    // The render size for a height: 320x200 below 300 up to 1280x800 from 800 on.
    static RenderSize renderSizeForHeight(int height);

    // Called by the VM at the start of every VM frame with the current part
    // and VM variable 0x00.
    virtual void trackCheckpoint(int part, int position);

    // Convert the page the video shows into frame, and its 320x200 page into
    // classicFrame, through the displayed palette; nothing when the video
    // shows no page.
    void convertFrame();
    void convertClassicFrame();

    // Reallocates the frame for a new render size and resizes the video. A
    // size that is not positive or larger than kMaxRenderSide is refused.
    void resize(int height, int width);
    static constexpr int kMaxRenderSide = 4096;

    // The interface's block of a save state: chapter bits, current chapter,
    // render size, the engine's block and the displayed page. checkState
    // walks a block without changing anything (render size one of the seven,
    // chapter and page in range, tags); readState applies a checked block.
    void writeState(qmsave::Writer& out) const;
    void readState(qmsave::Reader& in);
    static bool checkState(qmsave::Reader& in, bool highResOnly);

    QmResources resources;
    std::unique_ptr<QmEngine> engine;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> frame;
    std::vector<uint8_t> classicFrame;
    bool highResOnly = false;
    // Chapter bits and current chapter, kept by CQmInterfaceEx; here because
    // they are part of the interface's save-state block.
    std::array<uint32_t, 2> chapterBits{};
    int32_t currentChapter = -1;
};

// The interface the game state creates: turns checkpoint reports into chapters.
class CQmInterfaceEx : public CQmInterface {
public:
    static constexpr int kChapterBitCount = 64;

    // Also forgets the last tracked pair, so that a new game started at the
    // pair that was tracked last still records its chapter.
    CQmInterfaceEx(int height, int startPart, int startPosition, bool highResOnly, const std::string& gamePath);

    // Maps (part, position) to a chapter of checkpointTable and records it;
    // a pair equal to the last one tracked in this process is skipped.
    void trackCheckpoint(int part, int position) override;

    // Records chapter n as reached: its bit in chapterBits, the progression's
    // chapter (from chapter 1 on) and a progression write.
    void reachChapter(int chapter);

    // The chapter of a (part, position) pair: the first entry matching both,
    // else the first entry of the part, else -1.
    static int chapterFor(int part, int position);
};

// The interface of the running game, or null.
extern CQmInterface* currentInterface;
