// The demo's on-screen controls: one picture sheet (a d-pad cross and round
// buttons, each idle in the top row and pressed in the bottom row) and the
// layouts that place them, for the 1024x768 design size and for 1280x800.
#include "DemoData.h"

#include "qmdata/LayoutWriter.h"
#include "qmdata/PictureWriter.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace demo {

namespace {

constexpr int kCell = 128; // one control's square in the sheet
constexpr int kSheetWidth = 4 * kCell;
constexpr int kSheetHeight = 2 * kCell;
constexpr const char* kSheetFile = "ressources/controls/qm_controls.png";

struct Rgba {
    uint8_t r, g, b, a;
};

// The shape of control `column` at (x, y) of its cell: the cross of the
// d-pad in column 0, discs in the others; nothing outside it.
bool inControl(int column, int x, int y)
{
    const int dx = std::abs(x - kCell / 2);
    const int dy = std::abs(y - kCell / 2);
    if (column == 0) {
        return (dx < 18 && dy < 56) || (dy < 18 && dx < 56);
    }
    return dx * dx + dy * dy < 52 * 52;
}

qmdata::Bytes controlSheet()
{
    const Rgba colours[4] = {{200, 200, 210, 255}, {230, 80, 60, 255}, {70, 170, 230, 255}, {240, 210, 80, 255}};
    qmdata::Bytes rgba;
    rgba.reserve(static_cast<size_t>(kSheetWidth) * kSheetHeight * 4);
    for (int y = 0; y < kSheetHeight; ++y) {
        const bool pressed = y >= kCell;
        for (int x = 0; x < kSheetWidth; ++x) {
            const int column = x / kCell;
            if (!inControl(column, x % kCell, y % kCell)) {
                rgba.insert(rgba.end(), {0, 0, 0, 0});
                continue;
            }
            const Rgba c = colours[column];
            // Pressed controls are darker and more opaque.
            const int shade = pressed ? 2 : 1;
            rgba.insert(rgba.end(), {static_cast<uint8_t>(c.r / shade), static_cast<uint8_t>(c.g / shade),
                                     static_cast<uint8_t>(c.b / shade), static_cast<uint8_t>(pressed ? 230 : 160)});
        }
    }
    return qmdata::pngPicture(kSheetWidth, kSheetHeight, rgba);
}

qmdata::LayoutItemSpec control(const std::string& name, int column, qmdata::LayoutRectSpec destination)
{
    const qmdata::LayoutRectSpec idle{column * kCell, 0, kCell, kCell};
    const qmdata::LayoutRectSpec pressed{column * kCell, kCell, kCell, kCell};
    return {name, destination, {{"idle", kSheetFile, idle}, {"pressed", kSheetFile, pressed}}, name == "pause"};
}

} // namespace

void writeControls(const std::filesystem::path& root)
{
    qmdata::writeFile(root / kSheetFile, controlSheet());
    qmdata::writeFile(
        root / "layout_1024x768.xml",
        qmdata::layoutXml({control("dpad", 0, {40, 580, 150, 150}), control("btn_b", 1, {820, 620, 80, 80}),
                           control("btn_a", 2, {920, 560, 80, 80}), control("pause", 3, {950, 20, 50, 50})}));
    qmdata::writeFile(
        root / "layout_1280x800.xml",
        qmdata::layoutXml({control("dpad", 0, {50, 610, 160, 160}), control("btn_b", 1, {1030, 650, 84, 84}),
                           control("btn_a", 2, {1150, 590, 84, 84}), control("pause", 3, {1200, 20, 56, 56})}));
}

} // namespace demo
