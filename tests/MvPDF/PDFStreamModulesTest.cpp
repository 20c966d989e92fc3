#include "MvPDF/PDFStreamModules.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "../Mvio/MvioTestStreams.h"
#include "../support/MvPDFBuilder.h"
#include "MvTools/MvMD5.h"
#include "Mvio/MvFile.h"
#include "PDFTestSupport.h"

using namespace std::string_literals;

namespace {


std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

}  // namespace

TEST(PDFLZWDecode, StandardExampleAndEarlyChange)
{
    // ISO 32000-1, 7.4.4.2: "-----A---B" encodes to 80 0B 60 50 22 0C 0C 85 01.
    PDFLZWDecode lzw;
    const std::string code = Bytes({0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01});
    EXPECT_EQ(PDFFilterOutput(lzw, code), "-----A---B");
    EXPECT_EQ(PDFFilterOutput(lzw, code, 1), "-----A---B");
    EXPECT_EQ(static_cast<MvLZWDecodeModule*>(lzw.Cast("LZWDecode")), &lzw);
    // A code beyond the next free one is an error, not a read outside the table.
    EXPECT_MV_ERROR(PDFFilterOutput(lzw, Bytes({0xFF, 0xFF, 0xFF})), MvErr::DecodeErr);
}

TEST(PDFLZWDecode, LongInputsSwitchTheCodeWidth)
{
    // 700 literal codes, no clear code: the decoder defines a code after every code but
    // the first, and widens its codes when the next free code (plus one with early change)
    // reaches 512 and 1024. The writer below keeps the same count.
    for (int early : {1, 0}) {
        SCOPED_TRACE(early);
        std::string expected;
        std::string bits;
        int width = 9;
        int next = 258;
        int written = 0;
        auto put = [&](int code) {
            for (int b = width - 1; b >= 0; --b)
                bits += (code >> b) & 1 ? '1' : '0';
            if (written++ > 0 && next < 4096)
                ++next;
            const int t = next + early;
            width = t >= 2048 ? 12 : t >= 1024 ? 11 : t >= 512 ? 10 : 9;
        };
        for (int i = 0; i < 900; ++i) {
            put(i % 256);
            expected += char(i % 256);
        }
        put(257);
        while (bits.size() % 8)
            bits += '0';
        std::string data;
        for (size_t i = 0; i < bits.size(); i += 8)
            data += char(std::stoi(bits.substr(i, 8), nullptr, 2));
        PDFLZWDecode lzw;
        lzw.Configure(early);
        EXPECT_EQ(PDFFilterOutput(lzw, data), expected);
    }
}

TEST(PDFPredictorDecode, PNGRows)
{
    PDFPredictorDecode predictor;
    predictor.Configure(12, 1, 3, 8);
    const std::string rows = Bytes({1, 1, 1, 1, 2, 1, 1, 1, 3, 0, 0, 0, 4, 0, 0, 0, 0, 9, 8, 7});
    EXPECT_EQ(PDFFilterOutput(predictor, rows), Bytes({1, 2, 3, 2, 3, 4, 1, 2, 3, 1, 2, 3, 9, 8, 7}));
    EXPECT_EQ(PDFFilterOutput(predictor, rows, 1), Bytes({1, 2, 3, 2, 3, 4, 1, 2, 3, 1, 2, 3, 9, 8, 7}));
    EXPECT_PDF_ERROR(PDFFilterOutput(predictor, Bytes({7, 1, 1, 1})), "18 Bad PNG predictor");
}

