/*
 * Exercises MvFile against real files in a temporary folder, and DetectFileTypeFromContent against
 * memory buffers and files. The typical path is to build a spec from a path, construct an MvFile
 * with a mode, and let the first operation open the file; Close ends this, since it resets the
 * mode that lazy opening depends on. Failures arrive as MvError, and CatchError hands them back by
 * value so that code, message and source position can be compared. File contents are checked
 * through separate whole-file helpers, so writers are closed before their output is read back.
 */
#include "Mvio/MvFile.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "MvTestSupport.h"
#include "MvioTestStreams.h"

namespace fs = std::filesystem;

namespace {

// The length is passed explicitly, so zero bytes inside the text survive the conversion and take
// part in comparisons.
std::string S(const MvString& text) { return std::string(text.c_str(), size_t(text.GetLength())); }

MvFileSpec FileSpecOf(const std::string& path)
{
    MvFileSpec fileSpec;
    fileSpec.SetPath(path.c_str());
    return fileSpec;
}

// Byte i is 'A' + i % 26, so offset 98 holds 'U' (98 % 26 = 20). Neighbouring bytes always differ,
// which makes a read that is off by one position visible.
std::string Hundred()
{
    std::string bytes(100, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char('A' + i % 26);
    return bytes;
}

// The message and file of the MvError that body throws.
template <class Body>
MvError CatchError(Body body)
{
    try {
        body();
    } catch (const MvError& error) {
        return error;
    }
    // ADD_FAILURE marks the test as failed without leaving it, so a default MvError is returned
    // and the caller's remaining checks still run.
    ADD_FAILURE() << "no MvError";
    return MvError();
}

// Googletest builds a new fixture for each test, so the tests share no folder and can reuse names
// such as hundred.bin.
class MvFileTest : public ::testing::Test {
protected:
    MvTempDir mTemp;
    MvLogCapture mQuiet;  // the expected errors stay out of the log
};

}  // namespace

TEST_F(MvFileTest, OpensLazilyOnFirstRead)
{
    const std::string path = mTemp.File("data.bin");
    // The explicit length of 5 is needed: without it the view would end at the embedded zero,
    // after "ab".
    MvWriteWholeFile(path, std::string_view("ab\0cd", 5));
    MvFile file(FileSpecOf(path), MvFile::kModeRead);
    // The constructor has only stored the mode so far; the ReadString below is what opens the
    // file.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetMode(), MvFile::kModeRead);
    const MvString text = file.ReadString();
    EXPECT_EQ(S(text), std::string("ab\0cd", 5));  // bytes as they are, zeros included
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Tell(), 5);

    EXPECT_EQ(file.GetClassName(), std::string("MvFile"));
    // The object's name is its class name, a tab and the path.
    EXPECT_EQ(S(file.GetName()), "MvFile\t" + path);
    EXPECT_EQ(MvCast<MvFile>(&file), &file);
    EXPECT_NE(MvCast<MvStream>(&file), nullptr);
    EXPECT_TRUE(file.IsSeekable());

    // Open on an open file is ignored: changing the mode needs Close first.
    file.Open(MvFile::kModeWrite);
    EXPECT_EQ(file.GetMode(), MvFile::kModeRead);
    // Still 5 bytes: had the ignored Open taken effect, write mode would have truncated the file.
    EXPECT_EQ(MvReadWholeFile(path).size(), 5u);
}

