#include "DemoData.h"

namespace demo {

void writeDemoData(const std::filesystem::path& root)
{
    writeParts(root);
    writeSharedPolygons(root);
    writeTexts(root);
    writeFonts(root);
    writeHeads(root);
    writeBackgrounds(root);
    writeSpecialPalettes(root);
    writeSounds(root);
    writeSplashPictures(root);
    writeControls(root);
    writePauseMenuPictures(root);
}

} // namespace demo