TEST(PDFPredictorDecode, TIFFAtEveryBitDepth)
{
    struct Case {
        int colors;
        int columns;
        int bits;
        std::string in;
        std::string out;
    } cases[] = {
        {2, 3, 8, Bytes({10, 20, 1, 2, 1, 2}), Bytes({10, 20, 11, 22, 12, 24})},
        {1, 2, 16, Bytes({0x01, 0xFF, 0x00, 0x02}), Bytes({0x01, 0xFF, 0x02, 0x01})},
        {1, 4, 4, Bytes({0x11, 0x11}), Bytes({0x12, 0x34})},
        {1, 4, 2, Bytes({0x55}), Bytes({0x6C})},
        {1, 8, 1, Bytes({0x80}), Bytes({0xFF})},
        // Rows whose samples end inside a byte: the padding bits after the last sample
        // are no sample and stay as stored (rows encoded and decoded by a separate tool).
        {1, 5, 4, Bytes({0x40, 0xFF, 0x30, 0xEF, 0x17, 0xE0, 0x0D, 0x8C, 0xC0}),
            Bytes({0x44, 0x32, 0x50, 0xED, 0xE5, 0x30, 0x0D, 0x51, 0xD0})},
        {1, 3, 2, Bytes({0x56, 0xD5}), Bytes({0x6E, 0xC5})},
        {3, 3, 1, Bytes({0xAE, 0xD5}), Bytes({0xB9, 0xD5})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.colors) + " x " + std::to_string(c.columns));
        PDFPredictorDecode predictor;
        predictor.Configure(2, c.colors, c.columns, c.bits);
        EXPECT_EQ(PDFFilterOutput(predictor, c.in + c.in.substr(0, 0)), c.out);
    }
}

// Random PNG rows of every row type at pixel widths of 1 to 9 bytes (the common ones
// have loops of their own), the last row cut inside a pixel, against the rule of each
// type taken byte by byte.
TEST(PDFPredictorDecode, PNGRowsOfEveryPixelWidth)
{
    std::mt19937 random(3);
    for (const auto& [colors, bits] : {std::pair{1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {3, 16}, {7, 8}, {4, 16}, {9, 8}}) {
        const int columns = 13;
        const size_t bpp = size_t(colors * bits / 8);
        const size_t rowBytes = bpp * columns;
        std::string data;
        std::string expected;
        std::vector<int> up(rowBytes, 0);
        for (int r = 0; r < 12; ++r) {
            const int type = r % 5;
            const size_t n = r == 11 ? rowBytes - bpp - 1 : rowBytes;
            data += char(type);
            std::vector<int> row(n);
            for (size_t i = 0; i < n; ++i) {
                const int stored = int(random() % 256);
                data += char(stored);
                const int a = i >= bpp ? row[i - bpp] : 0;
                const int b = up[i];
                const int c = i >= bpp ? up[i - bpp] : 0;
                const int p = a + b - c;
                const int paeth = std::abs(p - a) <= std::abs(p - b) && std::abs(p - a) <= std::abs(p - c) ? a
                    : std::abs(p - b) <= std::abs(p - c)                                                ? b
                                                                                                         : c;
                const int predicted[] = {0, a, b, (a + b) / 2, paeth};
                row[i] = (stored + predicted[type]) & 0xFF;
                expected += char(row[i]);
            }
            std::copy(row.begin(), row.end(), up.begin());
        }
        SCOPED_TRACE(std::to_string(bpp) + " bytes a pixel");
        PDFPredictorDecode predictor;
        predictor.Configure(15, colors, columns, bits);
        EXPECT_EQ(PDFFilterOutput(predictor, data), expected);
        EXPECT_EQ(PDFFilterOutput(predictor, data, 5), expected);
    }
}

TEST(PDFPredictorDecode, SizesAreChecked)
{
    PDFPredictorDecode predictor;
    EXPECT_PDF_ERROR(predictor.Configure(12, 1, 1, 3), "18 Bad BitsPerComponent for a predictor");
    EXPECT_PDF_ERROR(predictor.Configure(12, 0, 1, 8), "18 Bad predictor size");
    EXPECT_PDF_ERROR(predictor.Configure(12, 65536, 2147483647, 16), "18 Bad predictor size");
    predictor.Configure(1, 1, 1, 8);
    EXPECT_EQ(PDFFilterOutput(predictor, "as is"), "as is");
}

TEST(PDFStreamModules, MadeByNameAndAnsweringTheirNames)
{
    for (const char* name : {"FlateDecode", "FlateEncode", "LZWDecode", "PredictorDecode", "DCTDecode", "DCTEncode",
             "JPXDecode", "JPXEncode"}) {
        SCOPED_TRACE(name);
        MvObjectPtr<MvFilter> module;
        module.Adopt(CreatePDFStreamModule(name));
        ASSERT_TRUE(module);
        EXPECT_NE(module->Cast(name), nullptr);
    }
    EXPECT_EQ(CreatePDFStreamModule("CCITTFaxDecode"), nullptr);
    MvObjectPtr<MvFilter> jpx;
    jpx.Adopt(CreatePDFStreamModule("JPXDecode"));
    EXPECT_MV_ERROR(PDFFilterOutput(*jpx, "x"), MvErr::FeatureMissing);
}

TEST(PDFFlate, RoundTripAndCorruptData)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += char('a' + i % 7 * (i % 3));
    PDFFlateEncode encoder;
    const std::string packed = PDFFilterWritten(encoder, text, true);
    EXPECT_LT(packed.size(), text.size());
    PDFFlateDecode decoder;
    EXPECT_EQ(PDFFilterOutput(decoder, packed), text);
    EXPECT_EQ(PDFFilterOutput(decoder, packed, 1), text);
    EXPECT_MV_ERROR(PDFFilterOutput(decoder, packed.substr(0, 2) + std::string(40, char(0xFF))), MvErr::DecodeErr);
    // Data that stops short gives what it holds, a prefix of the text.
    const std::string half = PDFFilterOutput(decoder, packed.substr(0, packed.size() / 2));
    EXPECT_EQ(half, text.substr(0, half.size()));
}