TEST_F(MvFileTest, MissingFileFailsOnFirstReadAndIsNotCreated)
{
    const std::string path = mTemp.File("missing.txt");
    MvFile file(FileSpecOf(path), MvFile::kModeRead);
    char buffer[4];
    const MvError error = CatchError([&] { file.Read(buffer, 4); });
    EXPECT_EQ(error.GetCode(), MvErr::FileNotOpen);
    EXPECT_STREQ(error.GetMessage(), ("FileNotOpen (for reading, errno=2): " + path).c_str());
    // This error carries no source position, unlike the one for an empty path, which names its
    // source file.
    EXPECT_EQ(error.GetFile(), nullptr);
    EXPECT_EQ(error.GetLine(), 0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetMode(), MvFile::kModeRead);
    EXPECT_FALSE(fs::exists(path));

    // A quiet Open stores the mode; the next operation then retries loudly.
    MvFile quiet(FileSpecOf(path));
    // Without a second argument a failing Open does not throw, so IsOpen is the way to learn the
    // outcome.
    quiet.Open(MvFile::kModeRead);
    EXPECT_FALSE(quiet.IsOpen());
    EXPECT_EQ(quiet.GetMode(), MvFile::kModeRead);
    EXPECT_MV_ERROR(quiet.Tell(), MvErr::FileNotOpen);

    // A folder is not a file.
    MvFile folder(FileSpecOf(mTemp.Path().string()), MvFile::kModeRead);
    // Linux lets a folder be opened for reading and refuses only the read itself, with EISDIR. The
    // expected result is nevertheless FileNotOpen, the same code as for a missing file.
    const MvError folderError = CatchError([&] { folder.ReadString(); });
    EXPECT_EQ(folderError.GetCode(), MvErr::FileNotOpen);
    EXPECT_STREQ(folderError.GetMessage(),
        ("FileNotOpen (for reading, errno=" + std::to_string(EISDIR) + "): " + mTemp.Path().string()).c_str());
}

TEST_F(MvFileTest, EmptyPathAndModesOutsideTheTable)
{
    MvFile file;
    file.Open(MvFile::kModeWrite, 0);  // quiet: nothing changes
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetMode(), MvFile::kModeNone);
    const MvError error = CatchError([&] { file.Open(MvFile::kModeWrite, MvFile::kOpenFailLoudly); });
    EXPECT_EQ(error.GetCode(), MvErr::FileInvalidDesc);
    EXPECT_STREQ(error.GetMessage(), "FileNameEmpty");
    EXPECT_NE(error.GetFile(), nullptr);  // names its source
    EXPECT_EQ(file.GetMode(), MvFile::kModeNone);

    const std::string path = mTemp.File("x.txt");
    MvFile odd(FileSpecOf(path));
    // The path is valid here, so the mode alone decides. Modes 7 and kModeNone are ignored without
    // an error even when loud failure is requested, and neither replaces the stored mode.
    odd.Open(7, MvFile::kOpenFailLoudly);
    odd.Open(MvFile::kModeNone, MvFile::kOpenFailLoudly);
    EXPECT_FALSE(odd.IsOpen());
    EXPECT_EQ(odd.GetMode(), MvFile::kModeNone);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_MV_ERROR(odd.Tell(), MvErr::FileNotOpen);  // mode 0 never opens
}

TEST_F(MvFileTest, LazyOpeningFollowsTheMode)
{
    const std::string path = mTemp.File("out.txt");
    MvFile writer(FileSpecOf(path), MvFile::kModeWrite);
    char byte = 0;
    // The refusal has to come before any opening, because opening in write mode would already
    // create the file.
    EXPECT_MV_ERROR(writer.Read(&byte, 1), MvErr::FileNotOpen);  // reading does not open a writer
    EXPECT_FALSE(fs::exists(path));
    writer.WriteString("hello");
    EXPECT_TRUE(writer.IsOpen());
    EXPECT_EQ(writer.GetFileSpec().GetFileType(), MvFileType::Text);
    writer.Close();
    EXPECT_EQ(MvReadWholeFile(path), "hello");

    MvFile reader(FileSpecOf(path), MvFile::kModeRead);
    EXPECT_MV_ERROR(reader.Write("x", 1), MvErr::FileNotOpen);  // writing does not open a reader
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.GetLength(), 5);  // length queries open any mode
    EXPECT_TRUE(reader.IsOpen());

    // After Close nothing reopens the file.
    reader.Close();
    // Lazy opening looks at the stored mode, so resetting it to kModeNone is what makes the four
    // calls below fail instead of reopening the file.
    EXPECT_EQ(reader.GetMode(), MvFile::kModeNone);
    EXPECT_MV_ERROR(reader.Tell(), MvErr::FileNotOpen);
    EXPECT_MV_ERROR(reader.Seek(0, MvStream::kFromStart), MvErr::FileNotOpen);
    EXPECT_MV_ERROR(reader.GetLength(), MvErr::FileNotOpen);
    EXPECT_MV_ERROR(reader.Read(&byte, 1), MvErr::FileNotOpen);

    // Writing truncates an existing file.
    MvFile again(FileSpecOf(path), MvFile::kModeWrite);
    again.WriteString("ab");
    again.Close();
    // Without truncation the old "hello" would have become "abllo".
    EXPECT_EQ(MvReadWholeFile(path), "ab");
}

