/*
 * Runs each writer once on the same root, passing no results between them. The mark file has its
 * own function, writeDemoMark, which is not called here.
 */
#include "DemoData.h"

namespace demo {

void writeDemoData(const std::filesystem::path& root)
{
    writeParts(root);
    writeSharedPolygons(root);
    writeTexts(root);
    writeFonts(root);
    writeMenuFont(root);
    writeHeads(root);
    writeBackgrounds(root);
    writeSpecialPalettes(root);
    writeSounds(root);
    writeMenuScreens(root);
    writeSplashPictures(root);
    writeControls(root);
    writeLevelSelectPictures(root);
    writeControlsScreenPictures(root);
    writePauseMenuPictures(root);
    writeSettingsScreen(root);
}

} // namespace demo
