/*
 * Answers the shell's question for the user's documents folder, the one folder it knows. The home
 * folder comes from HOME or else the password database; the user-dirs.dirs file may then name the
 * documents folder, and without it the answer is Documents under home. The result must exist, or
 * be created on request, before it is converted to wide characters and copied to the caller's
 * buffer.
 */
#include "shlobj.h"

#include "Win32Internal.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr std::string_view kDocumentsKey = "XDG_DOCUMENTS_DIR";
constexpr std::string_view kHomeVariable = "$HOME";
constexpr std::streamsize kUserDirsFileLimit = 64 * 1024;

// An unset variable and an empty one give the same empty result.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string homeFolder()
{
    std::string home = environment("HOME");
    if (!home.empty()) {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // The call also returns 0 when the user has no entry, and then found stays null. pw_dir points
    // into buffer, so the returned string has to copy it.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return "";
}

// $XDG_CONFIG_HOME when set to an absolute path, else ~/.config.
std::string configFolder(const std::string& home)
{
    std::string config = environment("XDG_CONFIG_HOME");
    return !config.empty() && config.front() == '/' ? config : home + "/.config";
}

std::string withoutTrailingSlashes(std::string path)
{
    // Stops at one character, so "/" survives, while "/home/u//" becomes "/home/u".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

void skipBlanks(std::string_view& text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
}

// On a mismatch the text stays as it was, so the caller can still test it for something else.
bool consume(std::string_view& text, std::string_view prefix)
{
    if (text.substr(0, prefix.size()) != prefix) {
        return false;
    }
    text.remove_prefix(prefix.size());
    return true;
}

// A line of user-dirs.dirs as xdg-user-dirs writes it:
//   XDG_DOCUMENTS_DIR="$HOME/Documents"   or   XDG_DOCUMENTS_DIR="/absolute/path"
// with '\' escaping the next character inside the quotes. Any other line, or a
// value that is neither under $HOME nor absolute, names nothing.
std::optional<std::string> documentsFolderOfLine(std::string_view line, const std::string& home)
{
    skipBlanks(line);
    if (!consume(line, kDocumentsKey)) {
        return std::nullopt;
    }
    skipBlanks(line);
    if (!consume(line, "=")) {
        return std::nullopt;
    }
    skipBlanks(line);
    if (!consume(line, "\"")) {
        return std::nullopt;
    }
    std::string folder;
    if (consume(line, kHomeVariable)) {
        // Only a slash or the closing quote may follow the variable: "$HOME/Docs" passes,
        // "$HOMEDIR/Docs" does not.
        if (!line.empty() && line.front() != '/' && line.front() != '"') {
            return std::nullopt;
        }
        folder = home;
    } else if (line.empty() || line.front() != '/') {
        return std::nullopt;
    }
    // With home /home/u, the rest /My\"Docs/" gives /home/u/My"Docs: the escaped quote is kept,
    // the bare one ends the value and the last slash is dropped. What follows the closing quote is
    // ignored.
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            return withoutTrailingSlashes(folder);
        }
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
        }
        folder += line[i];
    }
    return std::nullopt; // no closing quote
}

// The documents folder of user-dirs.dirs; its last valid line wins.
std::optional<std::string> userDirsDocumentsFolder(const std::string& home)
{
    const std::string path = configFolder(home) + "/user-dirs.dirs";
    // A FIFO or a device in the file's place would hold the open up: only a
    // regular file is read.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    // The extra byte tells a full file from one that is too long: 65536 bytes are accepted, 65537
    // refused. Reading only a part could cut a line short.
    std::string text(static_cast<size_t>(kUserDirsFileLimit) + 1, '\0');
    file.read(text.data(), kUserDirsFileLimit + 1);
    if (file.gcount() > kUserDirsFileLimit) {
        return std::nullopt;
    }
    text.resize(static_cast<size_t>(file.gcount()));
    std::optional<std::string> folder;
    std::string_view rest = text;
    while (!rest.empty()) {
        // A last line without a newline gives npos, and then the whole rest is the line.
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (std::optional<std::string> named = documentsFolderOfLine(line, home)) {
            folder = std::move(named);
        }
    }
    return folder;
}

std::optional<std::string> documentsFolder(DWORD type)
{
    std::string home = withoutTrailingSlashes(homeFolder());
    if (home.empty()) {
        return std::nullopt;
    }
    // Other types ask for the default location, so the user's configuration is not read for them.
    if (type == SHGFP_TYPE_CURRENT) {
        if (std::optional<std::string> configured = userDirsDocumentsFolder(home)) {
            return configured;
        }
    }
    return home + "/Documents";
}

bool folderExists(const std::string& path, bool create)
{
    std::error_code error;
    if (create) {
        // The error is not looked at, because the check below decides: only a directory at the
        // path counts, however it came to be there.
        std::filesystem::create_directories(path, error);
    }
    return std::filesystem::is_directory(path, error);
}

} // namespace

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD flags, LPWSTR path)
{
    if (path == nullptr) {
        return E_INVALIDARG;
    }
    // Emptied before the other checks, so a later failure leaves the caller an empty string.
    path[0] = L'\0';
    // The flag bits are masked off first, so CSIDL_PERSONAL combined with CSIDL_FLAG_CREATE is
    // accepted.
    if ((folder & ~CSIDL_FLAG_MASK) != CSIDL_PERSONAL) {
        return E_INVALIDARG;
    }
    std::optional<std::string> documents = documentsFolder(flags);
    if (!documents || !folderExists(*documents, (folder & CSIDL_FLAG_CREATE) != 0)) {
        return E_FAIL;
    }
    std::optional<std::wstring> wide = win32::fromUtf8(*documents);
    // The caller's buffer is taken to hold MAX_PATH characters, including the terminator, which
    // copy does not write.
    if (!wide || wide->size() + 1 > MAX_PATH) {
        return E_FAIL;
    }
    wide->copy(path, wide->size());
    path[wide->size()] = L'\0';
    return S_OK;
}
