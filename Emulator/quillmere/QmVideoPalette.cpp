/*
 * Builds the 256-entry displayed palette and flips the pages. updateDisplay selects the page,
 * applies a requested palette through decodePalette, lets applyPaletteEffects add background
 * colours and fades, and then shows the result. Entries 0-15 hold the classic colours; the
 * background bands lie at 16-127 and 144-255, exactly 128 apart, so or-ing 0x80 into a low-band
 * pixel selects its high-band partner. In part 16001 special palettes can replace the bands, and
 * the background step runs only for a palette request that selects none of them. The alternation,
 * pending and fade fields carry state from one update to the next.
 */
#include "QmVideo.h"

#include "QmEngine.h"

#include <algorithm>

namespace {

// Parts and values of the progress variable with palette tricks of their own.
constexpr uint16_t kPartSpecialPalettes = QmEngine::kPart16001;
constexpr uint16_t kPartFadeOut = QmEngine::kPart16002;
constexpr uint16_t kPartAltPalette15 = QmEngine::kPart16003;
constexpr uint16_t kPartFadeInAndAltPalette2 = QmEngine::kPart16006;
constexpr int16_t kProgressAltPalette15 = 1;
constexpr int16_t kProgressAltPalette2 = 75;
constexpr int16_t kProgressFadeOut = 5;
constexpr int16_t kProgressFadeIn = 203;
constexpr int16_t kProgressFadeInEnd = 235;
constexpr uint16_t kPaletteFadeOut = 17;
constexpr uint16_t kPaletteFadeIn = 27;

// The classic bank: 64 palettes of 16 big-endian 0x0RGB words.
constexpr int kBankPalettes = 64;
constexpr int kClassicColours = 16;

// Layout of the displayed palette.
constexpr int kLowBandStart = 16;   // background band 1: entries 16-127
constexpr int kHighBandStart = 144; // background band 2: entries 144-255
constexpr int kBandSize = 112;
constexpr int kBrightCopyStart = 128; // entries 128-143: two copies of colours 8-15
constexpr int kBrightSource = 8;
constexpr int kBrightCount = 8;
constexpr int kSpecialEntries = 104; // special and "_t" palettes fill 16-119 / 144-247

// Palette numbers of part 16001 that show special palettes: two start the
// alternation between slots 9 and 10 in the low band (25 also shows slot 12
// in the high band), the others show a fixed pair of slots.
constexpr uint16_t kPaletteAlternation = 2;
constexpr uint16_t kPaletteAlternationHigh = 25;
constexpr int kSlotAlternationA = 9;
constexpr int kSlotAlternationB = 10;
constexpr int kSlotAlternationHigh = 12;

struct SpecialPaletteSet {
    uint16_t palette;
    int lowSlot;
    int highSlot;
};

constexpr SpecialPaletteSet kSpecialPaletteSets[] = {
    {21, 1, 3}, {22, 1, 2}, {23, 11, 4}, {24, 6, 5}, {26, 8, 7},
};

// Returns null for a palette without a fixed pair, including 2 and 25, which updateDisplay tests
// for separately.
const SpecialPaletteSet* findSpecialPaletteSet(uint16_t palette)
{
    for (const SpecialPaletteSet& set : kSpecialPaletteSets) {
        if (set.palette == palette) {
            return &set;
        }
    }
    return nullptr;
}

// Fades.
constexpr int kFadeStep = 4;
constexpr int kFadeLimitFull = 240;
constexpr int kFadeLimitLowBand = 120;

// Each 4-bit component is multiplied by 16, so the brightest value is 240, not 255: the word
// 0x0F84 becomes 0xF08040.
uint32_t decodeClassicColour(const uint8_t* word)
{
    uint32_t value = uint32_t(word[0]) << 8 | word[1];
    uint32_t red = (value >> 8 & 0xF) * 16;
    uint32_t green = (value >> 4 & 0xF) * 16;
    uint32_t blue = (value & 0xF) * 16;
    return red << 16 | green << 8 | blue;
}

uint32_t scaleComponent(uint32_t colour, int shift, int32_t level)
{
    // Level 32 leaves a component unchanged and level 16 halves it: 240 * 16 * 8 / 256 = 120. The
    // clamp keeps higher or negative levels from spilling into the neighbouring components.
    int32_t component = static_cast<int32_t>(colour >> shift & 0xFF) * level * 8 / 256;
    return static_cast<uint32_t>(std::clamp(component, 0, 255)) << shift;
}

uint32_t fadeColour(uint32_t colour, int32_t level)
{
    return scaleComponent(colour, 16, level) | scaleComponent(colour, 8, level) | scaleComponent(colour, 0, level);
}

} // namespace

