/*
 * Pulls characters one at a time from a stream and turns the elements they form into callbacks on
 * TagReader objects, which are looked up by path and live as long as their element is being
 * parsed. The root is handled by parse; below it parseTag, parseContents and parseChild call each
 * other, one round for each level of nesting. All input passes through peekChar and readChar,
 * which hold one character ahead and keep the line, column and dump current. The first error
 * sticks, and callers must test for it before they use a parsed string.
 */
#include "reader/vek_xmlparser.h"

#include "reader/vek_numberscanner.h"
#include "reader/vek_readermodule.h"
#include "reader/vek_tagreader.h"
#include "vek_array.h"
#include "vek_inputstream.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace vek {
namespace {

constexpr const char* endOfStream = "Unexpected end of stream";
constexpr const char* unrecognizedTag = "Unrecognized tag";

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || isLineEnd(c);
}

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isDataCharacter(char c) {
    return !isWhitespace(c) && c != ',' && c != '<';
}

/// Removes the first character of `text`, or the entity that stands for one, and returns it.
char takeCharacter(std::string_view& text) {
    // Each entity is replaced once, from left to right, and its result is not looked at again:
    // "&amp;lt;" becomes "&lt;" and not '<'.
    constexpr std::pair<std::string_view, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& [reference, character] : entities) {
        if (text.starts_with(reference)) {
            text.remove_prefix(reference.size());
            return character;
        }
    }
    // An '&' that begins none of these entities passes through as it stands. The old view's front
    // is the character removed, so `text` must not be empty.
    return std::exchange(text, text.substr(1)).front();
}

/// An attribute's numbers, in both of their forms.
struct NumberList {
    /// False unless `text` is numbers to its very end.
    bool scan(std::string_view text) {
        while (!text.empty()) {
            const ScannedNumber<float> real = scanFloat(text);
            const ScannedNumber<int> integer = scanInteger(text);
            // The longer scan sets the step, so both lists gain one entry per number and stay
            // equally long. For "2.5" the fraction must not be left over as a number of its own.
            const std::size_t length = std::max(real.length, integer.length);
            if (length == 0 || !floats.append(real.value) || !integers.append(integer.value))
                return false;
            text.remove_prefix(length);
        }
        return true;
    }

    Array<float> floats{noStorage};
    Array<int> integers{noStorage};
};

template <typename Number>
void sendNumbers(TagReader* reader, const String& name, const Array<Number>& numbers) {
    if (numbers.getCount() == 1)
        reader->onAttribute(name, numbers[0]);
    else
        reader->onAttribute(name, static_cast<int>(numbers.getCount()), numbers.getData());
}

void sendAttribute(TagReader* reader, const String& name, const String& value) {
    // Numbers go out in both forms, floats first: "3" arrives as 3.0f and then as the int 3. The
    // second call is dropped if the first made the reader fail.
    if (NumberList numbers; numbers.scan(value.getView())) {
        sendNumbers(reader, name, numbers.floats);
        if (!reader->hasFailed())
            sendNumbers(reader, name, numbers.integers);
    } else if (value == "true" || value == "false") {
        reader->onAttribute(name, value == "true");
    } else {
        reader->onAttribute(name, value);
    }
}

} // namespace

// Starting from a fresh parser clears the position, error and dump of an earlier run. Reading
// stops behind the root's end tag.
void XMLParser::parse(ReaderModule* module, InputStream* stream) {
    *this = XMLParser();
    m_stream = stream;

    // The condition consumes the '<', so when no '!' follows, the loop ends with the root's name
    // next in the stream. It also ends when '<' is missing, which the error test behind the loop
    // tells apart.
    for (skipWhitespace(); assertChar('<') && skipIf('!'); skipWhitespace()) {
        skipComment();
        if (hasError())
            return;
    }
    if (hasError())
        return;

    const String path = "/" + parseName();
    if (hasError())
        return;
    const std::unique_ptr<TagReader> root(module->getTagReader(path.getArray()));
    if (root)
        parseTag(path.getArray(), root.get());
    else
        fail(unrecognizedTag);
}

String XMLParser::getDump() const {
    String dump;
    // Once the ring is full, the next slot to write holds the oldest character, so starting there
    // yields reading order. Slots that are still zero are skipped.
    for (unsigned age = 0; age < dumpCapacity; ++age)
        if (const char character = m_dump[(m_dumpPosition + age) % dumpCapacity])
            dump += character;
    return dump;
}

