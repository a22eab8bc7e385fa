#include "CCUserDefault.h"

#include "AtomicFileWrite.h"
#include "QmLog.h"
#include "XMLParser.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <shlobj.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace cocos2d {

namespace {

constexpr const WCHAR* kProductFolder = L"Quillmere";
constexpr const char* kFileName = "QuillmereUserDef.xml";
constexpr const char* kRootName = "userDefaultRoot";
constexpr const char* kSetAsideSuffix = ".bad";
constexpr int kSetAsideAttempts = 100;
// The Documents folder, created when missing.
constexpr int kDocumentsFolderId = CSIDL_PERSONAL | CSIDL_FLAG_CREATE;
constexpr size_t kIntegerTextSize = 50;
// Recover what a damaged file still holds; never reach the network, and keep
// the parser's own messages out of the log (one line of ours replaces them).
constexpr int kReadOptions = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentDeleter>;

struct ParserContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

struct XMLTextDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XMLText = std::unique_ptr<xmlChar, XMLTextDeleter>;

const xmlChar* xml(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

// Process-wide state of the store; the store object itself holds nothing.
struct StoreState {
    std::string filePath;
    bool pathInitialised = false;
    Document document;
    std::unique_ptr<CCUserDefault> instance;
    // A file that cannot be created is tried again at every access; its
    // failure is logged once until a write succeeds.
    bool writeFailureLogged = false;
};

StoreState& state()
{
    static StoreState store;
    return store;
}

// A document holding the declaration and an empty root element.
Document newDocument()
{
    Document document(xmlNewDoc(xml("1.0")));
    if (!document) {
        return nullptr;
    }
    xmlNode* root = xmlNewDocNode(document.get(), nullptr, xml(kRootName), nullptr);
    if (!root) {
        return nullptr;
    }
    xmlDocSetRootElement(document.get(), root);
    return document;
}

void writeDocument(xmlDoc* document)
{
    StoreState& s = state();
    xmlChar* dumped = nullptr;
    int size = 0;
    xmlDocDumpMemory(document, &dumped, &size);
    XMLText text(dumped);
    int error =
        text ? writeFileAtomically(s.filePath, std::string_view(reinterpret_cast<char*>(dumped), size)) : ENOMEM;
    if (error == 0) {
        s.writeFailureLogged = false;
        return;
    }
    if (!s.writeFailureLogged) {
        qmLog("cannot write the settings file %s (%s); the previous file is kept", s.filePath.c_str(),
              std::strerror(error));
        s.writeFailureLogged = true;
    }
}

enum class FileState { present, missing, unreadable, notRegular };

// Opened without blocking and checked before anything is read: a FIFO or a
// device at the settings path never holds the program up.
FileState probeFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? FileState::missing : FileState::unreadable;
    }
    struct stat file;
    bool regular = ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode);
    ::close(fd);
    return regular ? FileState::present : FileState::notRegular;
}

// Moves an unusable file out of the way under the first free name of
// "<path>.bad", "<path>.bad.2", ...; an earlier set-aside file is never replaced.
std::string setAside(const std::string& path)
{
    for (int attempt = 1; attempt <= kSetAsideAttempts; ++attempt) {
        std::string aside = path + kSetAsideSuffix;
        if (attempt > 1) {
            aside += "." + std::to_string(attempt);
        }
        std::error_code error;
        if (std::filesystem::symlink_status(aside, error).type() != std::filesystem::file_type::not_found) {
            continue;
        }
        std::filesystem::rename(path, aside, error);
        return error ? std::string() : aside;
    }
    return {};
}

// A file whose text is no XML document with a root element: set aside, and
// the store starts afresh, so settings are kept again from now on.
Document replaceUnusableFile(const std::string& path)
{
    std::string aside = setAside(path);
    if (aside.empty()) {
        qmLog("the settings file %s cannot be read and cannot be moved aside; settings are not saved", path.c_str());
        return nullptr;
    }
    qmLog("the settings file %s cannot be read; moved to %s, starting with fresh settings", path.c_str(),
          aside.c_str());
    Document document = newDocument();
    if (document) {
        writeDocument(document.get());
    }
    return document;
}

// Reads the settings file. A file that cannot be opened gives no document; a
// damaged one gives what could be recovered of it.
Document readDocument()
{
    const std::string& path = state().filePath;
    if (path.empty()) {
        return nullptr;
    }
    switch (probeFile(path)) {
    case FileState::unreadable:
        qmLog("cannot open the settings file %s (%s); settings are not saved", path.c_str(), std::strerror(errno));
        return nullptr;
    case FileState::notRegular:
        qmLog("the settings file %s is no regular file; it is left alone and settings are not saved", path.c_str());
        return nullptr;
    case FileState::missing:
    case FileState::present:
        break;
    }
    std::optional<std::string> text = readXMLFile(path);
    if (!text) {
        return nullptr;
    }
    std::unique_ptr<xmlParserCtxt, ParserContextDeleter> context(xmlNewParserCtxt());
    if (!context) {
        return nullptr;
    }
    Document document(xmlCtxtReadMemory(context.get(), text->data(), static_cast<int>(text->size()), path.c_str(),
                                        "utf-8", kReadOptions));
    if (!document || !xmlDocGetRootElement(document.get())) {
        return replaceUnusableFile(path);
    }
    if (!context->wellFormed) {
        qmLog("the settings file %s is damaged; keeping what could be read of it", path.c_str());
    }
    return document;
}

