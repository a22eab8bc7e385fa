/*
 * Parses a text into the parser's own tinyxml2 document, then lets Accept drive a Visitor that
 * calls back into the same parser, which forwards to the bound handlers. The file reader at the
 * end stands apart: its text reaches a parser only through the caller.
 */
#include "XMLParser.h"

#include "QmLog.h"
#include "RegularFile.h"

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
    if (document_.Parse(text, length) != tinyxml2::XML_SUCCESS) {
        error();
        return false;
    }
    // Accept returns the result of the document's closing VisitExit, which is true by default, so
    // an unmodelled node shows in its error event and not in this result.
    return document_.Accept(&visitor);
}

bool Visitor::VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* firstAttribute)
{
    XMLAttributes attributes;
    for (const tinyxml2::XMLAttribute* attribute = firstAttribute; attribute; attribute = attribute->Next()) {
        attributes[attribute->Name()] = attribute->Value();
    }
    parser_->begin(element.Name(), attributes);
    return true;
}

bool Visitor::VisitExit(const tinyxml2::XMLElement& element)
{
    parser_->close(element.Name());
    return true;
}

bool Visitor::Visit(const tinyxml2::XMLText& text)
{
    // Value() has entities decoded in ordinary text, so "a &amp; b" arrives as "a & b"; a CDATA
    // section keeps them as written.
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
    // False ends the loop over the parent's children, but the parent's VisitExit still runs:
    // <a><!X><b/></a> sends begin a, error, close a. A document type ahead of the root element
    // keeps the root from being visited.
    parser_->error();
    return false;
}

std::optional<std::string> readXMLFile(const std::string& path)
{
    std::string text;
    int error = 0;
    // Asking for one byte more than allowed tells a full file from a larger one: 4194304 bytes
    // pass, 4194305 are refused.
    switch (readRegularFile(path, kXMLFileSizeLimit + 1, text, &error)) {
    case FileOpen::kOpened:
        break;
    case FileOpen::kMissing:
    case FileOpen::kCannotOpen:
        return std::nullopt;
    case FileOpen::kNotRegular:
        qmLog("%s: not a regular file, not read", path.c_str());
        return std::nullopt;
    case FileOpen::kReadFailed:
        qmLog("%s: read failed (%s), not read", path.c_str(), std::strerror(error));
        return std::nullopt;
    }
    if (text.size() > kXMLFileSizeLimit) {
        qmLog("%s: XML file over the limit of %zu bytes, not read", path.c_str(), kXMLFileSizeLimit);
        return std::nullopt;
    }
    return text;
}