char XMLParser::peekChar() {
    // A zero in m_peeked means that nothing is held, and m_ended tells whether more can come. A
    // zero byte in the stream ends the input just as a failed read does.
    if (m_peeked == '\0' && !m_ended) {
        char character = '\0';
        m_ended = m_stream->read(&character, 1) != 1 || character == '\0';
        m_peeked = m_ended ? '\0' : character;
    }
    return m_peeked;
}

char XMLParser::readChar() {
    const char character = peekChar();
    m_peeked = '\0';

    if (isLineEnd(character)) {
        m_column = 1;
        // "\r\n" counts as one line end: the '\r' raises the line and the '\n' behind it does not.
        // "\n\n" counts as two.
        if (character != '\n' || m_previous != '\r')
            ++m_line;
    } else {
        ++m_column;
    }
    m_previous = character;

    if (character != '\0') {
        m_dump[m_dumpPosition] = character;
        m_dumpPosition = (m_dumpPosition + 1) % dumpCapacity;
    }
    return character;
}

void XMLParser::skipWhitespace() {
    while (isWhitespace(peekChar()))
        readChar();
}

// Consumes the character even if it is the wrong one; skipIf looks first and leaves a mismatch in
// place.
bool XMLParser::assertChar(char expected) {
    return readChar() == expected || fail("Unexpected token");
}

bool XMLParser::skipIf(char character) {
    return peekChar() == character && assertChar(character);
}

bool XMLParser::fail(const char* message) {
    // Later errors are often consequences of the first, so they do not replace it. The result is
    // false in either case, so that callers can return it directly.
    if (!hasError())
        m_error = message;
    return false;
}

// Follows every callback, to make the reader's failure the parser's.
bool XMLParser::heed(const TagReader* reader) {
    return !reader->hasFailed() || fail(reader->m_failure.getArray());
}

template <typename Predicate>
String XMLParser::readWhile(Predicate accepts) {
    String text;
    while (peekChar() != '\0' && accepts(m_peeked))
        text += readChar();
    return text;
}

// Returns the text before the terminator.
String XMLParser::readThrough(std::string_view terminator) {
    String text;
    while (peekChar() != '\0') {
        text += readChar();
        const std::string_view view(text.getArray(), static_cast<std::size_t>(text.getLength()));
        // Testing the tail after every character copes with overlapping beginnings: "]]]>" ends a
        // CDATA section and leaves one "]" in its text.
        if (view.ends_with(terminator))
            return String(view.substr(0, view.size() - terminator.size()));
    }
    fail(endOfStream);
    return {};
}

String XMLParser::finishToken(String token, const char* endedMessage, const char* emptyMessage) {
    // Reading a token peeks at the character behind it, so m_ended is set when the stream stops
    // there. That is an error even for a token with text, since an end tag must still follow.
    if (m_ended || token.isEmpty()) {
        fail(m_ended ? endedMessage : emptyMessage);
        return {};
    }
    // Entities are replaced only after the token has been cut out, so "a&lt;b" stays one word and
    // becomes "a<b".
    replaceSpecialCharacters(token);
    return token;
}

void XMLParser::replaceSpecialCharacters(String& text) {
    if (!text.contains("&"))
        return;
    String replaced;
    for (std::string_view rest = text.getView(); !rest.empty();)
        replaced += takeCharacter(rest);
    text.swap(replaced);
}

void XMLParser::skipComment() {
    if (assertChar('-') && assertChar('-'))
        readThrough("-->");
}

String XMLParser::parseCData() {
    // The loop runs on after a mismatch, which does no harm because the first error is kept and
    // tested below.
    for (const char expected : std::string_view("[CDATA["))
        assertChar(expected);
    return hasError() ? String() : readThrough("]]>");
}

String XMLParser::parseName() {
    // The misspelling is part of the message that hosts know.
    return finishToken(readWhile(isNameCharacter), "Unexpeceted end of stream", "Expected tag name");
}

String XMLParser::parseAttributeName() {
    return finishToken(readWhile(isNameCharacter), endOfStream, "Expected attribute name");
}

String XMLParser::parseAttributeValue() {
    // The opening quote is remembered before skipIf consumes it, so only its own kind closes the
    // value: "it's" in double quotes keeps its apostrophe.
    const char first = peekChar();
    const bool quoted = skipIf('"') || skipIf('\'');
    String value = readWhile([=](char c) { return quoted ? c != first : !isWhitespace(c); });
    if (quoted)
        readChar();
    return finishToken(std::move(value), endOfStream, "Expected attribute value");
}

