/*
 * Checks text conversion, folder creation and the documents folder lookup behind the Win32 calls,
 * against real files on a POSIX system. The conversion tests need a wchar_t of 32 bits, since one
 * of their inputs lies above 0xFFFF in a single unit. The folder tests work below a temporary
 * directory. The lookup tests also point HOME there, write a user-dirs.dirs file, call
 * SHGetFolderPathW and compare the path as UTF-8. Failure cases check the last error or the
 * HRESULT as well as the return value.
 */
#include <shlobj.h>
#include <windows.h>

#include "FifoWatch.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// WideCharToMultiByte of a whole terminated string, as a std::string.
std::optional<std::string> narrow(const std::wstring& wide, UINT codePage = CP_UTF8)
{
    // A length of -1 makes the count include the terminator: two CJK characters need 7 bytes, and
    // the result has 6.
    int needed = WideCharToMultiByte(codePage, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // Even an empty text needs 1 byte for its terminator, so 0 can only mean failure.
    if (needed == 0) {
        return std::nullopt;
    }
    // The filler is not zero, so the check of the last byte proves that the call wrote the
    // terminator itself.
    std::string out(static_cast<size_t>(needed), '\x7f');
    EXPECT_EQ(WideCharToMultiByte(codePage, 0, wide.c_str(), -1, out.data(), needed, nullptr, nullptr), needed);
    EXPECT_EQ(out.back(), '\0');
    out.pop_back();
    return out;
}

struct ConversionCase {
    std::wstring wide;
    std::string utf8;
};

TEST(WideCharToMultiByte, ConvertsEveryScalarValueExactly)
{
    // The last row holds both ends of each UTF-8 length: U+007F is the last code point of one
    // byte, U+0080 and U+07FF bound two bytes, U+0800 and U+FFFF three, U+10000 and U+10FFFF four.
    const ConversionCase cases[] = {
        {L"", ""},
        {L"C:/Users/ann/Documents", "C:/Users/ann/Documents"},
        {L"Dok\u00fcmanlar", "Dok\xc3\xbcmanlar"},
        {L"\u6587\u66f8", "\xe6\x96\x87\xe6\x9b\xb8"},
        {L"\U0001F600", "\xf0\x9f\x98\x80"},
        {L"\u007f\u0080\u07ff\u0800\uffff\U00010000\U0010FFFF",
         "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
    };
    for (const ConversionCase& c : cases) {
        EXPECT_EQ(narrow(c.wide), c.utf8);
        // The ANSI code page is expected to be UTF-8 too, so both calls must give the same bytes.
        EXPECT_EQ(narrow(c.wide, CP_ACP), c.utf8);
    }
}

TEST(WideCharToMultiByte, RefusesWhatIsNoUnicodeInsteadOfReplacingIt)
{
    // The first two are the ends of the surrogate range, the third is the first value past the
    // last code point.
    for (wchar_t bad : {wchar_t(0xD800), wchar_t(0xDFFF), wchar_t(0x110000)}) {
        std::wstring wide = L"ok";
        wide += bad;
        char out[16] = "untouched";
        // Clears the error, so that a code left by an earlier call can't satisfy the check.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, out, sizeof out, nullptr, nullptr), 0);
        EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
        // The valid "ok" before the bad unit must not reach the buffer either.
        EXPECT_STREQ(out, "untouched");
    }
}

TEST(WideCharToMultiByte, CountedInputAndBufferLimits)
{
    const wchar_t* wide = L"\u00e9t\u00e9";
    char out[8] = {};
    // Two units are converted, 2 bytes for the accented letter and 1 for "t". A counted input
    // without a terminator gets none in the output.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, 2, out, sizeof out, nullptr, nullptr), 3);
    EXPECT_EQ(std::string(out, 3), "\xc3\xa9t");

    SetLastError(ERROR_SUCCESS);
    // The whole text takes 2 + 1 + 2 bytes and a terminator, 6 in all, so a buffer of 5 is one
    // short.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, 5, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // Starts as TRUE so that FALSE afterwards shows that the call stored it.
    BOOL usedDefault = TRUE;
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, out, sizeof out, "?", &usedDefault), 6);
    EXPECT_EQ(usedDefault, FALSE);
}

