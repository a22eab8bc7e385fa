/*
 * Builds the whole XML text in one string stream, item by item in the given order. An item's
 * rectangle and those of its states go through the same putRect, so they differ just in the
 * element name and the numbers.
 */
#include "qmdata/LayoutWriter.h"

#include <sstream>

namespace qmdata {

namespace {

void putRect(std::ostringstream& out, const char* element, const LayoutRectSpec& rect)
{
    out << "<" << element << " x=\"" << rect.x << "\" y=\"" << rect.y << "\" w=\"" << rect.w << "\" h=\"" << rect.h
        << "\"/>";
}

} // namespace

std::string layoutXml(const std::vector<LayoutItemSpec>& items)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<layout>\n";
    for (const LayoutItemSpec& item : items) {
        out << "  <element>\n    <item name=\"" << item.name << "\"" << (item.locked ? " locked=\"yes\"" : "")
            << "/>\n    ";
        putRect(out, "dstRect", item.destination);
        out << "\n";
        for (const LayoutStateSpec& state : item.states) {
            // The file path stands in a CDATA section, so characters such as & and < in it need no
            // escaping.
            out << "    <texture>\n      <state name=\"" << state.name << "\"/>\n      <srcFile><![CDATA[" << state.file
                << "]]></srcFile>\n      ";
            putRect(out, "srcRect", state.source);
            out << "\n    </texture>\n";
        }
        out << "  </element>\n";
    }
    out << "</layout>\n";
    return out.str();
}

} // namespace qmdata
