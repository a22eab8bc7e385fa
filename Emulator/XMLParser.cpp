/*
 * Loads an XML file into memory under a size cap, and replays an XML text as handler calls. parse
 * fills document_ and sends a Visitor over the tree; the Visitor calls the parser's event methods,
 * which pack their arguments into a record for the bound handler. Handlers run inside parse, so
 * they must be bound before it is called.
 */
#include "XMLParser.h"

#include "QmLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

void XMLParser::begin(const std::string& name, const XMLAttributes& attributes)
{
    if (beginHandler_) {
        beginHandler_(XMLParserBeginEvent{this, name, attributes});
    }
}

void XMLParser::value(const std::string& text)
{
    if (textHandler_) {
        textHandler_(XMLParserValueEvent{this, text});
    }
}

void XMLParser::cdata(const std::string& text)
{
    if (cdataHandler_) {
        cdataHandler_(XMLParserValueEvent{this, text});
    }
}

void XMLParser::close(const std::string& name)
{
    if (closeHandler_) {
        closeHandler_(XMLParserCloseEvent{this, name});
    }
}

void XMLParser::error()
{
    if (errorHandler_) {
        errorHandler_(XMLParserErrorEvent{this});
    }
}

bool XMLParser::parse(const char* text, size_t length)
{
    Visitor visitor(this);
    // An empty text counts as a parse error too. Parse discards the tree of an earlier call, so
    // one parser can read several texts in turn.
    if (document_.Parse(text, length) != tinyxml2::XML_SUCCESS) {
        error();
        return false;
    }
    return document_.Accept(&visitor);
}

bool Visitor::VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* firstAttribute)
{
    XMLAttributes attributes;
    for (const tinyxml2::XMLAttribute* attribute = firstAttribute; attribute; attribute = attribute->Next()) {
        attributes[attribute->Name()] = attribute->Value();
    }
    parser_->begin(element.Name(), attributes);
    // True makes tinyxml2 go on into the children; false would skip them.
    return true;
}

bool Visitor::VisitExit(const tinyxml2::XMLElement& element)
{
    parser_->close(element.Name());
    return true;
}

bool Visitor::Visit(const tinyxml2::XMLText& text)
{
    const char* content = text.Value();
    if (text.CData()) {
        parser_->cdata(content);
    } else {
        parser_->value(content);
    }
    return true;
}

bool Visitor::Visit(const tinyxml2::XMLUnknown&)
{
    parser_->error();
    // False ends only the loop over this node's siblings. The enclosing element still gets its
    // VisitExit, so its close event is sent and the walk goes on after it.
    return false;
}

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor a second time.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::optional<std::string> readXMLFile(const std::string& path)
{
    // Non-blocking, so that opening a pipe or a device never waits; the kind of
    // file is tested on the opened file itself.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        qmLog("%s: cannot query the file size (%s), not read", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        qmLog("%s: not a regular file, not read", path.c_str());
        return std::nullopt;
    }
    if (status.st_size < 0 || static_cast<unsigned long long>(status.st_size) > kXMLFileSizeLimit) {
        qmLog("%s: XML file of %lld bytes is over the limit, not read", path.c_str(),
              static_cast<long long>(status.st_size));
        return std::nullopt;
    }
    // The size is only a hint: the file is read to its end, and a file that
    // grew past the limit meanwhile is refused all the same.
    std::string text(static_cast<size_t>(status.st_size) + 1, '\0');
    // The spare byte lets a file of unchanged size end without growing the buffer: 100 bytes go
    // into a buffer of 101, and the next read returns 0.
    size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (text.size() > kXMLFileSizeLimit) {
                qmLog("%s: XML file grew over the limit while read, not read", path.c_str());
                return std::nullopt;
            }
            // Doubling stops at one byte over the limit, so a file of exactly the limit still has
            // room for the read that finds its end.
            text.resize(std::min(text.size() * 2, kXMLFileSizeLimit + 1));
        }
        ssize_t got = ::read(file.get(), text.data() + filled, text.size() - filled);
        if (got < 0) {
            // A signal came before any byte was read; filled is unchanged, so the same read is
            // repeated.
            if (errno == EINTR) {
                continue;
            }
            qmLog("%s: read failed (%s), not read", path.c_str(), std::strerror(errno));
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<size_t>(got);
    }
    // Cuts the unused tail. An empty file gives an empty string, not nullopt.
    text.resize(filled);
    return text;
}
