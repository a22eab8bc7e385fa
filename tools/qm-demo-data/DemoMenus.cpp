// What the main menu and the credits open: the menu background in each of
// the six aspect-ratio sizes, the buttons with their rollover pictures (the
// credits button labelled; the back button is the level select's), the
// menu music and the three menu sounds, and the credits text in the five
// menu languages.
#include "DemoData.h"
#include "DemoPanels.h"
#include "DemoPixels.h"

#include "qmdata/PictureWriter.h"
#include "qmdata/QmDataAudio.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace demo {

namespace {

// A night sky fading to a green horizon, with a pale moon in the upper right;
// the moon keeps its shape in every size.
qmdata::Bytes backgroundPixels(int height)
{
    qmdata::Bytes rgba(static_cast<size_t>(kBackgroundWidth) * height * 4);
    const float moonX = 0.78f * kBackgroundWidth;
    const float moonY = 0.22f * static_cast<float>(height);
    const float moonRadius = 0.07f * static_cast<float>(height);
    for (int y = 0; y < height; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(height - 1);
        const Rgb sky{0.04f + 0.06f * t, 0.05f + 0.22f * t * t, 0.16f + 0.10f * t};
        for (int x = 0; x < kBackgroundWidth; ++x) {
            const float dx = static_cast<float>(x) - moonX;
            const float dy = static_cast<float>(y) - moonY;
            const float distance = std::sqrt(dx * dx + dy * dy) / moonRadius;
            const float moon = std::clamp((1.0f - distance) * 20.0f, 0.0f, 1.0f);
            const float glow = 0.25f * std::exp(-distance * distance * 0.5f);
            putPixel(rgba, kBackgroundWidth, x, y,
                     {sky.r + (0.92f - sky.r) * moon + glow, sky.g + (0.90f - sky.g) * moon + glow,
                      sky.b + (0.80f - sky.b) * moon + glow});
        }
    }
    return rgba;
}

// The main buttons' labels are the screen's own (the longest of the five
// languages, "Einstellungen", is 195 wide); the credits button carries its
// label in white, as the main buttons' labels are.
constexpr ItemLook kItems[] = {
    {"qm_main_button", 320, 64, {0.18f, 0.36f, 0.30f}},
    {"qm_credits", 160, 48, {0.30f, 0.26f, 0.44f}, U"Credits"},
    {"qm_facebook", 64, 64, {0.23f, 0.35f, 0.60f}},
};

constexpr uint32_t kRate = 44100;

// A soft chord for the looping menu music, and a short blip for each sound.
std::vector<float> menuMusic()
{
    const size_t frames = kRate * 4;
    std::vector<float> samples(frames, 0.0f);
    for (double hz : {220.0, 277.18, 329.63}) {
        const std::vector<float> tone = qmdata::toneSamples(hz, kRate, frames, 1, 0.12);
        for (size_t i = 0; i < frames; ++i) {
            samples[i] += tone[i];
        }
    }
    return samples;
}

std::vector<float> blip(double hz, double seconds)
{
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> samples = qmdata::toneSamples(hz, kRate, frames, 1, 0.4);
    for (size_t i = 0; i < frames; ++i) {
        samples[i] *= 1.0f - static_cast<float>(i) / static_cast<float>(frames); // fade out
    }
    return samples;
}

struct CreditsText {
    const char* code;
    const char* text;
};

// Lines starting with "#" are headings; empty lines are gaps.
constexpr CreditsText kCredits[] = {
    {"en", "#Quillmere: Brightwell\n\n#Programming\nThe Quillmere team\n\n#Pictures and sounds\nMade by the "
           "program's own tools\n\n#Thanks\nEveryone who played\n"},
    {"fr", "#Quillmere: Brightwell\n\n#Programmation\nL'equipe Quillmere\n\n#Images et sons\nFaits par les outils "
           "du programme\n\n#Merci\nA tous les joueurs\n"},
    {"it", "#Quillmere: Brightwell\n\n#Programmazione\nLa squadra Quillmere\n\n#Immagini e suoni\nFatti con gli "
           "strumenti del programma\n\n#Grazie\nA tutti i giocatori\n"},
    {"de", "#Quillmere: Brightwell\n\n#Programmierung\nDas Quillmere-Team\n\n#Bilder und Klaenge\nMit den eigenen "
           "Werkzeugen des Programms gemacht\n\n#Danke\nAllen, die gespielt haben\n"},
    {"es", "#Quillmere: Brightwell\n\n#Programacion\nEl equipo de Quillmere\n\n#Imagenes y sonidos\nHechos con las "
           "herramientas del programa\n\n#Gracias\nA todos los jugadores\n"},
};

} // namespace

void writeMenuScreens(const std::filesystem::path& root)
{
    const std::filesystem::path backgrounds = root / "ressources" / "backgrounds";
    for (int height : kBackgroundHeights) {
        const std::string name = "qm_bg_ppal_1280x" + std::to_string(height) + ".png";
        qmdata::writeFile(backgrounds / name, qmdata::pngPicture(kBackgroundWidth, height, backgroundPixels(height)));
    }
    const std::filesystem::path items = root / "ressources" / "items";
    for (const ItemLook& look : kItems) {
        qmdata::writeFile(items / (std::string(look.name) + ".png"),
                          qmdata::pngPicture(look.width, look.height, itemPixels(look, false)));
        qmdata::writeFile(items / (std::string(look.name) + "_roll.png"),
                          qmdata::pngPicture(look.width, look.height, itemPixels(look, true)));
    }

    qmdata::writeMusic(root, "menu", qmdata::oggFile(1, kRate, menuMusic()));
    qmdata::writeMusic(root, "menu_option_back", qmdata::oggFile(1, kRate, blip(440.0, 0.15)));
    qmdata::writeMusic(root, "menu_option_click", qmdata::oggFile(1, kRate, blip(880.0, 0.08)));
    qmdata::writeMusic(root, "menu_option_reset", qmdata::oggFile(1, kRate, blip(330.0, 0.25)));

    for (const CreditsText& credits : kCredits) {
        qmdata::writeFile(root / "credits" / "Win32" / (std::string("about_") + credits.code + ".html"),
                          std::string(credits.text));
    }
}

} // namespace demo