TEST(WideCharToMultiByte, RejectsBadArguments)
{
    char out[8];
    struct Call {
        UINT codePage;
        const wchar_t* wide;
        int wideLength;
        char* multi;
        int multiLength;
        const char* defaultChar;
    };
    // Each row spoils one argument of an otherwise good call. A null buffer is refused here
    // because its size is not 0; with size 0 it asks for the length, as narrow() does. The default
    // character is refused with CP_UTF8, though the test above passes one with CP_ACP.
    const Call calls[] = {
        {1252, L"a", -1, out, 8, nullptr},        {CP_UTF8, nullptr, -1, out, 8, nullptr},
        {CP_UTF8, L"a", 0, out, 8, nullptr},      {CP_UTF8, L"a", -2, out, 8, nullptr},
        {CP_UTF8, L"a", -1, nullptr, 8, nullptr}, {CP_UTF8, L"a", -1, out, -1, nullptr},
        {CP_UTF8, L"a", -1, out, 8, "?"},
    };
    for (const Call& c : calls) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(
            WideCharToMultiByte(c.codePage, 0, c.wide, c.wideLength, c.multi, c.multiLength, c.defaultChar, nullptr),
            0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(CreateDirectoryW, CreatesOneLevelAndReportsWhyItCannot)
{
    qmtest::TempDir dir;
    std::wstring base = dir.path().wstring();

    // The slash at the end must not count as a further, empty level.
    EXPECT_TRUE(CreateDirectoryW((base + L"/Quillmere/").c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(dir / "Quillmere"));

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(CreateDirectoryW((base + L"/Quillmere").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    // The parent is missing and must not be created on the way. Each error expected from here on
    // differs from the one before it, so a stale code would fail the check.
    EXPECT_FALSE(CreateDirectoryW((base + L"/missing/child").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // A lone surrogate has no UTF-8 form, so no file name can be made of it.
    EXPECT_FALSE(CreateDirectoryW((base + L"/bad\xD800").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST(CreateDirectoryW, TakesBackslashesAsSeparatorsAndNamesInUnicode)
{
    qmtest::TempDir dir;
    std::wstring base = dir.path().wstring();
    // To the host a backslash is an ordinary character of a name. Left as it is, it would give one
    // oddly named folder beside the temporary one, which the nested check below would not find.
    EXPECT_TRUE(CreateDirectoryW((base + L"\\Dok\u00fcman").c_str(), nullptr));
    EXPECT_TRUE(CreateDirectoryW((base + L"\\Dok\u00fcman\\\u6587").c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(dir.path() / "Dok\xc3\xbcman" / "\xe6\x96\x87"));
}

std::string environment(const char* name)
{
    // A std::string can't be built from the null pointer that getenv returns for an unset
    // variable.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Points HOME and XDG_CONFIG_HOME at a fresh folder and restores them after.
class DocumentsFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHome_ = environment("HOME");
        savedConfig_ = environment("XDG_CONFIG_HOME");
        home_ = dir_ / "home";
        // Documents is left out on purpose of the check that an absent folder is made only on
        // request.
        fs::create_directories(home_ / ".config");
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override
    {
        setenv("HOME", savedHome_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    }

    void writeUserDirs(const std::string& text, const fs::path& configFolder)
    {
        fs::create_directories(configFolder);
        // The stream truncates the file and closes at the end of the statement, so each text
        // replaces the last and is on disk before the next query.
        std::ofstream(configFolder / "user-dirs.dirs", std::ios::binary) << text;
    }

    // The folder as a narrow path, or nothing when the call failed.
    std::optional<std::string> query(int folder = CSIDL_PERSONAL | CSIDL_FLAG_CREATE, DWORD type = SHGFP_TYPE_CURRENT)
    {
        // Filled beforehand, so that the check below proves a failed call empties the path.
        WCHAR path[MAX_PATH] = L"stale";
        HRESULT result = SHGetFolderPathW(nullptr, folder, nullptr, type, path);
        if (FAILED(result)) {
            EXPECT_EQ(path[0], L'\0');
            return std::nullopt;
        }
        return narrow(path);
    }

    qmtest::TempDir dir_;
    fs::path home_;
    std::string savedHome_;
    std::string savedConfig_;
};

TEST_F(DocumentsFolder, WithoutUserDirsIsDocumentsOfHomeCreatedOnRequest)
{
    // The order matters: the folder is absent here, the next query creates it, and the last one
    // finds it without the create flag.
    EXPECT_EQ(query(CSIDL_PERSONAL), std::nullopt);
    EXPECT_EQ(query(), (home_ / "Documents").string());
    EXPECT_TRUE(fs::is_directory(home_ / "Documents"));
    EXPECT_EQ(query(CSIDL_PERSONAL), (home_ / "Documents").string());
}

TEST_F(DocumentsFolder, AFifoInPlaceOfUserDirsIsNeverWaitedOn)
{
    ASSERT_TRUE(qmtest::FifoWatch::make(home_ / ".config" / "user-dirs.dirs"));
    std::optional<std::string> folder;
    // With no writer on the FIFO, a blocking open would last until the alarm and make this true.
    EXPECT_FALSE(qmtest::FifoWatch::heldUp([&] { folder = query(); }));
    EXPECT_EQ(folder, (home_ / "Documents").string());
}

TEST_F(DocumentsFolder, ReadsTheDocumentsLineOfUserDirs)
{
    struct Case {
        std::string file;
        std::string expected; // relative to HOME, or absolute
    };
    const std::string outside = (dir_ / "elsewhere").string();
    // Later valid lines win, and an invalid one leaves the earlier value standing, as "Good"
    // shows. The last four rows have no usable line and fall back to Documents.
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "Docs"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n",
         "Papiers"},
        {"  XDG_DOCUMENTS_DIR = \"$HOME/Spaced Out/\"", "Spaced Out"},
        {"XDG_DOCUMENTS_DIR=\"" + outside + "\"\n", outside},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Say \\\"hi\\\"\"\n", "Say \"hi\""},
        {"XDG_DOCUMENTS_DIR=\"$HOME/First\"\nXDG_DOCUMENTS_DIR=\"$HOME/Second\"\n", "Second"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dok\xc3\xbcmanlar\"\n", "Dok\xc3\xbcmanlar"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Good\"\nXDG_DOCUMENTS_DIR=\"relative/path\"\n", "Good"},
        {"XDG_DOCUMENTS_DIR=$HOME/Unquoted\n", "Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOMEWORK\"\n", "Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Unclosed\n", "Documents"},
        {"XDG_DOCUMENTS_DIRECTORY=\"$HOME/Other\"\n", "Documents"},
    };
    for (const Case& c : cases) {
        writeUserDirs(c.file, home_ / ".config");
        fs::path expected = c.expected.front() == '/' ? fs::path(c.expected) : home_ / c.expected;
        EXPECT_EQ(query(), expected.string()) << c.file;
        // The default type ignores the user's file, whatever it says.
        EXPECT_EQ(query(CSIDL_PERSONAL | CSIDL_FLAG_CREATE, SHGFP_TYPE_DEFAULT), (home_ / "Documents").string());
    }
}

TEST_F(DocumentsFolder, UserDirsComeFromAnAbsoluteConfigHome)
{
    // The two files name different folders, so the result tells which one was read.
    writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/FromConfigHome\"\n", dir_ / "config");
    writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/FromDotConfig\"\n", home_ / ".config");
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    EXPECT_EQ(query(), (home_ / "FromConfigHome").string());
    // A relative value counts as unset, which leads back to .config in HOME.
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(query(), (home_ / "FromDotConfig").string());
}

TEST_F(DocumentsFolder, FailsForOtherFoldersAndPathsThatDoNotFit)
{
    WCHAR path[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x001a, nullptr, SHGFP_TYPE_CURRENT, path), E_INVALIDARG);
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, nullptr), E_INVALIDARG);

    fs::path deep = home_;
    // Each pass adds 26 characters with the separator. The loop ends at MAX_PATH or more, which
    // leaves no room for the terminator.
    while (deep.string().size() < MAX_PATH) {
        deep /= "a-rather-long-folder-name";
    }
    writeUserDirs("XDG_DOCUMENTS_DIR=\"" + deep.string() + "\"\n", home_ / ".config");
    EXPECT_EQ(query(), std::nullopt);
}

} // namespace