TEST_F(MvFileTest, UpdateModeCreatesOnlyMissingFiles)
{
    const std::string path = mTemp.File("update.bin");
    {
        MvFile file(FileSpecOf(path), MvFile::kModeUpdate);
        // The length query triggers the lazy opening, and that opening creates the file.
        EXPECT_EQ(file.GetLength(), 0);  // created empty and opened
        EXPECT_TRUE(fs::exists(path));
    }
    MvWriteWholeFile(path, "0123456789");
    MvFile file(FileSpecOf(path), MvFile::kModeUpdate);
    // Reads and writes share one position: "ab" covers offsets 0 and 1, the read takes "234" from
    // 2 to 4, and "X" lands on 5, giving "ab234X6789". C streams require a seek or flush when
    // switching direction; callers of MvFile need none.
    file.Write("ab", 2);
    // Four zeroed bytes for a read of three: the last one stays zero and terminates the text for
    // EXPECT_STREQ.
    char three[4] = {};
    int64_t got = 0;
    file.Read(three, 3, &got);  // straight after a write, no seek in between
    EXPECT_EQ(got, 3);
    EXPECT_STREQ(three, "234");
    file.Write("X", 1);  // straight after a read
    file.Close();
    EXPECT_EQ(MvReadWholeFile(path), "ab234X6789");

    // A missing folder is reported, not created.
    MvFile nowhere(FileSpecOf(mTemp.File("no/such.bin")), MvFile::kModeUpdate);
    const MvError error = CatchError([&] { nowhere.Write("x", 1); });
    EXPECT_EQ(error.GetCode(), MvErr::FileNotOpen);
    EXPECT_STREQ(error.GetMessage(), ("FileNotOpen (for writing, errno=2): " + mTemp.File("no/such.bin")).c_str());
}