// Overwrites 104 entries from first on. The last eight entries of the 112-entry band keep their
// previous colours. Slots are numbered from 1, as loadBitmapsAndPalettes fills them.
void QmVideo::applySpecialPalette(int first, int slot)
{
    const Palette& source = specialPalettes[slot];
    std::copy(source.begin(), source.begin() + kSpecialEntries, displayPalette.begin() + first);
}

void QmVideo::updateDisplay(uint8_t id)
{
    // Both page sets change together, so the classic and render-size pictures stay on the same
    // page number. Showing the back page swaps it with the displayed one; asking for the displayed
    // page changes nothing.
    if (id == kPageBack) {
        std::swap(backPage, displayedPage);
        std::swap(classicBackPageNumber, classicDisplayedPageNumber);
    } else if (id != kPageDisplayed) {
        displayedPage = pageNumber(id, backPage, displayedPage);
        classicDisplayedPageNumber = pageNumber(id, classicBackPageNumber, classicDisplayedPageNumber);
    }
    bool specialPart = engine.currentPart == kPartSpecialPalettes;
    if (requestedPalette != kNoPaletteRequest) {
        currentPalette = requestedPalette;
        if (specialPart) {
            const SpecialPaletteSet* set = findSpecialPaletteSet(currentPalette);
            if (currentPalette == kPaletteAlternation || currentPalette == kPaletteAlternationHigh) {
                // Only an idle alternation is started. A repeated request must keep its phase, or
                // decodePalette would show slot 9 every time instead of 9, 10, 9.
                if (alternation == 0) {
                    alternation = 1;
                }
                if (currentPalette == kPaletteAlternationHigh) {
                    applySpecialPalette(kHighBandStart, kSlotAlternationHigh);
                }
            } else if (set) {
                applySpecialPalette(kLowBandStart, set->lowSlot);
                applySpecialPalette(kHighBandStart, set->highSlot);
                alternation = 0;
            } else {
                alternation = 0;
                // Runs before decodePalette here, so a pending background palette reaches the
                // bands when no special palette covers them.
                applyPaletteEffects();
            }
        }
        decodePalette();
        requestedPalette = kNoPaletteRequest;
    }
    // In other parts this runs on every update, with or without a palette request, which is what
    // moves a fade forward. It follows decodePalette so that a useAltPalette or bgPalettePending
    // set there counts in the same update.
    if (!specialPart) {
        applyPaletteEffects();
    }
    showDisplayedPages();
}

