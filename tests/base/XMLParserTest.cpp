/*
 * Checks the parser by the events it sends: a reader binds every handler, writes one line per
 * event, and the table compares these lines and the result of parse with the expected ones.
 * Further tests cover handlers left unbound, the parser named in the events and a second parse
 * with the same parser. The last group covers readXMLFile, which gives a file's bytes or nothing,
 * and logs a line when it refuses a file that exists.
 */
#include "XMLParser.h"
#include "QmLog.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Binds every handler and writes one line per event.
class TraceReader {
public:
    // The handlers hold the address of this object, so it has to stay in place for as long as the
    // parser may parse.
    explicit TraceReader(XMLParser& parser)
    {
        parser.setBeginHandler(bindXMLHandler(this, &TraceReader::onBegin));
        parser.setTextHandler(bindXMLHandler(this, &TraceReader::onValue));
        parser.setCDataHandler(bindXMLHandler(this, &TraceReader::onCData));
        parser.setCloseHandler(bindXMLHandler(this, &TraceReader::onClose));
        parser.setErrorHandler(bindXMLHandler(this, &TraceReader::onError));
    }

    std::vector<std::string> trace;
    XMLParser* lastSender = nullptr;

private:
    void onBegin(XMLParserBeginEvent event)
    {
        std::string line = "begin " + event.name + " {";
        for (const auto& [name, value] : event.attributes) {
            // The line ends in the opening brace only before the first attribute, so that one gets
            // no comma: {alpha=2,mid=3,zeta=1}.
            line += (line.back() == '{' ? "" : ",") + name + "=" + value;
        }
        trace.push_back(line + "}");
        lastSender = event.parser;
    }
    void onValue(XMLParserValueEvent event) { trace.push_back("value " + event.text); }
    void onCData(XMLParserValueEvent event) { trace.push_back("cdata " + event.text); }
    void onClose(XMLParserCloseEvent event) { trace.push_back("close " + event.name); }
    void onError(XMLParserErrorEvent event)
    {
        // The message is left out, so the expected traces do not depend on its wording.
        trace.push_back("error");
        lastSender = event.parser;
    }
};

using namespace std::string_literals;

// A text with the result of parse and the events it must give, in order.
struct DocumentCase {
    const char* what;
    std::string document;
    bool result;
    std::vector<std::string> trace;
};

// An error event and a false result are separate things. A text that does not parse gives false
// and a single "error": "<r><s>1</s><open></r>" does not even begin r, so the text is checked
// whole before any element is reported. A node the walk does not know gives "error" but leaves the
// result true: in "<r><a/><!unknown><b/></r>" b is skipped and r still closes. Blanks between
// elements give no value event.
const DocumentCase documentCases[] = {
    {"declaration and comments give nothing",
     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- head -->\n<root><!-- inside --></root>",
     true,
     {"begin root {}", "close root"}},
    {"an empty element gives no value", "<a/>", true, {"begin a {}", "close a"}},
    {"attributes come ordered by name",
     "<a zeta=\"1\" alpha=\"2\" mid=\"3\"/>",
     true,
     {"begin a {alpha=2,mid=3,zeta=1}", "close a"}},
    {"a repeated attribute is a parse error", "<a k=\"first\" k=\"second\"/>", false, {"error"}},
    {"an entry of a strings file",
     "<resources>\n  <string name=\"qm_play\">Play</string>\n</resources>",
     true,
     {"begin resources {}", "begin string {name=qm_play}", "value Play", "close string", "close resources"}},
    {"CDATA goes to its own handler, text around it to the text handler",
     "<a>before<![CDATA[<b>&amp;]]>after</a>",
     true,
     {"begin a {}", "value before", "cdata <b>&amp;", "value after", "close a"}},
    {"entities are resolved in text and attributes",
     "<a v=\"&lt;&quot;&amp;\">&lt;&amp;&gt;&quot;&apos;&#65;&#x42;</a>",
     true,
     {"begin a {v=<\"&}", "value <&>\"'AB", "close a"}},
    {"blanks inside a text are kept", "<a>  two words </a>", true, {"begin a {}", "value   two words ", "close a"}},
    {"depth first in document order",
     "<r><s>1</s><t><u/></t></r>",
     true,
     {"begin r {}", "begin s {}", "value 1", "close s", "begin t {}", "begin u {}", "close u", "close t", "close r"}},
    {"a document type declaration ends the walk of the document, which still succeeds",
     "<!DOCTYPE root><root><a/></root>",
     true,
     {"error"}},
    {"an unknown node skips the rest of its parent, which still closes",
     "<r><a/><!unknown><b/></r>",
     true,
     {"begin r {}", "begin a {}", "close a", "error", "close r"}},
    {"a parse error gives exactly one error event", "<r><s>1</s><open></r>", false, {"error"}},
    {"an unclosed document is a parse error", "<r><s>text", false, {"error"}},
    {"an empty text is a parse error", "", false, {"error"}},
    {"text after a zero byte is not read", "<a/>\0<b>"s, true, {"begin a {}", "close a"}},
};

