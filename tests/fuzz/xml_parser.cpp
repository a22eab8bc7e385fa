// Any byte string parsed and walked through the XML event layer with every
// handler bound.
#include "XMLParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XMLParser parser;
    size_t events = 0;
    parser.setBeginHandler([&](XMLParserBeginEvent event) { events += event.name.size() + event.attributes.size(); });
    parser.setTextHandler([&](XMLParserValueEvent event) { events += event.text.size(); });
    parser.setCDataHandler([&](XMLParserValueEvent event) { events += event.text.size(); });
    parser.setCloseHandler([&](XMLParserCloseEvent event) { events += event.name.size(); });
    parser.setErrorHandler([&](XMLParserErrorEvent) { ++events; });
    parser.parse(reinterpret_cast<const char*>(data), size);
    return 0;
}