void QmVideo::decodePalette()
{
    // Numbers above the bank's 64 palettes keep their special cases below
    // but leave the classic colours as they are.
    if (currentPalette < kBankPalettes) {
        // A palette takes 32 bytes, 16 words of two bytes, so palette 2 starts at byte 64.
        const uint8_t* words = paletteBank.data() + currentPalette * kClassicColours * 2;
        for (int i = 0; i < kClassicColours; ++i) {
            displayPalette[i] = decodeClassicColour(words + i * 2);
        }
    }
    useAltPalette = 0;
    int16_t progress = engine.vars[QmEngine::kVarProgress];
    if (engine.currentPart == kPartAltPalette15 && progress == kProgressAltPalette15) {
        useAltPalette = currentPalette == 15 ? 1 : 0;
        // Set for any palette number, not just 15, so that changing to another palette also copies
        // the normal background colours back.
        bgPalettePending = 1;
    }
    if (engine.currentPart == kPartFadeInAndAltPalette2 && progress == kProgressAltPalette2) {
        useAltPalette = currentPalette == 2 ? 1 : 0;
        bgPalettePending = 1;
    }
    // A translucent pixel is the old pixel with 0x80 or-ed in. The two copies make classic colours
    // 3 and 11 (entries 131 and 139) both show as colour 11.
    auto bright = displayPalette.begin() + kBrightSource;
    std::copy(bright, bright + kBrightCount, displayPalette.begin() + kBrightCopyStart);
    std::copy(bright, bright + kBrightCount, displayPalette.begin() + kBrightCopyStart + kBrightCount);
    if (engine.currentPart == kPartSpecialPalettes) {
        // State 1 means slot 9 comes next and state 2 means slot 10. The step is taken once per
        // decoded palette, not once per displayed frame.
        if (alternation == 1) {
            applySpecialPalette(kLowBandStart, kSlotAlternationA);
            alternation = 2;
        } else if (alternation == 2) {
            applySpecialPalette(kLowBandStart, kSlotAlternationB);
            alternation = 1;
        }
    }
}

void QmVideo::applyPaletteEffects()
{
    uint16_t part = engine.currentPart;
    int16_t progress = engine.vars[QmEngine::kVarProgress];
    // The alternative palette needs both the request from decodePalette and a file that was loaded
    // with the current background.
    bool altPaletteShown = useAltPalette && pPresent;
    if (bgPalettePending) {
        const Palette& source = altPaletteShown ? pPalette : backgroundPalette;
        std::copy(source.begin(), source.begin() + kBandSize, displayPalette.begin() + kLowBandStart);
        // This palette has 104 colours to give, so entries 248-255 keep what they held. Otherwise
        // the second 112 colours of the source fill the whole high band.
        if (tPresent) {
            std::copy(tPalette.begin(), tPalette.begin() + kSpecialEntries, displayPalette.begin() + kHighBandStart);
        } else {
            std::copy(source.begin() + kBandSize, source.begin() + 2 * kBandSize,
                      displayPalette.begin() + kHighBandStart);
        }
        bgPalettePending = 0;
        // Tested only while a background palette is being applied, so the fade starts once;
        // testing it on every update would set the level back to 0 each time.
        if (currentPalette == kPaletteFadeIn && progress == kProgressFadeIn && part == kPartFadeInAndAltPalette2) {
            fadeSource = backgroundPalette;
            fadeMode = kFadeIn;
            fadeLevel = 0;
        }
    }
    if (currentPalette == kPaletteFadeOut && part == kPartFadeOut && progress == kProgressFadeOut) {
        fadeSource = backgroundPalette;
        fadeMode = kFadeOut;
        fadeLevel = kFadeLevelFull;
    }
    // Stops a running fade where it is; the entries keep the colours last written.
    if (part == kPartFadeInAndAltPalette2 && progress == kProgressFadeInEnd) {
        fadeMode = kFadeNone;
    }
    if (fadeMode == kFadeNone) {
        return;
    }
    // The short limit fades entries 16-119 only, leaving the high band to the colours copied
    // above.
    int limit = tPresent || altPaletteShown ? kFadeLimitLowBand : kFadeLimitFull;
    for (int i = kLowBandStart; i < limit; ++i) {
        uint32_t colour = fadeColour(fadeSource[i - kLowBandStart], fadeLevel);
        // The loop index skips the bright copies at 128-143: index 127 writes entry 127, 128
        // writes 144 and 239 writes 255. The source index runs without a gap from 0 to 223.
        displayPalette[i < kBrightCopyStart ? i : i + kHighBandStart - kBrightCopyStart] = colour;
    }
    // The level moves after it has been used, so a fade-in shows black on its first update. When
    // the level leaves its range the fade ends and the last colours written stay.
    if (fadeMode == kFadeOut) {
        fadeLevel -= kFadeStep;
        if (fadeLevel < 0) {
            fadeMode = kFadeNone;
        }
    } else {
        fadeLevel += kFadeStep;
        if (fadeLevel > kFadeLevelFull) {
            fadeMode = kFadeNone;
        }
    }
}
