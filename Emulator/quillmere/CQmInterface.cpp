#include "CQmInterface.h"

#include "QmEngine.h"

CQmInterface* currentInterface = nullptr;

const std::array<CheckpointEntry, kChapterCount + 1> checkpointTable = {{
    {16008, 0},  {16001, 0},  {16002, 10}, {16002, 12}, {16002, 14}, {16003, 20}, {16003, 24}, {16003, 26},
    {16004, 30}, {16004, 31}, {16004, 32}, {16004, 33}, {16004, 34}, {16004, 35}, {16004, 36}, {16004, 37},
    {16004, 38}, {16004, 39}, {16004, 40}, {16004, 41}, {16004, 42}, {16004, 43}, {16004, 44}, {16004, 45},
    {16004, 46}, {16004, 47}, {16004, 48}, {16004, 49}, {16006, 64}, {16006, 65}, {16006, 66}, {16006, 67},
    {16006, 68}, {16005, 50}, {16006, 60}, {16007, 0},  {-1, -1},
}};

RenderSize CQmInterface::renderSizeForHeight(int height)
{
    if (height < 300) return {320, 200};
    if (height < 480) return {480, 300};
    if (height < 540) return {768, 480};
    if (height < 600) return {864, 540};
    if (height < 720) return {960, 600};
    if (height < 800) return {1152, 720};
    return {1280, 800};
}

CQmInterface::CQmInterface(int requestedHeight, int startPart, int startPosition, bool onlyHighRes)
{
    RenderSize size = renderSizeForHeight(requestedHeight);
    width = size.width;
    height = size.height;
    highResOnly = onlyHighRes;
    frame.assign(static_cast<size_t>(width) * height * 4, 0);
    classicFrame.assign(kClassicFrameSize, 0);
    engineKeys.fill(EngineKeyRecord{});
    engine = std::make_unique<QmEngine>(*this, startPart, startPosition);
}

CQmInterface::~CQmInterface()
{
    if (currentInterface == this) {
        currentInterface = nullptr;
    }
}

void CQmInterface::trackCheckpoint(int /*part*/, int /*position*/) {}

void CQmInterface::setDisplayed(const uint8_t* renderPage, const uint8_t* classicPage, const Palette* displayPalette)
{
    displayedRenderPage = renderPage;
    displayedClassicPage = classicPage;
    palette = displayPalette;
}

void CQmInterface::resize(int newHeight, int newWidth)
{
    size_t frameSize = static_cast<size_t>(newWidth) * newHeight * 4;
    if (frame.size() != frameSize) {
        frame.assign(frameSize, 0);
    }
    if (classicFrame.empty()) {
        classicFrame.assign(kClassicFrameSize, 0);
    }
    width = newWidth;
    height = newHeight;
    engine->video->setResolution(width, height);
}

void CQmInterface::convertFrame() {}

void CQmInterface::convertClassicFrame() {}

CQmInterfaceEx::CQmInterfaceEx(int requestedHeight, int startPart, int startPosition, bool onlyHighRes)
    : CQmInterface(requestedHeight, startPart, startPosition, onlyHighRes)
{
}

void CQmInterfaceEx::trackCheckpoint(int /*part*/, int /*position*/) {}

void CQmInterfaceEx::reachChapter(int /*chapter*/) {}
