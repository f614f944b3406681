/*
 * Parses short documents with readers that write their callbacks into one shared stream, and
 * compares the resulting text with what is expected. The fixture registers such a reader for two
 * tags; its `parse` empties the stream, runs the parser and returns the trace. Message, position
 * and dump are then asked of the same parser, so they belong to the document parsed last.
 */
#include "reader/vek_readermodule.h"
#include "reader/vek_tagreader.h"
#include "reader/vek_xmlparser.h"
#include "vek_stringinputstream.h"

#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>

namespace vek::test {
namespace {

// Shared by the readers of both tags, so that the calls for nested elements stand in one string in
// the order they were made.
std::ostringstream s_calls;

/// Notes every callback in `s_calls`, and fails at the word or attribute "bad".
class TracingReader : public TagReader {
    VEK_TAG_READER(TracingReader, TagReader)

public:
    void onBegin() override { s_calls << "("; }
    void onEnd() override { s_calls << ")"; }
    void onChildBegin(const String& name, TagReader*) override { s_calls << "+" << name.getArray(); }
    void onChildEnd(const String& name, TagReader*) override { s_calls << "-" << name.getArray(); }
    void onAttribute(const String& name, bool value) override { note(name, "bool", value); }
    void onAttribute(const String& name, int value) override { note(name, "int", value); }
    void onAttribute(const String& name, float value) override { note(name, "float", value); }
    void onAttribute(const String& name, const String& value) override {
        note(name, "text", value.getArray());
    }
    void onAttribute(const String& name, int count, const int* values) override {
        note(name, "ints", join(count, values));
    }
    void onAttribute(const String& name, int count, const float* values) override {
        note(name, "floats", join(count, values));
    }
    void onContents(float value) override { note("", "number", value); }
    // Passes the word as the name too, so that "bad" fails in contents as it does as an attribute.
    void onContents(const String& text) override { note(text, "word", text.getArray()); }
    void onCData(const String& text) override { note("", "cdata", text.getArray()); }

private:
    template <typename T>
    static std::string join(int count, const T* values) {
        std::ostringstream text;
        for (int index = 0; index < count; ++index)
            text << (index ? "," : "") << values[index];
        return text.str();
    }

    template <typename T>
    void note(const String& name, const char* form, const T& value) {
        // Written before the check, so the trace still ends with the call that failed: bad='1'
        // leaves "float[1]", and no int call follows.
        s_calls << form << "[" << value << "]";
        if (name == "bad")
            fail("Bad ", form);
    }
};

class XMLParsing : public testing::Test {
protected:
    XMLParsing() {
        module.registerTagReader("/a", TracingReader());
        module.registerTagReader("/body", TracingReader());
    }

    /// Returns the callbacks made.
    std::string parse(const std::string& document) {
        // The stream outlives each parse; without this the trace would begin with the calls of the
        // document before.
        s_calls.str("");
        StringInputStream stream(document.c_str());
        parser.parse(&module, &stream);
        return s_calls.str();
    }

