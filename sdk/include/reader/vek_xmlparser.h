#pragma once

#include "vek_string.h"

namespace vek {

class InputStream;
class ReaderModule;
class TagReader;

/// Reads a document one character at a time and drives its `TagReader`s, without building a tree.
///
/// It knows elements, attributes, comments, CDATA sections and the five predefined entities; an XML
/// declaration or a document type is an error. Numbers are read alike in every locale. As floats they are
/// decimal. As integers they may be hexadecimal ("0x10") or octal ("010"), saturate at -2^31 and 2^32 - 1,
/// and arrive as their low 32 bits.
class VEK_API XMLParser {
    VEK_ALLOCATED(XMLParser)

public:
    /// Reads up to the end of the root element or to the first error. Callbacks already made are not undone.
    void parse(ReaderModule* module, InputStream* stream);

    bool hasError() const { return !m_error.isEmpty(); }

    /// Null when there is no error.
    const char* getErrorMessage() const { return hasError() ? m_error.getArray() : nullptr; }

    /// Where the next character stands, counted from 1.
    int getLine() const { return static_cast<int>(m_line); }
    int getColumn() const { return static_cast<int>(m_column); }

    /// The last characters read, at most 128.
    String getDump() const;

protected:
    /// Both give NUL at the end of the stream.
    char peekChar();
    char readChar();

    void skipWhitespace();
    bool assertChar(char expected);

    /// Both start behind the "<!".
    void skipComment();
    String parseCData();

    /// Each gives the empty string on an error.
    String parseName();
    String parseAttributeName();
    String parseAttributeValue();
    String parseData();

    bool parseAttribute(TagReader* reader);

    /// Starts behind the element's name. `path` holds the names from the root down, each behind a slash.
    bool parseTag(const char* path, TagReader* reader);

    static void replaceSpecialCharacters(String& text);

private:
    static constexpr unsigned dumpCapacity = 128;

    bool fail(const char* message);
    bool heed(const TagReader* reader);
    bool skipIf(char character);

    template <typename Predicate>
    String readWhile(Predicate accepts);
    String readThrough(std::string_view terminator);
    String finishToken(String token, const char* endedMessage, const char* emptyMessage);

    bool parseAttributes(TagReader* reader);
    bool parseContents(const char* path, TagReader* reader);
    bool parseText(TagReader* reader);
    bool parseCommentOrCData(TagReader* reader);
    bool parseChild(const char* parentPath, TagReader* parent);
    bool parseEndTag(const char* path);

    InputStream* m_stream = nullptr;
    char m_peeked = '\0';
    char m_previous = '\0';
    bool m_ended = false;
    unsigned m_line = 1;
    unsigned m_column = 1;
    char m_dump[dumpCapacity] = {};
    unsigned m_dumpPosition = 0;
    String m_error;
};

} // namespace vek
