#pragma once

// The XML event layer: a whole text is parsed in memory with tinyxml2 and the
// tree is walked by a Visitor that turns every element start, text, CDATA
// section, element end and unmodelled node into a call of IXMLParser.
// XMLParser forwards each call, as an event record, to the handler the reader
// bound for it. Readers keep their own parse state in their handlers.

#include <tinyxml2.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

class XMLParser;

// Attributes of one element, ordered by name; a later attribute of the same
// name replaces an earlier one.
using XMLAttributes = std::map<std::string, std::string>;

// Event records. They are passed by value; the strings and the map they refer
// to live only for the duration of the handler call.
struct XMLParserBeginEvent {
    XMLParser* parser;
    const std::string& name;
    const XMLAttributes& attributes;
};

struct XMLParserValueEvent {
    XMLParser* parser;
    const std::string& text;
};

struct XMLParserCloseEvent {
    XMLParser* parser;
    const std::string& name;
};

struct XMLParserErrorEvent {
    XMLParser* parser;
};

// The receiver of the walk.
class IXMLParser {
public:
    virtual ~IXMLParser() = default;

    virtual void begin(const std::string& name, const XMLAttributes& attributes) = 0;
    virtual void value(const std::string& text) = 0;
    virtual void cdata(const std::string& text) = 0;
    virtual void close(const std::string& name) = 0;
    virtual void error() = 0;
};

using XMLBeginHandler = std::function<void(XMLParserBeginEvent)>;
using XMLValueHandler = std::function<void(XMLParserValueEvent)>;
using XMLCloseHandler = std::function<void(XMLParserCloseEvent)>;
using XMLErrorHandler = std::function<void(XMLParserErrorEvent)>;

// Binds a member function of a reader to the reader, as a handler.
template <class Reader, class Event>
std::function<void(Event)> bindXMLHandler(Reader* reader, void (Reader::*method)(Event))
{
    return [reader, method](Event event) { (reader->*method)(event); };
}

// Owns the document that holds the parsed text and the five handlers; a
// handler left empty ignores its events.
class XMLParser : public IXMLParser {
public:
    XMLParser() = default;
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    void setBeginHandler(XMLBeginHandler handler) { beginHandler_ = std::move(handler); }
    void setTextHandler(XMLValueHandler handler) { textHandler_ = std::move(handler); }
    void setCDataHandler(XMLValueHandler handler) { cdataHandler_ = std::move(handler); }
    void setCloseHandler(XMLCloseHandler handler) { closeHandler_ = std::move(handler); }
    void setErrorHandler(XMLErrorHandler handler) { errorHandler_ = std::move(handler); }

    void begin(const std::string& name, const XMLAttributes& attributes) override;
    void value(const std::string& text) override;
    void cdata(const std::string& text) override;
    void close(const std::string& name) override;
    void error() override;

    // Parses the whole text into the document. A parse error sends exactly one
    // error event and nothing else, and the read fails. Otherwise the document
    // is walked into the handlers, and the walk's result is the read's result.
    bool parse(const char* text, size_t length);
    bool parse(const std::string& text) { return parse(text.data(), text.size()); }

private:
    tinyxml2::XMLDocument document_;
    XMLBeginHandler beginHandler_;
    XMLValueHandler textHandler_;
    XMLValueHandler cdataHandler_;
    XMLCloseHandler closeHandler_;
    XMLErrorHandler errorHandler_;
};

// Walks a parsed tinyxml2 tree into an IXMLParser. The walk is depth first in
// document order; an unmodelled node (such as a document type declaration)
// sends an error event and skips the remaining children of its parent.
class Visitor : public tinyxml2::XMLVisitor {
public:
    explicit Visitor(IXMLParser* parser) : parser_(parser) {}

    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* firstAttribute) override;
    bool VisitExit(const tinyxml2::XMLElement& element) override;
    bool Visit(const tinyxml2::XMLText& text) override;
    bool Visit(const tinyxml2::XMLUnknown& unknown) override;

private:
    IXMLParser* parser_;
};

// Files larger than this are not XML data of this program.
constexpr size_t kXMLFileSizeLimit = 4u << 20;

// Reads a whole XML file into memory. Only a regular file of at most
// kXMLFileSizeLimit bytes is read; a file that cannot be opened gives nothing,
// and so do, with one log line, a file of another kind, one over the limit and
// one whose size or content cannot be read.
std::optional<std::string> readXMLFile(const std::string& path);
