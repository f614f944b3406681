/*
 * Tests the streams for files, memory and strings, the growable buffer behind the memory streams,
 * and the debug streams that turn values into lines of text. Reads go through readText, which
 * keeps just the bytes that arrived, so a short read shows up as a shorter string. LineRecorder
 * stands in for a debug stream and keeps each piece that is flushed to it. The path prefixes and
 * the warning stream are global, so tests that set them clear them again.
 */
#include "support/temporary_directory.h"
#include "vek_debug.h"
#include "vek_memoryinputstream.h"
#include "vek_memoryoutputstream.h"
#include "vek_stringinputstream.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vek::test {
namespace {

std::string readText(InputStream& stream, unsigned count) {
    std::string text(count, '\0');
    text.resize(stream.read(text.data(), count));
    return text;
}

TEST(FileStreams, WriteSeekAndReadBehindThePathPrefix) {
    const TemporaryDirectory directory;
    FileOutputStream out("data", "wb");
    ASSERT_TRUE(out.isOpen());
    EXPECT_EQ(out.write("abcdef", 6), 6);
    EXPECT_EQ(out.seek(1), 0);
    // Overwrites the b and leaves the rest, so the file holds aXcdef and the position is 2.
    out.write("X", 1);
    EXPECT_EQ(out.getCurrentSeekPosition(), 2u);
    out.close();
    EXPECT_FALSE(out.isOpen());

    FileInputStream in(String("data"), "rb");
    EXPECT_EQ(readText(in, 3), "aXc");
    in.seek(4);
    EXPECT_EQ(readText(in, 9), "ef");

    // The same name no longer leads into the directory, so nothing is opened. Such a stream must
    // still answer reads with nothing and seeks with a failure.
    FileInputStream::setPath("");
    FileInputStream missing("data", "rb");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(readText(missing, 1), "");
    EXPECT_NE(missing.seek(0), 0);
}

TEST(FileStreams, CutALongPrefix) {
    FileInputStream::setPath(std::string(300, 'p').c_str());
    // The prefix is cut to 255 characters, and the one for output is not touched.
    EXPECT_EQ(FileInputStream::getPath(), std::string(255, 'p'));
    EXPECT_STREQ(FileOutputStream::getPath(), "");
    FileInputStream::setPath("");
}

TEST(GrowableMemoryBuffer, GrowsToTwiceItsLengthOrToWhatIsNeeded) {
    const std::vector<char> bytes(5000);
    GrowableMemoryBuffer buffer;
    buffer.write(bytes.data(), 1000);
    buffer.seek(10);
    buffer.write(bytes.data(), 5);
    // Writing 5 bytes from position 10 stays inside the old data, so the size is unchanged.
    EXPECT_EQ(buffer.getSize(), 1000u);
    EXPECT_EQ(buffer.tell(), 15u);
    // The write ends at 15 + 2000 = 2015, for which doubling a length of 1024 is enough.
    buffer.write(bytes.data(), 2000);
    EXPECT_EQ(buffer.getLength(), 2048u);

    // The end would exceed 32 bits, so the write is refused and the size stays at 2015.
    EXPECT_FALSE(buffer.write(bytes.data(), 0xFFFFFFFF));
    EXPECT_EQ(buffer.getSize(), 2015u);

    buffer.releaseAndAllocate(1024);
    // Twice 1024 is less than 5000, so the buffer takes exactly what is needed.
    buffer.write(bytes.data(), 5000);
    EXPECT_EQ(buffer.getLength(), 5000u);
}

TEST(MemoryStreams, ShareTheBuffersPositionAndStopAtItsEnd) {
    GrowableMemoryBuffer buffer(2);
    MemoryOutputStream out(&buffer);
    MemoryInputStream in(&buffer);
    // Here 0 means success, whereas the file stream returns the number of bytes written.
    EXPECT_EQ(out.write("abcde", 5), 0);
    out.seek(3);
    // The input stream starts at 3 because the output stream moved there: the position belongs to
    // the buffer.
    EXPECT_EQ(readText(in, 9), "de");
    in.seek(99);
    // A seek past the end stops at the size, which is 5.
    EXPECT_EQ(in.getCurrentSeekPosition(), 5u);
    EXPECT_EQ(readText(in, 1), "");
    in.close();
    EXPECT_TRUE(out.isOpen() && !in.isOpen());
}

TEST(StringInputStream, NeverReadsPastItsText) {
    StringInputStream in("abc");
    // The stream does not count as open, and yet it can be read.
    EXPECT_FALSE(in.isOpen());
    EXPECT_EQ(readText(in, 2), "ab");
    EXPECT_EQ(readText(in, 10), "c");
    in.seek(99);
    EXPECT_EQ(readText(in, 10), "");
    in.seek(1);
    EXPECT_EQ(readText(in, 10), "bc");
}

using Lines = std::vector<std::string>;

struct LineRecorder : DebugStream {
    void write(const char* line) override { lines.push_back(line); }

    Lines lines;
};

TEST(DebugStream, FlushesOnlyAtTheLineFeedCharacter) {
    LineRecorder stream;
    const std::string longText(3000, 'x');
    // Neither a line feed inside a string nor one given as an unsigned char may flush. The long
    // text also shows that a line can grow to thousands of characters.
    stream << "one\ntwo" << static_cast<unsigned char>('\n') << longText.c_str();
    EXPECT_TRUE(stream.lines.empty());
    stream << '\n' << String("rest");
    stream.flush();
    EXPECT_EQ(stream.lines, (Lines{"one\ntwo\n" + longText + "\n", "rest"}));
}

TEST(DebugStream, FormatsNumbersOfAnySize) {
    LineRecorder stream;
    stream << -3 << ' ' << 4000000000u << ' ' << 0.5f << '\n';
    stream << reinterpret_cast<void*>(0x1234) << '\n';
    stream << std::numeric_limits<double>::lowest() << '\n';
    EXPECT_EQ(stream.lines[0], "-3 4000000000 0.500000\n");
    // Pointers are padded to two digits per byte: with 8 bytes, 12 zeros come before 1234.
    EXPECT_EQ(stream.lines[1], "0x" + std::string(2 * sizeof(void*) - 4, '0') + "1234\n");
    // The lowest double has more than 300 digits, which must not be cut.
    EXPECT_EQ(stream.lines[2], std::to_string(std::numeric_limits<double>::lowest()) + "\n");
}

TEST(Debug, SendsEachKindOfMessageToItsOwnStream) {
    LineRecorder stream;
    Debug::setWarningStream(&stream);
    // No stream has been set for this kind, so the message must not turn up in the warnings.
    Debug::info("dropped");
    Debug::warning("Item ", String("box"), " has ", 3, " faults");
    Debug::error("dropped");
    Debug::setWarningStream(nullptr);
    // All the arguments form one line, and the line feed is added at its end.
    EXPECT_EQ(stream.lines, Lines{"Item box has 3 faults\n"});
}

} // namespace
} // namespace vek::test
