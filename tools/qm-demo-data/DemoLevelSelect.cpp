// The level select's pictures: its background in the six aspect-ratio sizes
// of the menu backgrounds, the two arrows, the back button with its rollover
// picture, and one picture per chapter showing the chapter's number, named
// after the chapter's English title and checkpoint value.
#include "DemoData.h"

#include "qmdata/PictureWriter.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace demo {

namespace {

namespace fs = std::filesystem;

struct Rgba {
    uint8_t r, g, b, a;
};

constexpr Rgba kClear{0, 0, 0, 0};

// A picture being drawn, rows top to bottom.
class Canvas {
public:
    Canvas(int width, int height, Rgba fill) : width_(width), height_(height)
    {
        pixels_.reserve(static_cast<size_t>(width) * height * 4);
        for (int i = 0; i < width * height; ++i) {
            pixels_.insert(pixels_.end(), {fill.r, fill.g, fill.b, fill.a});
        }
    }

    void set(int x, int y, Rgba colour)
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            return;
        }
        uint8_t* pixel = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
        pixel[0] = colour.r;
        pixel[1] = colour.g;
        pixel[2] = colour.b;
        pixel[3] = colour.a;
    }

    void write(const fs::path& path) const
    {
        fs::create_directories(path.parent_path());
        qmdata::writeFile(path, qmdata::pngPicture(width_, height_, pixels_));
    }

    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_;
    int height_;
    qmdata::Bytes pixels_;
};

uint8_t blend(uint8_t from, uint8_t to, float t)
{
    return static_cast<uint8_t>(std::lround(from + (to - from) * t));
}

// A dusk sky from the top down, the same in every size.
void writeBackground(const fs::path& folder, int height)
{
    Canvas canvas(1280, height, kClear);
    for (int y = 0; y < height; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(height - 1);
        const Rgba colour{blend(0x14, 0x5A, t), blend(0x18, 0x2C, t), blend(0x40, 0x58, t), 255};
        for (int x = 0; x < canvas.width(); ++x) {
            canvas.set(x, y, colour);
        }
    }
    canvas.write(folder / ("qm_bg_mission_1280x" + std::to_string(height) + ".png"));
}

// A triangle pointing left or right, filling most of a square.
void writeArrow(const fs::path& path, bool right, Rgba colour)
{
    constexpr int kSize = 96;
    Canvas canvas(kSize, kSize, kClear);
    for (int y = 8; y < kSize - 8; ++y) {
        const int half = y < kSize / 2 ? y - 8 : kSize - 9 - y;
        for (int x = 0; x <= half * 2 && x < kSize - 16; ++x) {
            canvas.set(right ? 8 + x : kSize - 9 - x, y, colour);
        }
    }
    canvas.write(path);
}

// A disc with a left-pointing chevron.
void writeBackButton(const fs::path& path, Rgba disc)
{
    constexpr int kSize = 192;
    constexpr float kCentre = kSize / 2.0f;
    Canvas canvas(kSize, kSize, kClear);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float dx = x + 0.5f - kCentre;
            const float dy = y + 0.5f - kCentre;
            if (dx * dx + dy * dy > kCentre * kCentre) {
                continue;
            }
            const bool chevron = std::fabs(std::fabs(dy) - (dx + 30)) < 12 && std::fabs(dy) < 50;
            canvas.set(x, y, chevron ? Rgba{255, 255, 255, 255} : disc);
        }
    }
    canvas.write(path);
}

// The chapters' pictures: the English title of the chapter's title key, or
// the fixed name of its range, then the chapter's checkpoint value.
constexpr const char* kChapterPictures[35] = {
    "Awakening_0",   "Lakeshore_10",  "Lakeshore_12",  "Lakeshore_14",  "Caverns_20", "Caverns_24", "Caverns_26",
    "Citadel_30",    "Citadel_31",    "Citadel_32",    "Citadel_33",    "Citadel_34", "Citadel_35", "Citadel_36",
    "Citadel_37",    "Citadel_38",    "Citadel_39",    "Citadel_40",    "Citadel_41", "Citadel_42", "Citadel_43",
    "Citadel_44",    "Citadel_45",    "Citadel_46",    "Citadel_47",    "Citadel_48", "Citadel_49", "Wastelands_64",
    "Wastelands_65", "Wastelands_66", "Wastelands_67", "Wastelands_68", "Arena_50",   "Palace_60",  "Brightwell_0",
};

// The chapter's number in the demo font, each font pixel a 4x4 block,
// centred on a plain picture whose colour changes along the chapters.
void writeChapterPicture(const fs::path& folder, int chapter)
{
    constexpr int kWidth = 256;
    constexpr int kHeight = 160;
    constexpr int kCell = 16;
    constexpr int kBlock = 4;
    const float t = static_cast<float>(chapter - 1) / 34.0f;
    Canvas canvas(kWidth, kHeight, Rgba{blend(0x30, 0xA0, t), blend(0x70, 0x40, t), blend(0x90, 0x30, t), 255});
    const std::string number = std::to_string(chapter);
    const int left = (kWidth - static_cast<int>(number.size()) * kCell * kBlock) / 2;
    const int top = (kHeight - kCell * kBlock) / 2;
    for (size_t digit = 0; digit < number.size(); ++digit) {
        for (int y = 0; y < kCell * kBlock; ++y) {
            for (int x = 0; x < kCell * kBlock; ++x) {
                if (glyphInk(static_cast<uint8_t>(number[digit]), x / kBlock, y / kBlock)) {
                    canvas.set(left + static_cast<int>(digit) * kCell * kBlock + x, top + y, Rgba{255, 250, 230, 255});
                }
            }
        }
    }
    canvas.write(folder / (std::string(kChapterPictures[chapter - 1]) + ".png"));
}

} // namespace

void writeLevelSelectPictures(const fs::path& root)
{
    const fs::path backgrounds = root / "ressources" / "backgrounds";
    for (int height : {1024, 720, 960, 600, 768, 800}) {
        writeBackground(backgrounds, height);
    }
    const fs::path items = root / "ressources" / "items";
    writeArrow(items / "qm_arrow_left.png", false, Rgba{240, 220, 150, 255});
    writeArrow(items / "qm_arrow_right.png", true, Rgba{240, 220, 150, 255});
    writeBackButton(items / "qm_back.png", Rgba{120, 60, 60, 255});
    writeBackButton(items / "qm_back_roll.png", Rgba{190, 90, 80, 255});
    for (int chapter = 1; chapter <= 35; ++chapter) {
        writeChapterPicture(root / "thumbs", chapter);
    }
}

} // namespace demo