// An existing file that cannot be opened for update (here: not readable) is reported and
// keeps its content; it is not replaced by an empty file.
TEST_F(MvFileTest, UpdateModeNeverTruncatesAFileItCannotOpen)
{
    const std::string path = mTemp.File("locked.txt");
    MvWriteWholeFile(path, "keep me");
    // True only when the loud Open throws exactly the expected code and message; an Open that
    // succeeds counts as false. It is a lambda so that both the direct call and the child process
    // below can run it.
    const auto attempt = [&path] {
        MvFile file(FileSpecOf(path), MvFile::kModeUpdate);
        try {
            file.Open(MvFile::kModeUpdate, MvFile::kOpenFailLoudly);
        } catch (const MvError& error) {
            return error.GetCode() == MvErr::FileNotOpen
                && std::string(error.GetMessage()) == "FileNotOpen (for writing, errno=13): " + path;
        }
        return false;
    };
    // Update needs reading as well as writing, so it is refused, while creating the file anew for
    // writing would still be permitted. That is the combination in which a fallback to creation
    // would wipe the content.
    ASSERT_EQ(chmod(path.c_str(), 0200), 0);  // write only
    if (geteuid() != 0) {
        EXPECT_TRUE(attempt());
    } else {
        // Permissions do not bind the super-user: try as an ordinary user in a child.
        ASSERT_EQ(chmod(mTemp.Path().c_str(), 0711), 0);
        // The child must own the file for the owner bits 0200 to apply to it. As a stranger it
        // could not write either, and a wrongful truncation would go unnoticed.
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        // The identity change happens in a child process because it cannot be undone. The group
        // goes first, since the right to change it is lost with the user id. Exit code 2 marks a
        // failed switch, 1 a failed attempt.
        EXPECT_EXIT(
            {
                if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
                    std::exit(2);
                std::exit(attempt() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
    // Read permission has to return before an ordinary user can check the content.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(MvReadWholeFile(path), "keep me");
}

TEST_F(MvFileTest, SeekOriginsAndTheirErrors)
{
    const std::string path = mTemp.File("hundred.bin");
    MvWriteWholeFile(path, Hundred());
    MvFile file(FileSpecOf(path), MvFile::kModeRead);
    // Offsets from the end count backwards: 100 - 10 = 90. The next seek is relative and signed:
    // 90 - 5 = 85.
    file.Seek(10, MvStream::kFromEnd);
    EXPECT_EQ(file.Tell(), 90);
    file.Seek(-5, MvStream::kFromCurrent);
    EXPECT_EQ(file.Tell(), 85);
    file.Seek(3, MvStream::kFromStart);
    EXPECT_EQ(file.Tell(), 3);
    file.Seek(200, MvStream::kFromStart);  // beyond the end is allowed
    EXPECT_EQ(file.Tell(), 200);
    EXPECT_EQ(S(file.ReadString()), "");
    // An unknown origin is an argument error, whereas a known origin leading to a negative
    // position is a failed seek, as in 100 - 101 = -1 below.
    EXPECT_MV_ERROR(file.Seek(0, 3), MvErr::ArgErr);
    EXPECT_MV_ERROR(file.Seek(-1, MvStream::kFromStart), MvErr::FileSeekFailed);
    EXPECT_MV_ERROR(file.Seek(101, MvStream::kFromEnd), MvErr::FileSeekFailed);
    // 100 - INT64_MIN does not fit into 64 bits, so this offset must be caught without relying on
    // the result of the subtraction.
    EXPECT_MV_ERROR(file.Seek(INT64_MIN, MvStream::kFromEnd), MvErr::FileSeekFailed);
    EXPECT_EQ(file.Tell(), 200);  // failed seeks leave the position
    EXPECT_EQ(file.GetLength(), 100);
    EXPECT_EQ(file.Tell(), 200);  // the length query puts the position back
}

TEST_F(MvFileTest, ReadStringAndBytesStopAtTheEndOrTheCount)
{
    const std::string path = mTemp.File("hundred.bin");
    const std::string bytes = Hundred();
    MvWriteWholeFile(path, bytes);
    MvFile file(FileSpecOf(path), MvFile::kModeRead);
    struct Case {
        int64_t position;
        int64_t count;
        size_t expected;
    };
    // A count of zero or less means everything up to the end, so {10, -3} yields 90 bytes. A
    // larger count is cut to what is left: at 98 only two of five bytes exist.
    const Case cases[] = {{98, 5, 2}, {0, 0, 100}, {10, 5, 5}, {10, -3, 90}, {100, 0, 0}, {0, 1000, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.count);
        file.Seek(c.position, MvStream::kFromStart);
        EXPECT_EQ(S(file.ReadString(c.count)), bytes.substr(size_t(c.position), c.expected));
        // ReadString has moved the position, so ReadBytes needs its own seek to cover the same
        // range.
        file.Seek(c.position, MvStream::kFromStart);
        const MvArray<uint8_t> read = file.ReadBytes(c.count);
        // ASSERT rather than EXPECT, because the comparison below reads c.expected bytes straight
        // from the array's memory.
        ASSERT_EQ(size_t(read.GetSize()), c.expected);
        if (c.expected > 0) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.GetData()), c.expected),
                bytes.substr(size_t(c.position), c.expected));
        }
        EXPECT_EQ(file.Tell(), c.position + int64_t(c.expected));
    }
}