String XMLParser::parseData() {
    return finishToken(readWhile(isDataCharacter), endOfStream, "Expected data");
}

bool XMLParser::parseAttribute(TagReader* reader) {
    skipWhitespace();
    const String name = parseAttributeName();
    if (hasError())
        return false;

    skipWhitespace();
    if (readChar() != '=')
        return fail("Expected character '='");
    skipWhitespace();
    const String value = parseAttributeValue();
    if (hasError())
        return false;

    // The white space behind the value waits, so that a reader's failure names the attribute's own line.
    sendAttribute(reader, name, value);
    if (!heed(reader))
        return false;
    skipWhitespace();
    return true;
}

bool XMLParser::parseTag(const char* path, TagReader* reader) {
    reader->onBegin();
    if (!heed(reader) || !parseAttributes(reader))
        return false;

    // parseAttributes has left '/' or '>' as the next character. For '/', the element has no
    // contents and goes straight on to onEnd.
    const bool isEmptyElement = readChar() == '/';
    if (!(isEmptyElement ? assertChar('>') : parseContents(path, reader)))
        return false;

    reader->onEnd();
    return heed(reader);
}

// Stops before the '/' or '>' that ends the start tag.
bool XMLParser::parseAttributes(TagReader* reader) {
    for (skipWhitespace(); peekChar() != '/' && peekChar() != '>';) {
        // At the end peekChar returns zero, which is neither '/' nor '>', so the loop has to test
        // for it.
        if (m_ended)
            return fail(endOfStream);
        if (!parseAttribute(reader))
            return false;
    }
    return true;
}

// Stops behind the end tag.
bool XMLParser::parseContents(const char* path, TagReader* reader) {
    // Success comes only from the end tag. A stream that ends between children reaches parseText,
    // whose empty token reports it.
    for (bool going = true; going;) {
        skipWhitespace();
        if (!skipIf('<'))
            going = parseText(reader);
        else if (skipIf('/'))
            return parseEndTag(path);
        else if (skipIf('!'))
            going = parseCommentOrCData(reader);
        else
            going = parseChild(path, reader);
    }
    return false;
}

bool XMLParser::parseText(TagReader* reader) {
    const String word = parseData();
    if (hasError())
        return false;

    const ScannedNumber<float> number = scanFloat(word.getView());
    // Only a word that is a number to its last character is sent as one; "12px" goes out as text.
    if (number.length == word.getView().size())
        reader->onContents(number.value);
    else
        reader->onContents(word);
    return heed(reader);
}

bool XMLParser::parseCommentOrCData(TagReader* reader) {
    // The character is only peeked at, because skipComment and parseCData each consume it
    // themselves.
    if (peekChar() == '-') {
        skipComment();
        return !hasError();
    }
    if (peekChar() != '[')
        return fail("Expected '-' or '['");

    const String text = parseCData();
    if (hasError())
        return false;
    reader->onCData(text);
    return heed(reader);
}

bool XMLParser::parseChild(const char* parentPath, TagReader* parent) {
    const String name = parseName();
    if (hasError())
        return false;

    // The depth is kept by the module, since the parser of an included file runs on this one's stack.
    ReaderModule* module = parent->getReaderModule();
    if (module->m_elementDepth == ReaderModule::maximumElementDepth) {
        module->m_nestedTooDeeply = true;
        return fail("Elements are nested too deeply");
    }

    const String path = parentPath + ("/" + name);
    const std::unique_ptr<TagReader> child(parent->getTagReader(path));
    // The parent's own failure is taken up before the null test, so its message wins over the
    // general one.
    if (!heed(parent))
        return false;
    if (!child)
        return fail(unrecognizedTag);
    // This must precede parseTag, where the child's own children fetch the module from it.
    child->setReaderModule(module);
    parent->onChildBegin(name, child.get());

    ++module->m_elementDepth;
    // The depth goes back down whether or not the child parsed. The root is not counted in it.
    const bool parsed = heed(parent) && parseTag(path.getArray(), child.get());
    --module->m_elementDepth;

    // The child has had its onEnd but still exists; it is deleted on return, so this is the
    // parent's last chance to take its result.
    if (parsed)
        parent->onChildEnd(name, child.get());
    return parsed && heed(parent);
}

bool XMLParser::parseEndTag(const char* path) {
    const String name = parseName();
    if (hasError())
        return false;
    if (readChar() != '>')
        return fail("Expected token '>' ");
    return std::string_view(path).ends_with(name.getView()) || fail("End tag does not match start tag");
}

} // namespace vek