// GoogleTest finds this function by its name and argument type, and shows the case by its
// description instead of its raw bytes.
void PrintTo(const DocumentCase& c, std::ostream* out)
{
    *out << c.what;
}

class XMLDocumentTrace : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(XMLDocumentTrace, GivesItsEvents)
{
    const DocumentCase& c = GetParam();
    XMLParser parser;
    // Bound before the parse, since the events arrive while parse runs.
    TraceReader reader(parser);
    EXPECT_EQ(parser.parse(c.document), c.result) << c.what;
    EXPECT_EQ(reader.trace, c.trace) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Documents, XMLDocumentTrace, ::testing::ValuesIn(documentCases));

TEST(XMLParser, EventsNameTheirParser)
{
    XMLParser parser;
    TraceReader reader(parser);
    EXPECT_TRUE(parser.parse("<a/>"));
    EXPECT_EQ(reader.lastSender, &parser);
    EXPECT_FALSE(parser.parse("<a>"));
    EXPECT_EQ(reader.lastSender, &parser);
}

TEST(XMLParser, UnboundHandlersIgnoreTheirEvents)
{
    XMLParser silent;
    // Between them these two texts cause a parse error, attributes, text, CDATA and an unknown
    // node, with no handler bound to any of it.
    EXPECT_FALSE(silent.parse("<r><unclosed></r>"));
    EXPECT_TRUE(silent.parse("<r a=\"1\">t<![CDATA[c]]><!unknown></r>"));

    XMLParser beginsOnly;
    std::vector<std::string> names;
    // One handler alone must work too: the text, the CDATA section and the unknown node of this
    // document have nowhere to go.
    beginsOnly.setBeginHandler([&](XMLParserBeginEvent event) { names.push_back(event.name); });
    EXPECT_TRUE(beginsOnly.parse("<r>text<s><![CDATA[c]]></s><!unknown></r>"));
    EXPECT_EQ(names, (std::vector<std::string>{"r", "s"}));
}

TEST(XMLParser, IsReusableForAnotherText)
{
    XMLParser parser;
    TraceReader reader(parser);
    EXPECT_FALSE(parser.parse("<broken"));
    EXPECT_TRUE(parser.parse("<a>x</a>"));
    // The failed text leaves its one error and nothing that disturbs the second parse.
    EXPECT_EQ(reader.trace, (std::vector<std::string>{"error", "begin a {}", "value x", "close a"}));
}

// Collects the log lines for as long as it lives. The sink holds the object's address, so the
// destructor has to take the sink away before the lines are gone.
class LogLines {
public:
    LogLines()
    {
        setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogLines() { setLogSink({}); }
    std::vector<std::string> lines;
};

TEST(ReadXMLFile, ReadsARegularFileWhole)
{
    qmtest::TempDir dir;
    // The length 13 takes in the zero byte that ends the literal: 3 for <a>, 2 for the line break,
    // 2 for the accented letter, 4 for </a>, 1 for the last line break and the zero. So a carriage
    // return, UTF-8 bytes and a zero byte must all come through.
    std::string content("<a>\r\n\xC3\xA9</a>\n", 13);
    std::ofstream(dir / "a.xml", std::ios::binary) << content;
    LogLines log;
    std::optional<std::string> text = readXMLFile(dir / "a.xml");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, content);
    // The content ends in a zero byte of its own; this is the terminator behind it.
    EXPECT_EQ(text->c_str()[text->size()], '\0');
    EXPECT_TRUE(log.lines.empty());
}

TEST(ReadXMLFile, AMissingFileGivesNothingAndLogsNothing)
{
    qmtest::TempDir dir;
    LogLines log;
    EXPECT_FALSE(readXMLFile(dir / "missing.xml"));
    EXPECT_TRUE(log.lines.empty());
}

TEST(ReadXMLFile, RefusesOtherKindsOfFileWithOneLine)
{
    qmtest::TempDir dir;
    std::filesystem::create_directory(dir / "folder.xml");
    ASSERT_EQ(::mkfifo((dir / "pipe.xml").c_str(), 0600), 0);
    for (const char* name : {"folder.xml", "pipe.xml"}) {
        // A new collector for each name, so that each refusal is counted from nothing.
        LogLines log;
        EXPECT_FALSE(readXMLFile(dir / name)) << name;
        EXPECT_EQ(log.lines.size(), 1u) << name;
    }
}

TEST(ReadXMLFile, HonoursTheSizeLimit)
{
    qmtest::TempDir dir;
    std::ofstream(dir / "limit.xml").close();
    // Resizing fills the file with zero bytes, so its size can be set exactly without writing
    // content. A file of the limit's size is accepted, and one byte more is refused.
    std::filesystem::resize_file(dir / "limit.xml", kXMLFileSizeLimit);
    std::ofstream(dir / "over.xml").close();
    std::filesystem::resize_file(dir / "over.xml", kXMLFileSizeLimit + 1);

    LogLines log;
    std::optional<std::string> atLimit = readXMLFile(dir / "limit.xml");
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->size(), kXMLFileSizeLimit);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(readXMLFile(dir / "over.xml"));
    EXPECT_EQ(log.lines.size(), 1u);
}

} // namespace
