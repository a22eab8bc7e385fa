#include "DemoData.h"

namespace demo {

void writeDemoData(const std::filesystem::path& root)
{
    writeParts(root);
    writeSharedPolygons(root);
    writeTexts(root);
}

} // namespace demo
