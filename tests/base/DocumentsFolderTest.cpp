// The program's folder in the user's Documents, which the settings store and
// the game's save and progression files share.
#include "DocumentsFolder.h"

#include "ScopedEnv.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Every test has a home of its own.
class DocumentsFolder : public ::testing::Test {
protected:
    static void writeFile(const fs::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    qmtest::TempDir dir_;
    // The order of these members matters. They are initialised from top to bottom, so home_ needs
    // dir_ and the two variables need home_, and they are destroyed in reverse, so the variables
    // go before the folder.
    const fs::path home_ = dir_ / "home";
    const qmtest::ScopedEnv homeVariable_{"HOME", home_.c_str()};
    const qmtest::ScopedEnv configVariable_{"XDG_CONFIG_HOME", (home_ / ".config").c_str()};
};

TEST_F(DocumentsFolder, IsTheProgramsFolderInTheDocumentsMadeWhenMissing)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string documents; // under the home; the Documents folder's name
    };
    // The last row moves the Documents folder by a user-dirs entry, with a name outside ASCII.
    const Case cases[] = {
        {"nothing there yet", [] {}, "Documents"},
        {"the folder exists", [this] { fs::create_directories(home_ / "Documents" / "Quillmere"); }, "Documents"},
        {"a Documents folder named by user-dirs",
         [this] { writeFile(home_ / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dok\xc3\xbc\"\n"); },
         "Dok\xc3\xbc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left. The .config folder is made again because writeFile
        // creates no folders.
        fs::remove_all(home_);
        fs::create_directories(home_ / ".config");
        c.prepare();
        const fs::path expected = home_ / c.documents / "Quillmere";
        EXPECT_EQ(documentsFolder(), expected.string());
        // In the first and last case nobody made the folder, so the call itself must have done it.
        EXPECT_TRUE(fs::is_directory(expected));
    }
}

TEST_F(DocumentsFolder, AFileInThePlaceOfTheFolderIsLeftForTheWritersAndNoDocumentsGivesNothing)
{
    fs::create_directories(home_ / ".config");
    fs::create_directories(home_ / "Documents");
    writeFile(home_ / "Documents" / "Quillmere", "in the way");
    // The path is still returned though a file stands there, and that file is not touched.
    EXPECT_EQ(documentsFolder(), (home_ / "Documents" / "Quillmere").string());
    EXPECT_TRUE(fs::is_regular_file(home_ / "Documents" / "Quillmere"));

    fs::remove_all(home_ / "Documents");
    writeFile(home_ / "Documents", "in the way");
    // With a file in the place of Documents itself there is no folder to name, and the result is
    // empty.
    EXPECT_EQ(documentsFolder(), "");
}

} // namespace
