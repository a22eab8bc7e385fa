#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qmdata {

// The in-game language text file "game/TXT/Win32/XX.txt" of a data root: one
// text per line, line i holding the text of the i-th id of the engine's text
// id table.

enum class LineEnding { Lf, CrLf };

// The file of a language code ("EN", "FR", "IT", "DE", "ES").
std::filesystem::path textFilePath(const std::filesystem::path& root, const std::string& language);

// Writes the lines (given without line ends), each ended by the line ending.
void writeTextFile(const std::filesystem::path& root, const std::string& language,
                   const std::vector<std::string>& lines, LineEnding ending = LineEnding::Lf);

} // namespace qmdata