    ReaderModule module;
    XMLParser parser;
};

TEST_F(XMLParsing, TypesAttributeValues) {
    // Numbers are passed on twice, as floats and then as ints. Only the int reading knows octal
    // and hexadecimal: "010 09" gives 8 and, as 9 is no octal digit, 0. It also stops at a point
    // or exponent, so 1e39 is 1 as an int but inf as a float. Entities are decoded once:
    // "&amp;lt;" becomes "&lt;", not "<".
    const std::pair<std::string, std::string> cases[] = {
        {"1 2\n3", "floats[1,2,3]ints[1,2,3]"},
        {"1.5", "float[1.5]int[1]"},
        {" +.5e1", "float[5]int[0]"},
        {"-2-3", "floats[-2,-3]ints[-2,-3]"},
        {"0x10", "float[0]int[16]"},
        {"010 09", "floats[10,9]ints[8,0]"},
        {"0xFFFFFFFF 2147483648", "floats[0,2.14748e+09]ints[-1,-2147483648]"},
        {"99999999999 -99999999999", "floats[1e+11,-1e+11]ints[-1,-2147483648]"},
        {"1e39 -1e999 1e-999", "floats[inf,-inf,0]ints[1,-1,1]"},
        {"0." + std::string(400, '0') + "1e9", "float[0]int[0]"},
        {"true", "bool[1]"},
        {"false", "bool[0]"},
        {"&amp;lt;&lt;&gt;&quot;&apos;&#1;\"", "text[&lt;<>\"'&#1;\"]"},
    };
    for (const auto& [value, calls] : cases)
        EXPECT_EQ(parse("<a v='" + value + "'/>"), "(" + calls + ")");
    // Numbers must fill the value to its end, or it is passed on as text. The blank after "1 2 "
    // is enough for that, though one in front is accepted above.
    for (const std::string text : {"True", "1 2 ", "1,2", "inf", "nan", "0x", "1e", "+-1", ".", "-"})
        EXPECT_EQ(parse("<a v='" + text + "'/>"), "(text[" + text + "])");
}

TEST_F(XMLParsing, CallsTheReadersInTheOrderOfTheDocument) {
    EXPECT_EQ(parse("<!-- a -- b --> <!----><a v = \"x y\" w=bare >1 0x10<!-- <b> -->&lt;<a/>"
                    "<body><![CDATA[ <&lt;]]]><![CDATA[]]></dy></a> never read"),
              "(text[x y]text[bare]number[1]word[0x10]word[<]+a()-a+body(cdata[ <&lt;]]cdata[])-body)");
    EXPECT_EQ(parser.getErrorMessage(), nullptr);
}

TEST_F(XMLParsing, StopsAtTheFirstError) {
    // An empty trace means that the reader had not begun: "<a" ends too early for that, "<a " does
    // not. No trace has a ")", since onEnd is not called after an error.
    const struct {
        const char *document, *message, *calls;
    } cases[] = {
        {"", "Unexpected token", ""},
        {"<?xml version='1.0'?><a/>", "Expected tag name", ""},
        {"<!DOCTYPE a><a/>", "Unexpected token", ""},
        {"<!-->", "Unexpected end of stream", ""},
        {"<a", "Unexpeceted end of stream", ""},
        {"<b/>", "Unrecognized tag", ""},
        {"<a ", "Unexpected end of stream", "("},
        {"<a v", "Unexpected end of stream", "("},
        {"<a v='1", "Unexpected end of stream", "("},
        {"<a ='1'/>", "Expected attribute name", "("},
        {"<a v/>", "Expected character '='", "("},
        {"<a v=''/>", "Expected attribute value", "("},
        {"<a/ >", "Unexpected token", "("},
        {"<a>", "Unexpected end of stream", "("},
        {"<a>1,2</a>", "Expected data", "(number[1]"},
        {"<a><!x></a>", "Expected '-' or '['", "("},
        {"<a><![CDAT[x]]></a>", "Unexpected token", "("},
        {"<a><![CDATA[x", "Unexpected end of stream", "("},
        {"<a></a >", "Expected token '>' ", "("},
        {"<a><body></a></a>", "End tag does not match start tag", "(+body("},
        {"<a><b/></a>", "Unrecognized tag", "("},
        {"<a bad='1' v='2'/>", "Bad float", "(float[1]"},
        {"<a><a>bad 1</a></a>", "Bad word", "(+a(word[bad]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse(c.document), c.calls) << c.document;
        EXPECT_STREQ(parser.getErrorMessage(), c.message) << c.document;
    }
}

TEST_F(XMLParsing, KnowsWhereItStopped) {
    const std::string document = "<a>" + std::string(200, ' ') + "\r\n\r\r\n\n <b";
    parse(document + "/>");
    EXPECT_EQ(parser.getLine(), 5);
    EXPECT_EQ(parser.getColumn(), 4);
    EXPECT_EQ(parser.getDump().getArray(), document.substr(document.size() - 128));

    // A document shorter than the dump is kept whole, up to the quote at which `bad` failed, with
    // nothing left of the one before.
    parse("<a\nbad='x'\n\n/>");
    EXPECT_EQ(parser.getLine(), 2);
    EXPECT_STREQ(parser.getDump().getArray(), "<a\nbad='x'");
}

} // namespace
} // namespace vek::test
