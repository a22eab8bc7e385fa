#pragma once

#include <string>
#include <vector>

namespace cocos2d {

// Finds and reads the program's files. Relative paths are taken from the
// resource folder (the working folder unless set). A file that cannot be read
// is reported with one log line while popup notification is on (the engine's
// message box on other platforms); screens that probe for optional files
// turn it off.
class CCFileUtils {
public:
    static constexpr size_t kMaxFileSize = 256u * 1024u * 1024u;

    static std::string fullPathFromRelativePath(const char* path);
    static void setResourcePath(const char* folder);
    static const std::string& getResourcePath();

    // The whole file (new[]-allocated, *size set), or null.
    static unsigned char* getFileData(const char* path, const char* mode, unsigned long* size);
    static bool getFileBytes(const char* path, std::vector<unsigned char>& bytes);

    static void setIsPopupNotify(bool notify);
    static bool getIsPopupNotify();
};

} // namespace cocos2d
