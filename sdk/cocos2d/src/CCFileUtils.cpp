/*
 * Reads whole files into memory, resolving relative paths against one process-wide resource
 * folder. getFileData() is a raw-buffer wrapper around getFileBytes(), which does the checks and
 * reports failures through CCLog.
 */
#include "CCFileUtils.h"

#include "CCLog.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace cocos2d {

namespace {
bool g_popupNotify = true;

std::string& resourcePath()
{
    static std::string path;
    return path;
}

void reportUnreadable(const char* path, const char* why)
{
    if (g_popupNotify)
        CCLog("CCFileUtils: cannot read %s (%s)", path ? path : "(null)", why);
}
} // namespace

// Joins paths without checking that the file exists. With the folder "res", "a.png" becomes
// "a.png" inside "res", while an absolute path ignores the folder. Null gives an empty string,
// which getFileBytes() treats as missing.
std::string CCFileUtils::fullPathFromRelativePath(const char* path)
{
    if (!path)
        return std::string();
    std::filesystem::path p(path);
    if (p.is_absolute() || resourcePath().empty())
        return p.string();
    return (std::filesystem::path(resourcePath()) / p).string();
}

void CCFileUtils::setResourcePath(const char* folder)
{
    resourcePath() = folder ? folder : "";
}

const std::string& CCFileUtils::getResourcePath()
{
    return resourcePath();
}

bool CCFileUtils::getFileBytes(const char* path, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    std::string full = fullPathFromRelativePath(path);
    std::error_code error;
    if (full.empty() || !std::filesystem::is_regular_file(full, error)) {
        reportUnreadable(path, "missing");
        return false;
    }
    auto size = std::filesystem::file_size(full, error);
    // The size is checked before the resize, so an oversized file never causes a large allocation.
    // A failed size query is reported here as well.
    if (error || size > kMaxFileSize) {
        reportUnreadable(path, "too large");
        return false;
    }
    std::ifstream in(full, std::ios::binary);
    bytes.resize(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        bytes.clear();
        reportUnreadable(path, "read error");
        return false;
    }
    return true;
}

// Returns a buffer the caller must free with delete[], or null with *size set to 0. One extra zero
// byte ends the data but is not counted: a 3-byte file allocates 4 and reports 3.
unsigned char* CCFileUtils::getFileData(const char* path, const char* mode, unsigned long* size)
{
    (void)mode;
    if (size)
        *size = 0;
    std::vector<unsigned char> bytes;
    if (!getFileBytes(path, bytes))
        return nullptr;
    auto* data = new unsigned char[bytes.size() + 1];
    std::memcpy(data, bytes.data(), bytes.size());
    data[bytes.size()] = 0;
    if (size)
        *size = static_cast<unsigned long>(bytes.size());
    return data;
}

void CCFileUtils::setIsPopupNotify(bool notify)
{
    g_popupNotify = notify;
}

bool CCFileUtils::getIsPopupNotify()
{
    return g_popupNotify;
}

} // namespace cocos2d