TEST_F(MvFileTest, ArgumentErrorsAndWritesThatFail)
{
    const std::string path = mTemp.File("hundred.bin");
    MvWriteWholeFile(path, Hundred());
    MvFile file(FileSpecOf(path), MvFile::kModeRead);
    EXPECT_MV_ERROR(file.Read(nullptr, 4), MvErr::ArgErr);
    EXPECT_MV_ERROR(file.Read(nullptr, -1), MvErr::ArgErr);
    // Starts at a value other than zero, so the check shows that Read stores the count even when
    // nothing is requested.
    int64_t got = 7;
    file.Read(nullptr, 0, &got);  // nothing to read: no destination needed
    EXPECT_EQ(got, 0);
    EXPECT_MV_ERROR(file.Write(nullptr, 4), MvErr::ArgErr);

    // A file opened for reading only takes no bytes.
    file.Open(MvFile::kModeRead);
    const MvError error = CatchError([&] { file.Write("hello", 5); });
    EXPECT_EQ(error.GetCode(), MvErr::FileWriteFailed);
    EXPECT_STREQ(error.GetMessage(), ("FileWriteFailed (0/5, errno=" + std::to_string(EBADF) + "): " + path).c_str());
    EXPECT_EQ(error.GetFile(), nullptr);
    EXPECT_EQ(MvReadWholeFile(path), Hundred());
}

TEST_F(MvFileTest, LostBytesAreReportedAtCloseOrDestruction)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // /dev/full takes buffered bytes and refuses them when they are flushed.
    MvFile file(FileSpecOf("/dev/full"), MvFile::kModeWrite);
    // Three bytes stay in the buffer, so this Write succeeds and the loss shows only in Close.
    file.Write("abc", 3);
    const MvError error = CatchError([&] { file.Close(); });
    EXPECT_EQ(error.GetCode(), MvErr::FileWriteFailed);
    EXPECT_STREQ(error.GetMessage(), ("FileWriteFailed (close, errno=" + std::to_string(ENOSPC) + "): /dev/full").c_str());
    // Close throws, yet it still leaves the object closed and without a mode.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetMode(), MvFile::kModeNone);

    // A write larger than the buffer fails at once, with the counts.
    MvFile big(FileSpecOf("/dev/full"), MvFile::kModeWrite);
    const std::string block(1 << 20, 'x');
    int64_t written = -1;
    const MvError bigError = CatchError([&] { big.Write(block.data(), int64_t(block.size()), &written); });
    EXPECT_EQ(bigError.GetCode(), MvErr::FileWriteFailed);
    EXPECT_LT(written, int64_t(block.size()));
    // rfind with position 0 tests for a prefix. The text is built from written, so the count
    // passed out must equal the one in the message even though Write throws.
    EXPECT_EQ(std::string(bigError.GetMessage()).rfind("FileWriteFailed (" + std::to_string(written) + "/1048576, errno=28)", 0), 0u);

    // The destructor cannot throw: the failure becomes the last error.
    MvError::TakeLastError();
    {
        MvFile dropped(FileSpecOf("/dev/full"), MvFile::kModeWrite);
        dropped.Write("abc", 3);
    }
    EXPECT_EQ(MvError::GetLastError().GetCode(), MvErr::FileWriteFailed);
}

TEST_F(MvFileTest, OffsetsBeyondFourGigabytes)
{
    const std::string path = mTemp.File("sparse.bin");
    // 5 * 2^30 = 5368709120 lies above 2^32, so an offset cut to 32 bits would end up at
    // 1073741824 and the Tell checks would fail.
    constexpr int64_t kFar = int64_t(5) << 30;
    {
        MvFile file(FileSpecOf(path), MvFile::kModeWrite);
        file.Seek(kFar, MvStream::kFromStart);  // sparse: no real disk space used
        file.Write("z", 1);
        EXPECT_EQ(file.Tell(), kFar + 1);
        EXPECT_EQ(file.GetLength(), kFar + 1);
    }
    MvFile file(FileSpecOf(path), MvFile::kModeRead);
    // The length is kFar + 1, so one byte back from the end is kFar, where the "z" was written.
    file.Seek(1, MvStream::kFromEnd);
    EXPECT_EQ(file.Tell(), kFar);
    EXPECT_EQ(S(file.ReadString()), "z");
    // More than 2^31 - 1 bytes do not fit a string or an array.
    file.Seek(0, MvStream::kFromStart);
    EXPECT_MV_ERROR(file.ReadString(), MvErr::OutOfRange);
    // 2^31 is one more than the largest size allowed, so this tests the limit itself; the
    // ReadString above asks for the whole 5 GB remainder.
    EXPECT_MV_ERROR(file.ReadBytes(int64_t(1) << 31), MvErr::OutOfRange);
}

