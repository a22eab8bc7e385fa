// The demo's Heads bitmap: four small portraits drawn from circles,
// ellipses and boxes, one per quadrant. The game draws the first half of a
// quadrant's columns and its first three quarters of rows, so each portrait
// sits in that area. Pixels are classic colour indices; 0 is transparent.
#include "DemoColours.h"
#include "DemoData.h"

#include "qmdata/BmpWriter.h"

#include <cstdlib>

namespace demo {

namespace {

constexpr int kQuadrantSize = 128;

bool inEllipse(int x, int y, int cx, int cy, int rx, int ry)
{
    long dx = x - cx;
    long dy = y - cy;
    return dx * dx * ry * ry + dy * dy * rx * rx <= static_cast<long>(rx) * rx * ry * ry;
}

bool inCircle(int x, int y, int cx, int cy, int r)
{
    return inEllipse(x, y, cx, cy, r, r);
}

bool inBox(int x, int y, int left, int top, int right, int bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

// A round face with an outline, eyes and a smile: the parts the portraits share.
uint8_t roundFace(int x, int y, uint8_t skin, int cx, int cy, int r)
{
    if (!inCircle(x, y, cx, cy, r)) {
        return kBlack;
    }
    if (!inCircle(x, y, cx, cy, r - 2)) {
        return kNavy;
    }
    if (inEllipse(x, y, cx - 10, cy - 6, 3, 4) || inEllipse(x, y, cx + 10, cy - 6, 3, 4)) {
        return kNavy;
    }
    bool smile = inCircle(x, y, cx, cy, 15) && !inCircle(x, y, cx, cy, 12) && y > cy + 4;
    if (smile) {
        return kRed;
    }
    return skin;
}

// Upper left: a smiling face with brown hair and rosy cheeks.
uint8_t smiler(int x, int y)
{
    constexpr int cx = 32, cy = 52, r = 26;
    uint8_t pixel = roundFace(x, y, kSkin, cx, cy, r);
    if (pixel == kSkin && y < cy - 14) {
        return kBrown;
    }
    if (pixel == kSkin && (inCircle(x, y, cx - 16, cy + 4, 4) || inCircle(x, y, cx + 16, cy + 4, 4))) {
        return kOrange;
    }
    return pixel;
}

// Upper right: a face under a tall hat, with a moustache.
uint8_t hatter(int x, int y)
{
    constexpr int cx = 32, cy = 58, r = 24;
    if (inBox(x, y, 17, 8, 47, 30) || inBox(x, y, 6, 29, 58, 34)) {
        return inBox(x, y, 17, 24, 47, 27) ? kRed : kPurple;
    }
    uint8_t pixel = roundFace(x, y, kSkin, cx, cy, r);
    if (pixel == kSkin && (inEllipse(x, y, cx - 7, cy + 4, 7, 3) || inEllipse(x, y, cx + 7, cy + 4, 7, 3))) {
        return kBrown;
    }
    return pixel;
}

// Lower left: a cat with pointed ears, green eyes and whiskers.
uint8_t cat(int x, int y)
{
    constexpr int cx = 32, cy = 56, r = 24;
    // Ears: triangles standing on the head.
    int fromLeft = x - 10;
    int fromRight = 54 - x;
    bool leftEar = y >= 22 && y <= 44 && fromLeft >= 0 && fromLeft <= (y - 22) * 2 / 3 + 1 && x <= 26;
    bool rightEar = y >= 22 && y <= 44 && fromRight >= 0 && fromRight <= (y - 22) * 2 / 3 + 1 && x >= 38;
    bool whisker = (std::abs(y - (cy + 6) - (x < cx ? (cx - x) / 4 : (x - cx) / 4)) == 0) &&
                   (x < cx - 8 || x > cx + 8) && x >= 2 && x <= 62;
    if (whisker) {
        return kWhite;
    }
    if (!inCircle(x, y, cx, cy, r)) {
        return leftEar || rightEar ? kOrange : kBlack;
    }
    if (!inCircle(x, y, cx, cy, r - 2)) {
        return kNavy;
    }
    if (inEllipse(x, y, cx - 9, cy - 6, 4, 5) || inEllipse(x, y, cx + 9, cy - 6, 4, 5)) {
        return std::abs(x - (cx - 9)) <= 1 || std::abs(x - (cx + 9)) <= 1 ? kNavy : kLightGreen;
    }
    if (inEllipse(x, y, cx, cy + 3, 3, 2)) {
        return kRed;
    }
    return inEllipse(x, y, cx, cy + 10, 10, 7) ? kWhite : kOrange;
}

// Lower right: a square robot with an antenna, lamp eyes and a grille.
uint8_t robot(int x, int y)
{
    if (inCircle(x, y, 32, 12, 4)) {
        return kRed;
    }
    if (inBox(x, y, 31, 12, 33, 24)) {
        return kNavy;
    }
    if (!inBox(x, y, 8, 24, 56, 84)) {
        return kBlack;
    }
    if (!inBox(x, y, 10, 26, 54, 82)) {
        return kNavy;
    }
    if (inBox(x, y, 15, 36, 27, 48) || inBox(x, y, 37, 36, 49, 48)) {
        return inBox(x, y, 19, 40, 23, 44) || inBox(x, y, 41, 40, 45, 44) ? kNavy : kSunYellow;
    }
    if (inBox(x, y, 16, 60, 48, 72)) {
        return (x - 16) % 6 < 3 ? kNavy : kWhite;
    }
    return kCyan;
}

uint8_t headsPixel(int quadrant, int x, int y)
{
    switch (quadrant) {
    case 0:
        return smiler(x, y);
    case 1:
        return hatter(x, y);
    case 2:
        return cat(x, y);
    default:
        return robot(x, y);
    }
}

} // namespace

void writeHeads(const std::filesystem::path& root)
{
    qmdata::BmpImage heads = qmdata::headsImage(kQuadrantSize, kQuadrantSize, headsPixel);
    // The game shows the pixels through its own palette; the file carries
    // the classic colours so that it also looks right on its own.
    heads.palette.clear();
    for (uint16_t word : kClassicPalette) {
        heads.palette.push_back(classicRgb(word));
    }
    qmdata::writeBgz(root / "game", "Heads.bgz", heads);
}

} // namespace demo
