#include "CCUserDefault.h"

#include "AtomicFileWrite.h"
#include "DocumentsFolder.h"
#include "QmLog.h"
#include "RegularFile.h"
#include "XMLParser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace cocos2d {

namespace {

constexpr const char* kFileName = "QuillmereUserDef.xml";
constexpr const char* kRootName = "userDefaultRoot";
constexpr const char* kSetAsideSuffix = ".bad";
constexpr int kSetAsideAttempts = 100;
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
    // Something that is there but was not read (no regular file, no read
    // access): the document lives in memory only, and it is never written
    // over that.
    bool fileLeftAlone = false;
    // The text of a damaged file of which only a part could be read; it is
    // kept beside the file before the file is first written.
    std::optional<std::string> damagedOriginal;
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

// The first free name of "<path>.bad", "<path>.bad.2", ...: an earlier
// set-aside file is never replaced. Empty when all are taken.
std::string freeSetAsideName(const std::string& path)
{
    for (int attempt = 1; attempt <= kSetAsideAttempts; ++attempt) {
        std::string aside = path + kSetAsideSuffix;
        if (attempt > 1) {
            aside += "." + std::to_string(attempt);
        }
        std::error_code error;
        if (std::filesystem::symlink_status(aside, error).type() == std::filesystem::file_type::not_found) {
            return aside;
        }
    }
    return {};
}

// Keeps the damaged file's original text under a set-aside name. Returns 0,
// or the errno value when it cannot be kept (the file is then not written).
int keepDamagedOriginal()
{
    StoreState& s = state();
    if (!s.damagedOriginal) {
        return 0;
    }
    std::string aside = freeSetAsideName(s.filePath);
    int error = aside.empty() ? EEXIST : writeFileAtomically(aside, *s.damagedOriginal);
    if (error == 0) {
        s.damagedOriginal.reset();
    }
    return error;
}

void logWriteFailure(int error)
{
    StoreState& s = state();
    if (s.writeFailureLogged) {
        return;
    }
    s.writeFailureLogged = true;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(s.filePath, ignored)) {
        qmLog("cannot write the settings file %s (%s); the previous file is kept", s.filePath.c_str(),
              std::strerror(error));
    } else {
        qmLog("cannot write the settings file %s (%s); settings are kept for this run only", s.filePath.c_str(),
              std::strerror(error));
    }
}

void writeDocument(xmlDoc* document)
{
    StoreState& s = state();
    if (s.fileLeftAlone || s.filePath.empty()) {
        return;
    }
    if (int error = keepDamagedOriginal(); error != 0) {
        logWriteFailure(error);
        return;
    }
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
    logWriteFailure(error);
}

// Moves an unusable file out of the way under a free set-aside name.
std::string setAside(const std::string& path)
{
    std::string aside = freeSetAsideName(path);
    if (aside.empty()) {
        return {};
    }
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    return error ? std::string() : aside;
}

// A file whose text is no XML document with a root element: set aside, and
// the store starts afresh, so settings are kept again from now on.
Document replaceUnusableFile(const std::string& path)
{
    std::string aside = setAside(path);
    if (aside.empty()) {
        qmLog("the settings file %s cannot be read and cannot be moved aside; it is left alone and settings are "
              "kept for this run only",
              path.c_str());
        state().fileLeftAlone = true;
        return newDocument();
    }
    qmLog("the settings file %s cannot be read; moved to %s, starting with fresh settings", path.c_str(),
          aside.c_str());
    Document document = newDocument();
    if (document) {
        writeDocument(document.get());
    }
    return document;
}

// Reads the settings file. A file that cannot be created, opened or read
// gives a document in memory only (the values of this run are kept, and the
// file is not written over); a damaged one gives what could be recovered of it.
Document readDocument()
{
    StoreState& s = state();
    const std::string& path = s.filePath;
    if (path.empty()) {
        return newDocument();
    }
    OpenedFile probe = openRegularFile(path);
    switch (probe.result) {
    case FileOpen::kMissing:
        // Its creation failed and was logged; every access tries again.
        return newDocument();
    case FileOpen::kCannotOpen:
    case FileOpen::kReadFailed:
        qmLog("cannot open the settings file %s (%s); it is left alone and settings are kept for this run only",
              path.c_str(), std::strerror(probe.error));
        s.fileLeftAlone = true;
        return newDocument();
    case FileOpen::kNotRegular:
        qmLog("the settings file %s is no regular file; it is left alone and settings are kept for this run only",
              path.c_str());
        s.fileLeftAlone = true;
        return newDocument();
    case FileOpen::kOpened:
        break;
    }
    std::optional<std::string> read = readXMLFile(path);
    if (!read) {
        // readXMLFile said why.
        s.fileLeftAlone = true;
        return newDocument();
    }
    std::string text = std::move(*read);
    std::unique_ptr<xmlParserCtxt, ParserContextDeleter> context(xmlNewParserCtxt());
    if (!context) {
        return nullptr;
    }
    Document document(xmlCtxtReadMemory(context.get(), text.data(), static_cast<int>(text.size()), path.c_str(),
                                        "utf-8", kReadOptions));
    if (!document || !xmlDocGetRootElement(document.get())) {
        return replaceUnusableFile(path);
    }
    if (!context->wellFormed) {
        qmLog("the settings file %s is damaged; keeping what could be read of it, and the original beside it "
              "before the file is written again",
              path.c_str());
        s.damagedOriginal = std::move(text);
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
    if (!s.filePath.empty() && openRegularFile(s.filePath).result == FileOpen::kMissing) {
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
    s.fileLeftAlone = false;
    s.damagedOriginal.reset();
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
    const std::string folder = documentsFolder();
    if (folder.empty()) {
        qmLog("cannot find the Documents folder; settings are not saved");
        return;
    }
    s.filePath = folder + "/" + kFileName;
}

} // namespace cocos2d