TEST_F(MvFileTest, SetFileSpecKeepsAnOpenFile)
{
    const std::string first = mTemp.File("first.txt");
    MvWriteWholeFile(first, "first");
    MvFile file(FileSpecOf(first), MvFile::kModeRead);
    // The length query opens the file, which must happen before the spec is replaced for this case
    // to be tested.
    EXPECT_EQ(file.GetLength(), 5);
    file.SetFileSpec(FileSpecOf(mTemp.File("second.pdf")));
    EXPECT_EQ(S(file.ReadString()), "first");
    // second.pdf is never created, so the type comes from the new spec while the bytes still come
    // from the first file.
    EXPECT_EQ(file.GetFileSpec().GetFileType(), MvFileType::Pdf);
}

TEST(MvFileDetect, ContentSignatures)
{
    // The smallest accepted profile in this test: the first four bytes hold the size in big-endian
    // order, here 128, and "acsp" stands at offset 36. The two variants below each break one of
    // these conditions.
    const std::string icc = [] {
        std::string bytes(128, '\0');
        bytes[3] = char(128);
        bytes.replace(36, 4, "acsp");
        return bytes;
    }();
    std::string smallIcc = icc;
    smallIcc[3] = 100;  // a size of 100 or less is no profile
    std::string noSignature = icc;
    noSignature[36] = 'x';
    struct Case {
        const char* name;
        std::string bytes;
        // The expected type number; 0 means that nothing was recognised.
        int32_t id;
    };
    const Case cases[] = {
        {"jpeg 2000", std::string("\0\0\0\x0CjP  ", 8), 22},
        {"pdf", "%PDF-1.4", 14},
        {"photoshop", "8BPS\x00\x01", 3},
        {"xml", "<?xml version", 27},
        {"html", "<html>", 17},
        {"gif", "GIF89a", 13},
        {"tiff intel", std::string("II*\0", 4), 9},
        {"tiff motorola", std::string("MM\0*", 4), 9},
        {"png", "\x89PNG\r\n", 10},
        {"jpeg", "\xFF\xD8\xFF\xE1....", 8},
        {"icc", icc, 2},
        {"icc too small", smallIcc, 0},
        {"icc without signature", noSignature, 0},
        {"three bytes", "%PD", 0},
        {"empty", "", 0},
        {"text", "Hello world", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MvObjectPtr<MvBuffer> buffer = MakeBuffer(c.bytes);
        // Starting at 2 shows that detection examines the stream from its beginning wherever the
        // caller stands. The empty buffer has no such position and starts at 0.
        const int64_t start = c.bytes.size() >= 2 ? 2 : 0;
        buffer->Seek(start, MvStream::kFromStart);
        EXPECT_EQ(DetectFileTypeFromContent(buffer.Get()), c.id);
        EXPECT_EQ(buffer->Tell(), start);  // the position is kept
    }
    EXPECT_EQ(DetectFileTypeFromContent(nullptr), 0);

    // The same through a file.
    MvTempDir temp;
    // The name has no extension, so the result can only come from the content.
    MvWriteWholeFile(temp.File("profile"), icc);
    MvFile file(FileSpecOf(temp.File("profile")), MvFile::kModeRead);
    file.Seek(7, MvStream::kFromStart);
    EXPECT_EQ(DetectFileTypeFromContent(&file), 2);
    EXPECT_EQ(file.Tell(), 7);
    MvLogCapture quiet;
    MvFile missing(FileSpecOf(temp.File("missing")), MvFile::kModeRead);
    // The lazy opening fails inside the detection, which turns the error into 0, the same answer
    // as for unknown content.
    EXPECT_EQ(DetectFileTypeFromContent(&missing), 0);  // errors end the detection quietly
}