// The first element child of the root named by the key.
xmlNode* getXMLNodeForKey(const char* key)
{
    StoreState& s = state();
    if (!key || !s.document) {
        return nullptr;
    }
    xmlNode* root = xmlDocGetRootElement(s.document.get());
    if (!root) {
        return nullptr;
    }
    for (xmlNode* child = root->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, xml(key)) == 0) {
            return child;
        }
    }
    return nullptr;
}

// The key's text, or nothing when the key is missing.
std::optional<std::string> valueForKey(const char* key)
{
    xmlNode* node = getXMLNodeForKey(key);
    if (!node) {
        return std::nullopt;
    }
    XMLText content(xmlNodeGetContent(node));
    if (!content) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(content.get()));
}

// Stores the text as the key's only child, a text node: the text is kept as
// it is (never read as markup), so "&" and "<" come back unchanged.
void setValueForKey(const char* key, const char* text)
{
    StoreState& s = state();
    if (!key || !text || !s.document) {
        return;
    }
    if (xmlValidateName(xml(key), 0) != 0) {
        qmLog("settings key \"%s\" is no XML name; not stored", key);
        return;
    }
    if (xmlNode* node = getXMLNodeForKey(key)) {
        xmlNodeSetContent(node, nullptr);
        xmlNodeAddContent(node, xml(text));
        return;
    }
    xmlNode* root = xmlDocGetRootElement(s.document.get());
    if (!root) {
        return;
    }
    xmlNode* node = xmlNewDocNode(s.document.get(), nullptr, xml(key), nullptr);
    if (!node) {
        return;
    }
    xmlNode* textNode = xmlNewDocText(s.document.get(), xml(text));
    if (textNode) {
        xmlAddChild(node, textNode);
    }
    xmlAddChild(root, node);
}

int parseInteger(const std::string& text)
{
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

} // namespace

bool CCUserDefault::getBoolForKey(const char* key, bool defaultValue) const
{
    std::optional<std::string> text = valueForKey(key);
    return text ? *text == "true" : defaultValue;
}

int CCUserDefault::getIntegerForKey(const char* key, int defaultValue) const
{
    std::optional<std::string> text = valueForKey(key);
    return text ? parseInteger(*text) : defaultValue;
}

std::string CCUserDefault::getStringForKey(const char* key, const std::string& defaultValue) const
{
    std::optional<std::string> text = valueForKey(key);
    return text ? *text : defaultValue;
}

void CCUserDefault::setBoolForKey(const char* key, bool value)
{
    setValueForKey(key, value ? "true" : "false");
}

void CCUserDefault::setIntegerForKey(const char* key, int value)
{
    char text[kIntegerTextSize];
    std::snprintf(text, sizeof text, "%d", value);
    setValueForKey(key, text);
}

void CCUserDefault::setStringForKey(const char* key, const std::string& value)
{
    setValueForKey(key, value.c_str());
}

void CCUserDefault::flush()
{
    if (!state().document) {
        return;
    }
    sharedUserDefault();
    writeDocument(state().document.get());
}

CCUserDefault* CCUserDefault::sharedUserDefault()
{
    initXMLFilePath();
    StoreState& s = state();
    // A file that exists but cannot be opened is left alone: creating a new
    // one would replace it.
    if (!s.filePath.empty() && probeFile(s.filePath) == FileState::missing) {
        createXMLFile();
    }
    if (!s.instance) {
        s.instance.reset(new CCUserDefault());
        s.document = readDocument();
    }
    return s.instance.get();
}

void CCUserDefault::purgeSharedUserDefault()
{
    StoreState& s = state();
    if (!s.instance) {
        return;
    }
    if (s.document) {
        writeDocument(s.document.get());
        s.document.reset();
    }
    s.instance.reset();
    s.filePath.clear();
    s.pathInitialised = false;
    s.writeFailureLogged = false;
}

const std::string& CCUserDefault::getXMLFilePath()
{
    return state().filePath;
}

bool CCUserDefault::createXMLFile()
{
    Document document = newDocument();
    if (!document) {
        return false;
    }
    writeDocument(document.get());
    return true;
}

void CCUserDefault::initXMLFilePath()
{
    StoreState& s = state();
    if (s.pathInitialised) {
        return;
    }
    s.pathInitialised = true;
    WCHAR documents[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, kDocumentsFolderId, nullptr, SHGFP_TYPE_CURRENT, documents))) {
        qmLog("cannot find the Documents folder; settings are not saved");
        return;
    }
    // '/' separates folders on every platform the program runs on.
    std::wstring folder = std::wstring(documents) + L"/" + kProductFolder + L"/";
    int size = WideCharToMultiByte(CP_ACP, 0, folder.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    if (size == 0 ||
        WideCharToMultiByte(CP_ACP, 0, folder.c_str(), -1, narrow.data(), size, nullptr, nullptr) != size) {
        qmLog("cannot convert the Documents folder to a file path; settings are not saved");
        return;
    }
    narrow.pop_back();                         // the terminator
    CreateDirectoryW(folder.c_str(), nullptr); // usually exists already
    s.filePath = narrow + kFileName;
}

} // namespace cocos2d
