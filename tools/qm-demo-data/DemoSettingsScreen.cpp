// What the settings screen shows: its background in each of the six
// aspect-ratio sizes (a dusk gradient with a darker band behind the option
// column), and its buttons with their rollover pictures.
#include "DemoData.h"
#include "DemoPanels.h"
#include "DemoPixels.h"

#include "qmdata/PictureWriter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace demo {

namespace {

// Rows run from the picture's top; the option column sits in its left third.
qmdata::Bytes backgroundPixels(int height)
{
    qmdata::Bytes rgba(static_cast<size_t>(kBackgroundWidth) * height * 4);
    const float bandLeft = 0.01f * kBackgroundWidth;
    const float bandRight = 0.59f * kBackgroundWidth;
    for (int y = 0; y < height; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(height - 1);
        const Rgb sky{0.22f - 0.14f * t, 0.10f + 0.06f * t, 0.30f - 0.08f * t};
        for (int x = 0; x < kBackgroundWidth; ++x) {
            const float fx = static_cast<float>(x);
            const float edge = std::min(fx - bandLeft, bandRight - fx);
            const float band = std::clamp(edge / 24.0f, 0.0f, 1.0f) * 0.45f;
            const float ripple = 0.02f * std::sin(fx * 0.02f + static_cast<float>(y) * 0.05f);
            putPixel(rgba, kBackgroundWidth, x, y,
                     {sky.r * (1 - band) + ripple, sky.g * (1 - band) + ripple, sky.b * (1 - band) + ripple});
        }
    }
    return rgba;
}

// The option rows' button sits behind each row's label, which the screen
// writes: the longest of the five languages ("Musica rimasterizzata:
// disattivata", 510 wide) fits between its round ends also where the screen
// shows the buttons at 0.75 of their size. The Controls and the Reset save
// buttons carry their labels, in the colours of the screen's texts for the
// options and for the reset question. The back button is the menus' shared
// one.
constexpr PanelColour kOptionText{89 / 255.0f, 240 / 255.0f, 90 / 255.0f};
constexpr PanelColour kResetText{1.0f, 128 / 255.0f, 128 / 255.0f};
constexpr ItemLook kItems[] = {
    {"qm_btn_option", 720, 52, {0.10f, 0.20f, 0.14f}},
    {"qm_btn_controls", 240, 64, {0.20f, 0.28f, 0.46f}, U"Controls", kOptionText},
    {"qm_btn_reset", 260, 64, {0.46f, 0.18f, 0.18f}, U"Erase progress", kResetText},
    {"qm_btn_reset_720", 250, 52, {0.46f, 0.18f, 0.18f}, U"Erase progress", kResetText},
};

} // namespace

void writeSettingsScreen(const std::filesystem::path& root)
{
    const std::filesystem::path backgrounds = root / "ressources" / "backgrounds";
    for (int height : kBackgroundHeights) {
        const std::string name = "qm_bg_settings_1280x" + std::to_string(height) + ".png";
        qmdata::writeFile(backgrounds / name, qmdata::pngPicture(kBackgroundWidth, height, backgroundPixels(height)));
    }
    const std::filesystem::path items = root / "ressources" / "items";
    for (const ItemLook& look : kItems) {
        qmdata::writeFile(items / (std::string(look.name) + ".png"),
                          qmdata::pngPicture(look.width, look.height, itemPixels(look, false)));
        qmdata::writeFile(items / (std::string(look.name) + "_roll.png"),
                          qmdata::pngPicture(look.width, look.height, itemPixels(look, true)));
    }
}

} // namespace demo