namespace {

// A source that holds its bytes in memory and counts the views it gives.
class ViewStream : public MvTestStream {
public:
    using MvTestStream::MvTestStream;
    const uint8_t* ReadView(int64_t count, int64_t* got) override
    {
        ++mViews;
        *got = std::clamp<int64_t>(int64_t(mData.size()) - mPosition, 0, count);
        const auto* at = reinterpret_cast<const uint8_t*>(mData.data()) + mPosition;
        mPosition += *got;
        return at;
    }
    int mViews = 0;
};

// What a reader gets from the decoder reading source in pieces of chunk: the bytes, and
// the code and text of the error that stopped it (0 and "" for none).
struct Inflated {
    std::string bytes;
    int64_t count = 0;
    int code = 0;
    std::string message;
};

// keep false: the bytes only counted.
Inflated InflateFrom(MvStream* source, int64_t chunk, bool keep = true)
{
    PDFFlateDecode decoder;
    decoder.SetStream(source, false);
    Inflated out;
    std::string piece(size_t(chunk), '\0');
    try {
        for (;;) {
            int64_t got = 0;
            decoder.Read(piece.data(), chunk, &got);
            if (got <= 0)
                break;
            out.count += got;
            if (keep)
                out.bytes.append(piece.data(), size_t(got));
        }
    } catch (const MvError& e) {
        out.code = e.GetCode();
        out.message = e.GetMessage() ? e.GetMessage() : "";
    }
    decoder.ReleaseStream();
    return out;
}

std::string Deflated(const std::string& text, int level)
{
    uLongf size = compressBound(uLong(text.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
        uLong(text.size()), level);
    packed.resize(size);
    return packed;
}

}  // namespace

TEST(PDFFlate, WholeStreamsInflateToZlibsBytesAndErrors)
{
    // Sources in memory let the decoder inflate a stream whole (libdeflate); a source
    // without a view keeps it on zlib, piece by piece. Both must give the same bytes and
    // stop with the same error, for every read size, around the whole-stream room too.
    std::mt19937 random(7);
    std::string noise(300000, '\0');
    for (char& c : noise)
        c = char(random());
    std::string text;
    while (text.size() < (size_t(3) << 20))
        text += "BT /F1 12 Tf 72 712 Td (Line " + std::to_string(text.size() % 977) + ") Tj ET\n";
    const std::string room(size_t(1) << 20, 'x');  // inflates to exactly the whole-stream room
    struct Stream {
        const char* name;
        std::string plain;
        std::string packed;
    };
    std::vector<Stream> streams = {{"text", text, Deflated(text, 6)}, {"noise", noise, Deflated(noise, 6)},
        {"room", room, Deflated(room, 9)}, {"short", "q 1 0 0 1 0 0 cm Q", Deflated("q 1 0 0 1 0 0 cm Q", 6)},
        {"empty", "", Deflated("", 6)}};
    const std::string& packed = streams[0].packed;
    const std::string& small = streams[3].packed;
    const std::vector<std::pair<const char*, std::string>> broken = {
        {"cut in half", packed.substr(0, packed.size() / 2)},
        {"cut before the check", packed.substr(0, packed.size() - 2)},
        {"byte flipped inside", packed.substr(0, 400) + char(packed[400] ^ 0x5A) + packed.substr(401)},
        {"check flipped", packed.substr(0, packed.size() - 1) + char(packed.back() ^ 1)},
        {"bad header", char(0x78) + std::string(1, char(0x9D)) + packed.substr(2)},
        {"preset dictionary", std::string("\x78\xBB") + small.substr(2)},
        {"garbage after the end", small + "garbage after the stream"},
        {"not deflate", std::string(40, char(0xFF))}};
    for (const auto& [name, bytes] : broken)
        streams.push_back({name, "", bytes});
    for (const Stream& stream : streams) {
        const int64_t whole = int64_t(stream.plain.size());
        for (const int64_t chunk : {int64_t(7), int64_t(65536), int64_t(1) << 20, whole, whole + 100}) {
            if (chunk <= 0)
                continue;
            SCOPED_TRACE(std::string(stream.name) + ", reads of " + std::to_string(chunk));
            ViewStream inMemory(stream.packed);
            MvTestStream plain(stream.packed);
            const Inflated fast = InflateFrom(&inMemory, chunk);
            const Inflated zlib = InflateFrom(&plain, chunk);
            EXPECT_EQ(fast.code, zlib.code);
            EXPECT_EQ(fast.message, zlib.message);
            ASSERT_EQ(fast.bytes.size(), zlib.bytes.size());
            EXPECT_TRUE(fast.bytes == zlib.bytes);
            if (!stream.plain.empty() || stream.name == std::string("empty")) {
                EXPECT_EQ(zlib.code, 0);
                EXPECT_TRUE(fast.bytes == stream.plain);
            }
            // A read that takes the whole stream inflates it in one call, from one view.
            if (zlib.code == 0 && chunk >= whole && stream.packed.size() > 65536)
                EXPECT_EQ(inMemory.mViews, 1);
        }
    }
}

TEST(PDFFlate, StreamsBeyondTheCapStopAtItOnBothPaths)
{
    // Zeros to one byte past the cap: whole-stream inflation gives up at its bound and zlib
    // raises the cap's error where it is passed, as it does without a view.
    z_stream z{};
    deflateInit(&z, 1);
    const std::string zeros(size_t(1) << 20, '\0');
    std::string packed;
    std::string out(size_t(1) << 16, '\0');
    const int64_t total = PDFFlateDecode::kMaxOutput + 1;
    for (int64_t fed = 0; fed < total;) {
        const int64_t n = std::min<int64_t>(int64_t(zeros.size()), total - fed);
        fed += n;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = uInt(n);
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            deflate(&z, fed == total ? Z_FINISH : Z_NO_FLUSH);
            packed.append(out.data(), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    for (const int64_t chunk : {int64_t(65536), int64_t(1) << 20}) {
        SCOPED_TRACE(chunk);
        ViewStream inMemory(packed);
        MvTestStream plain(packed);
        const Inflated fast = InflateFrom(&inMemory, chunk, false);
        const Inflated zlib = InflateFrom(&plain, chunk, false);
        EXPECT_EQ(zlib.code, MvErr::PDFError);
        EXPECT_EQ(zlib.message, "18 Decoded stream too long");
        EXPECT_EQ(fast.code, zlib.code);
        EXPECT_EQ(fast.message, zlib.message);
        EXPECT_EQ(fast.count, zlib.count);
    }
}

namespace {

// A PDF of images under predictors, and one under [/ASCIIHexDecode /FlateDecode]: rows of
// random bytes after cycling PNG row types (so every type, and a last row cut short), as
// Flate data. Deterministic, so the decoded bytes have fixed digests.
std::string PredictorImages()
{
    struct Image {
        int predictor, colors, bits, columns, rows;
        bool hex;
    };
    const Image images[] = {{15, 3, 8, 37, 40, false}, {12, 1, 16, 11, 30, false}, {10, 2, 4, 9, 25, false},
        {11, 4, 8, 300, 12, false}, {2, 3, 8, 21, 20, false}, {2, 1, 16, 5, 20, false}, {2, 3, 1, 7, 20, false},
        {13, 3, 8, 64, 33, true}, {14, 1, 8, 1, 50, false}};
    std::mt19937 random(125);
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"};
    for (const Image& image : images) {
        const int rowBytes = (image.colors * image.bits * image.columns + 7) / 8;
        std::string rows;
        for (int r = 0; r < image.rows; ++r) {
            if (image.predictor >= 10)
                rows += char(r % 5);
            for (int i = 0; i < rowBytes; ++i)
                rows += char(random());
        }
        rows.resize(rows.size() - size_t(rowBytes / 2));  // the last row cut short
        PDFFlateEncode flate;
        std::string data = PDFFilterWritten(flate, rows, true);
        std::string filter = "/FlateDecode";
        const std::string parms = "<< /Predictor " + std::to_string(image.predictor) + " /Colors "
            + std::to_string(image.colors) + " /BitsPerComponent " + std::to_string(image.bits) + " /Columns "
            + std::to_string(image.columns) + " >>";
        std::string decodeParms = parms;
        if (image.hex) {
            static const char* digits = "0123456789abcdef";
            std::string hex;
            for (unsigned char c : data)
                hex += std::string{digits[c >> 4], digits[c & 15]} + (hex.size() % 64 == 62 ? "\n" : "");
            data = hex + ">";
            filter = "[/ASCIIHexDecode /FlateDecode]";
            decodeParms = "[null " + parms + "]";
        }
        objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(image.columns) + " /Height "
            + std::to_string(image.rows) + " /Filter " + filter + " /DecodeParms " + decodeParms + " /Length "
            + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
    }
    return MakePDF(objects);
}

std::string DigestHex(const std::string& bytes)
{
    MvMD5Context context;
    MD5Init(context);
    MD5Update(context, bytes.data(), bytes.size());
    uint8_t digest[16];
    MD5Final(digest, context);
    std::string hex;
    for (uint8_t d : digest)
        hex += MvString::Format("%02x", d).c_str();
    return hex;
}

}  // namespace

namespace {

// File, object, decoded size and MD5 of the decoded data of each stream.
const char kRecordedDigests[] = R"(plain 5 44 206afd68a0cc3cc8332a01c0cc8caffb
rc4-40 5 44 206afd68a0cc3cc8332a01c0cc8caffb
rc4-128 5 44 206afd68a0cc3cc8332a01c0cc8caffb
rc4-v4 5 44 206afd68a0cc3cc8332a01c0cc8caffb
aes-128 5 44 206afd68a0cc3cc8332a01c0cc8caffb
objstm 1 369 ea2be3588bfa46b4664f5e706b51f265
objstm 7 44 206afd68a0cc3cc8332a01c0cc8caffb
objstm 8 36 9b15fb97900bf314a5544252ef20b0b6
objstm-aes 2 316 57fc6559179532fb10679d9cab1c7dab
objstm-aes 7 44 206afd68a0cc3cc8332a01c0cc8caffb
objstm-aes 9 40 eab48701100fe47ba157ede6d177fed2
filters 4 2430 979ea4fe3f89ea3633a5ac2e61b13bf1
filters 5 2430 979ea4fe3f89ea3633a5ac2e61b13bf1
filters 6 2930 fa7f21e51228e5f98e3fb467b18619e1
filters 7 360 955782d87189e26887fc92b55ed839d8
filters 8 360 955782d87189e26887fc92b55ed839d8
filters 9 2430 979ea4fe3f89ea3633a5ac2e61b13bf1
filters 10 2430 979ea4fe3f89ea3633a5ac2e61b13bf1
tints 4 31 15e8e20fd97b0d54fe45d4966285eec7
tints 6 6 40e4cef6ebd196a7547391888366c211
tints 8 55 038100db54377e6ca893df2c38682fd9
tints 10 34 1c6159261bc925271348397ea04bcb00
tints-aes 4 31 15e8e20fd97b0d54fe45d4966285eec7
tints-aes 5 6 40e4cef6ebd196a7547391888366c211
tints-aes 6 55 038100db54377e6ca893df2c38682fd9
tints-aes 7 34 1c6159261bc925271348397ea04bcb00
predictor-images 3 4385 70e3a16326744ec80ca6a880d62d9e79
predictor-images 4 649 44955a7ed39909d379fbb51dc1cc1baa
predictor-images 5 221 d05b603d66cb1c7df112c75ce506c32a
predictor-images 6 13800 1ddd8b83bd8fcef6ba884a39073a484b
predictor-images 7 1229 8c9c2acbf2ad5b930ca52335f228c2b4
predictor-images 8 195 551d052c495e5d343cdc284a8cbe889f
predictor-images 9 59 c6d3216097208452db6b602907e0035b
predictor-images 10 6240 aa2994ac104e4576d194f90e13c3b7be
predictor-images 11 50 ef75b9abf50058e4196c5f782438b748
)";

}  // namespace

// The decoded data of every stream of the fixture files and of the predictor images, read
// in pieces of 1, 7 and 65536 bytes, against digests recorded from an earlier decoder that
// read its sources byte by byte (the files compared with qpdf agree with it too).
TEST(PDFStreamModules, FixtureStreamsDecodeToTheirRecordedDigests)
{
    PDFTestModules modules({}, {}, true);
    const std::string images = PredictorImages();
    // Each file opened as a file and from memory (whose bytes the filters read in place).
    for (bool inMemory : {false, true}) {
        std::string digests;
        for (const std::string name : {"plain", "rc4-40", "rc4-128", "rc4-v4", "aes-128", "objstm", "objstm-aes",
                 "filters", "tints", "tints-aes", "predictor-images"}) {
            SCOPED_TRACE(name + (inMemory ? " from memory" : " from its file"));
            const std::string path = std::string(MV_PDF_TEST_DATA) + "/" + name + ".pdf";
            MvObjectPtr<PDFDoc> doc;
            doc.Adopt(new PDFDoc);
            if (name == "predictor-images")
                doc->Open(PDFMemory(images), true);
            else if (inMemory)
                doc->Open(PDFMemory(MvReadWholeFile(path)), true);
            else
                doc->Open(new MvFile(MvFileSpec(path.c_str(), 0), MvFile::kModeRead), true);
            ASSERT_TRUE(doc->CanRead());
            for (int32_t n = 1; n < doc->GetObjectCount(); ++n) {
                const PDFObj value = doc->GetObject(n);
                if (value.GetRawKind() != pdfStream)
                    continue;
                std::string first;
                for (int64_t chunk : {65536, 7, 1}) {
                    MvObjectPtr<MvStream> data;
                    data.Adopt(value.OpenStreamData(1, 0));
                    const std::string bytes = ReadAll(data.Get(), chunk);
                    if (chunk == 65536)
                        first = bytes;
                    else
                        EXPECT_EQ(bytes, first) << name << " object " << n << " in pieces of " << chunk;
                }
                digests += name + " " + std::to_string(n) + " " + std::to_string(first.size()) + " "
                    + DigestHex(first) + "\n";
            }
        }
        EXPECT_EQ(digests, kRecordedDigests);
    }
}
