#pragma once

#include <string>

namespace cocos2d {

// The settings store: named boolean, integer and text values in one XML file,
// "QuillmereUserDef.xml" in the folder "Quillmere" of the user's Documents.
// The file's root element is "userDefaultRoot"; each key is one child element
// named after the key whose text is the value ("true"/"false", "%d", or the
// text itself).
//
// The file is read once, at the first access (again after a purge); reads and
// writes then act on the document in memory, and only flush and purge write
// the file, whole. Every read passes its own default, which a missing key
// yields. A null key reads as missing and writes nothing. Main thread only.
//
// A file that cannot be created, opened or read still gives a store: its
// document lives in memory, so the values set in this run read back, and the
// file is not written over. A damaged file gives what could be read of it,
// and its original text is kept as "<file>.bad" before the file is written.
class CCUserDefault {
public:
    CCUserDefault(const CCUserDefault&) = delete;
    CCUserDefault& operator=(const CCUserDefault&) = delete;

    // True exactly when the stored text is "true".
    bool getBoolForKey(const char* key, bool defaultValue) const;
    // The stored text as a decimal number: leading blanks skipped, an optional
    // sign, the digits up to the first other character (none gives 0); values
    // beyond the int range clamp to it.
    int getIntegerForKey(const char* key, int defaultValue) const;
    std::string getStringForKey(const char* key, const std::string& defaultValue) const;

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setStringForKey(const char* key, const std::string& value);

    // Writes the whole document to the file (re-created when it went missing).
    void flush();

    // The store; built, with the document read, by the first call. Every call
    // re-creates the file when it is missing.
    static CCUserDefault* sharedUserDefault();
    // Writes the document, frees it and deletes the store; the next access
    // finds the folder anew and reads the file again.
    static void purgeSharedUserDefault();
    // The settings file's path; empty until the first access, and when the
    // Documents folder cannot be found.
    static const std::string& getXMLFilePath();

private:
    CCUserDefault() = default;

    static bool createXMLFile();
    static void initXMLFilePath();
};

} // namespace cocos2d
