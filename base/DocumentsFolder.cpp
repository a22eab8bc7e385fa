/*
 * Works in wide characters until the folder exists and only then converts the path to UTF-8, so
 * names in any script survive; a step that fails returns an empty string without a log line.
 */
#include "DocumentsFolder.h"

#include <shlobj.h>
#include <windows.h>

namespace {

constexpr const WCHAR* kProductFolder = L"Quillmere";
// The Documents folder, created when missing.
constexpr int kDocumentsFolderId = CSIDL_PERSONAL | CSIDL_FLAG_CREATE;

} // namespace

std::string documentsFolder()
{
    WCHAR documents[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, kDocumentsFolderId, nullptr, SHGFP_TYPE_CURRENT, documents))) {
        return {};
    }
    // '/' separates folders on every platform the program runs on.
    const std::wstring folder = std::wstring(documents) + L"/" + kProductFolder;
    // CreateDirectoryW also fails when the folder is already there, so that error counts as
    // success.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return {};
    }
    // Length -1 makes the size include the terminator: 20 ASCII characters give 21.
    const int size = WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size == 0) {
        return {};
    }
    std::string narrow(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, narrow.data(), size, nullptr, nullptr) != size) {
        return {};
    }
    narrow.pop_back(); // the terminator
    return narrow;
}
