/*
 * Joins the given lines into one string and writes it to the language's file under the data root.
 */
#include "qmdata/TextFileWriter.h"

#include "qmdata/QmDataFiles.h"

namespace qmdata {

std::filesystem::path textFilePath(const std::filesystem::path& root, const std::string& language)
{
    return root / "game" / "TXT" / "Win32" / (language + ".txt");
}

void writeTextFile(const std::filesystem::path& root, const std::string& language,
                   const std::vector<std::string>& lines, LineEnding ending)
{
    const char* end = ending == LineEnding::CrLf ? "\r\n" : "\n";
    std::string text;
    // The last line gets an ending too, and an empty list gives an empty text.
    for (const std::string& line : lines) {
        text += line;
        text += end;
    }
    writeFile(textFilePath(root, language), text);
}

} // namespace qmdata
