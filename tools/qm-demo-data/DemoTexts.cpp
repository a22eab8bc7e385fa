// The demo's language text files: one line per text id, the first four in
// the language of the file.
#include "DemoData.h"

#include "qmdata/TextFileWriter.h"

#include <string>
#include <vector>

namespace demo {

namespace {

// Lines of a language text file: one per id of the engine's text id table.
constexpr size_t kTextIdCount = 157;

struct DemoLanguage {
    const char* code;
    const char* welcome;
    const char* second;
    const char* third;
    const char* ending;
};

constexpr DemoLanguage kLanguages[] = {
    {"EN", "Welcome to Brightwell", "The lamps are lit", "Onward to the quay", "The end"},
    {"FR", "Bienvenue a Brightwell", "Les lampes sont allumees", "En avant vers le quai", "Fin"},
    {"IT", "Benvenuti a Brightwell", "Le lampade sono accese", "Avanti verso il molo", "Fine"},
    {"DE", "Willkommen in Brightwell", "Die Lampen brennen", "Weiter zum Kai", "Ende"},
    {"ES", "Bienvenidos a Brightwell", "Las lamparas estan encendidas", "Adelante hacia el muelle", "Fin"},
};

} // namespace

void writeTexts(const std::filesystem::path& root)
{
    for (const DemoLanguage& language : kLanguages) {
        std::vector<std::string> lines(kTextIdCount, "...");
        lines[0] = language.welcome;
        lines[1] = language.second;
        lines[2] = language.third;
        lines[3] = language.ending;
        qmdata::writeTextFile(root, language.code, lines);
    }
}

} // namespace demo
