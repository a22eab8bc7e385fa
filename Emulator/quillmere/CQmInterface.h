#pragma once

#include "QmVideo.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QmEngine;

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

// The game core's window onto one running game: chooses the render size, owns
// the VM (which owns the video) and converts the displayed pages into 32-bit
// frames (bytes red, green, blue, 255).
class CQmInterface {
public:
    static constexpr int kClassicFrameSize = QmVideo::kClassicPageSize * 4;

    CQmInterface(int height, int startPart, int startPosition, bool highResOnly);
    virtual ~CQmInterface();
    CQmInterface(const CQmInterface&) = delete;
    CQmInterface& operator=(const CQmInterface&) = delete;

    // The render size for a height: 320x200 below 300 up to 1280x800 from 800 on.
    static RenderSize renderSizeForHeight(int height);

    // Called by the VM at the start of every VM frame.
    virtual void trackCheckpoint(int part, int position);

    void convertFrame();
    void convertClassicFrame();
    void resize(int height, int width);

    // Set by the video at every display update.
    void setDisplayed(const uint8_t* renderPage, const uint8_t* classicPage, const Palette* displayPalette);

    std::unique_ptr<QmEngine> engine;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> frame;
    std::vector<uint8_t> classicFrame;
    const uint8_t* displayedRenderPage = nullptr;
    const uint8_t* displayedClassicPage = nullptr;
    const Palette* palette = nullptr;
    bool highResOnly = false;
};

// The interface the game state creates: turns checkpoint reports into chapters.
class CQmInterfaceEx : public CQmInterface {
public:
    CQmInterfaceEx(int height, int startPart, int startPosition, bool highResOnly);

    void trackCheckpoint(int part, int position) override;
    void reachChapter(int chapter);

    std::array<uint32_t, 2> chapterBits{};
    int32_t currentChapter = -1;
};

// The interface of the running game, or null.
extern CQmInterface* currentInterface;
