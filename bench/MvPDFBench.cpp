// PDF names and dictionaries: interning against a plain hash-map interning loop, and
// key lookups in a dictionary of 100 keys.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFNames.h"
#include "MvPDF/PDFObj.h"

namespace {

constexpr int kNameCount = 1000000;

// A name stream as a parser meets it: mostly built-in keys and a few thousand names of
// the file's own (resource names, font names), repeated.
const std::vector<std::string>& NameStream()
{
    static const std::vector<std::string> names = [] {
        static const char* builtins[] = {"Type", "Length", "Filter", "Subtype", "Resources", "Font", "XObject",
            "ColorSpace", "Width", "Height", "BitsPerComponent", "MediaBox", "Contents", "Parent", "Kids"};
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, 99);
        std::uniform_int_distribution<int> own(0, 4999);
        std::vector<std::string> v;
        v.reserve(kNameCount);
        for (int i = 0; i < kNameCount; ++i) {
            const int p = pick(random);
            if (p < 60)
                v.emplace_back(builtins[p % 15]);
            else
                v.emplace_back("R" + std::to_string(own(random)) + "_Image");
        }
        return v;
    }();
    return names;
}

void BM_PDFNameIntern(benchmark::State& state)
{
    const auto& names = NameStream();
    for (auto _ : state) {
        MvObjectPtr<PDFNameContext> context;
        context.Adopt(new PDFNameContext);
        uintptr_t sum = 0;
        for (const std::string& n : names)
            sum += uintptr_t(PDFNameContext::Intern(n.data(), int(n.size()), context.Get()));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_PDFNameIntern)->Unit(benchmark::kMillisecond);

// The yardstick: interning into a std::unordered_map keyed by std::string.
void BM_UnorderedMapIntern(benchmark::State& state)
{
    const auto& names = NameStream();
    for (auto _ : state) {
        std::unordered_map<std::string, int> table;
        uintptr_t sum = 0;
        for (const std::string& n : names) {
            auto [it, added] = table.try_emplace(std::string(n.data(), n.size()), int(table.size()));
            sum += uintptr_t(&it->first);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_UnorderedMapIntern)->Unit(benchmark::kMillisecond);

void BM_PDFDictLookup100(benchmark::State& state)
{
    const PDFObj dict = PDFObj::MakeDict(0, true);
    std::vector<PDFName> keys;
    for (int i = 0; i < 100; ++i) {
        keys.push_back(PDFNameContext::Intern(MvString::Format("Key%02d", (i * 37) % 100), nullptr));
        dict.SetDictEntry(keys.back(), PDFObj(i));
    }
    for (auto _ : state) {
        int64_t sum = 0;
        for (PDFName k : keys)
            sum += dict.GetDictEntry(k).GetInt();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
BENCHMARK(BM_PDFDictLookup100);

}  // namespace

// Parsing: every object of a large uncompressed file held in memory, against libqpdf
// loading the same file in the process, in alternating rounds.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#if defined(MV_BENCH_QPDF)
#define POINTERHOLDER_TRANSITION 4  // the header's modern interface, without its warning
#include <qpdf/QPDF.hh>
#endif

#include "../tests/support/PDFModuleDoubles.h"
#include "MvBenchVersus.h"
#include "MvPDF/PDFDoc.h"
#include "Mvio/MvBuffer.h"

namespace {

#if defined(MV_BENCH_QPDF)
// libqpdf in the process: the file opened and every object resolved, and with decode
// every stream's data decoded as far as it can. The objects.
size_t QpdfLoadAll(const std::string& path, bool decode)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    std::vector<QPDFObjectHandle> objects = pdf.getAllObjects();
    int64_t kinds = 0;
    for (QPDFObjectHandle& object : objects) {
        kinds += object.getTypeCode();
        if (decode && object.isStream())
            kinds += int64_t(object.getStreamData(qpdf_dl_generalized)->getSize());
    }
    benchmark::DoNotOptimize(kinds);
    return objects.size();
}

// libqpdf in the process: the file opened and, page by page, every entry of every
// resource category resolved with the arrays and dictionaries it holds one level down.
// The entries.
size_t QpdfWalkResources(const std::string& path)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    size_t entries = 0;
    int64_t kinds = 0;
    for (QPDFObjectHandle page : pdf.getAllPages()) {
        QPDFObjectHandle resources = page.getKey("/Resources");
        if (!resources.isDictionary())
            continue;
        for (const std::string& category : resources.getKeys()) {
            QPDFObjectHandle group = resources.getKey(category);
            if (!group.isDictionary())
                continue;
            for (const std::string& name : group.getKeys()) {
                QPDFObjectHandle entry = group.getKey(name);
                ++entries;
                kinds += entry.getTypeCode();
                if (entry.isArray())
                    for (QPDFObjectHandle& item : entry.getArrayAsVector())
                        kinds += item.getTypeCode();
                else if (entry.isDictionary() || entry.isStream())
                    for (auto& item : (entry.isStream() ? entry.getDict() : entry).ditems())
                        kinds += item.second.getTypeCode();
            }
        }
    }
    benchmark::DoNotOptimize(kinds);
    return entries;
}
#endif

// A path in this run's own temporary folder (made by mkdtemp, removed at exit).
std::string BenchFile(const std::string& name)
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/MvPDFBench-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        static std::string made = pattern;
        std::atexit([] { std::filesystem::remove_all(made); });
        return made;
    }();
    return folder + "/" + name;
}

// A plain PDF of pages with content streams, then, when qpdf is installed, rewritten by
// "qpdf --qdf --object-streams=disable" so it has the layout that tool writes.
const std::string& LargeFile()
{
    static const std::string file = [] {
        std::vector<std::string> objects;
        constexpr int kPages = 3000;
        std::string kids;
        for (int i = 0; i < kPages; ++i)
            kids += std::to_string(3 + 2 * i) + " 0 R ";
        objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
        objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
        for (int i = 0; i < kPages; ++i) {
            std::string content;
            for (int k = 0; k < 20; ++k)
                content += "BT /F1 12 Tf 72 712 Td (Page " + std::to_string(i) + " with some text) Tj ET\n";
            objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612.0 792.0] /Resources << /Font << /F1 "
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /Contents "
                + std::to_string(4 + 2 * i) + " 0 R /Annots [] >>");
            objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
        }
        std::string out = "%PDF-1.4\n";
        std::vector<size_t> offsets;
        for (size_t i = 0; i < objects.size(); ++i) {
            offsets.push_back(out.size());
            out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const size_t xref = out.size();
        out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
        char line[32];
        for (size_t o : offsets) {
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
            out += line;
        }
        out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
            + std::to_string(xref) + "\n%%EOF\n";
        std::ofstream(BenchFile("plain.pdf"), std::ios::binary) << out;
        if (std::system(("qpdf --qdf --object-streams=disable " + BenchFile("plain.pdf") + " " + BenchFile("qdf.pdf")
                            + " >/dev/null 2>&1")
                            .c_str()) == 0) {
            std::ifstream in(BenchFile("qdf.pdf"), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        }
        return out;
    }();
    return file;
}

// Offsets of the "n 0 obj" headers, as the cross-reference would give them.
std::vector<std::pair<int32_t, int64_t>> ObjectOffsets(const std::string& file)
{
    std::vector<std::pair<int32_t, int64_t>> offsets;
    for (size_t at = file.find(" 0 obj"); at != std::string::npos; at = file.find(" 0 obj", at + 1)) {
        size_t start = at;
        while (start > 0 && file[start - 1] >= '0' && file[start - 1] <= '9')
            --start;
        if (start == at || (start > 0 && file[start - 1] != '\n'))
            continue;
        offsets.emplace_back(std::stoi(file.substr(start, at - start)), int64_t(start));
    }
    return offsets;
}

void BM_PDFParseLargeFile(benchmark::State& state)
{
    PDFModuleDoubles::Install();
    const std::string& file = LargeFile();
    const auto offsets = ObjectOffsets(file);
    auto ours = [&] {
        MvObjectPtr<PDFDoc> doc;
        doc.Adopt(new PDFDoc);
        MvObjectPtr<MvStream> input;
        input.Adopt(new MvBuffer(file.data(), file.size()));
        doc->SetInput(input.Get(), false);
        for (const auto& [n, offset] : offsets) {
            PDFObjEntry& e = doc->EntryAt(n);
            e.flags = kPDFEntryInUse | kPDFEntryInFile;
            e.offset = offset;
        }
        int64_t kinds = 0;
        for (const auto& entry : offsets)
            kinds += doc->GetObject(entry.first).GetRawKind();
        benchmark::DoNotOptimize(kinds);
    };
#if defined(MV_BENCH_QPDF)
    // The peer also reads the cross-reference table, which ours is given.
    if (std::filesystem::exists(BenchFile("qdf.pdf")))
        MvBenchVersus(state, int64_t(file.size()), ours, [] { QpdfLoadAll(BenchFile("qdf.pdf"), false); });
    else
#endif
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            ours();
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
    state.counters["objects"] = double(offsets.size());
}
BENCHMARK(BM_PDFParseLargeFile)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PDFGetObject100k(benchmark::State& state)
{
    PDFModuleDoubles::Install();
    MvObjectPtr<PDFDoc> doc;
    doc.Adopt(new PDFDoc);
    constexpr int kObjects = 100000;
    for (int i = 1; i <= kObjects; ++i)
        doc->SetObject(PDFObj(i), i, 0);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 1; i <= kObjects; ++i)
            sum += doc->GetObject(i).GetInt64();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PDFGetObject100k)->Unit(benchmark::kMicrosecond);

}  // namespace

// Opening: PDFDoc::Open and every object loaded, on a file of about 10^5 objects merged
// from copies of the plain fixture, against libqpdf on the same file; and the
// crypt filters and MD5 against libcrypto.
#include <cstring>

#if defined(MV_BENCH_LIBCRYPTO)
#define OPENSSL_SUPPRESS_DEPRECATED  // RC4 has no other interface without the legacy provider
#include <openssl/evp.h>
#include <openssl/rc4.h>
#endif

#include "MvPDF/PDFEncryption.h"
#include "MvTools/MvMD5.h"
#include "Mvio/MvFile.h"

namespace {

// Every object of a file loaded by PDFDoc; the object count.
int32_t LoadAll(const std::string& path)
{
    MvObjectPtr<PDFDoc> doc;
    doc.Adopt(new PDFDoc);
    doc->Open(new MvFile(MvFileSpec(path.c_str(), 0), MvFile::kModeRead), true);
    const int32_t objects = doc->GetObjectCount();
    int64_t kinds = 0;
    for (int32_t n = 1; n < objects; ++n)
        kinds += doc->GetObject(n).GetRawKind();
    benchmark::DoNotOptimize(kinds);
    return objects;
}

// Our loading against libqpdf's in alternating rounds, "ratio" above 1: faster than the
// peer; without libqpdf ours alone.
void LoadAllVersusQpdf(benchmark::State& state, const std::string& path)
{
    int32_t objects = 0;
#if defined(MV_BENCH_QPDF)
    MvBenchVersus(state, 1, [&] { objects = LoadAll(path); }, [&] { QpdfLoadAll(path, false); });
#else
    MvBenchAlone(state, 1, [&] { objects = LoadAll(path); });
#endif
    state.counters["objects"] = double(objects);
}

// The merged file; empty when qpdf is missing.
const std::string& MergedFile()
{
    static const std::string path = [] {
        const std::string fixture = std::string(MV_PDF_TEST_DATA) + "/plain.pdf";
        std::string hundred = "qpdf --empty --object-streams=disable --pages";
        for (int i = 0; i < 100; ++i)
            hundred += " " + fixture;
        hundred += " -- " + BenchFile("100.pdf") + " >/dev/null 2>&1";
        std::string all = "qpdf --empty --object-streams=disable --pages";
        for (int i = 0; i < 1000; ++i)
            all += " " + BenchFile("100.pdf");
        all += " -- " + BenchFile("merged.pdf") + " >/dev/null 2>&1";
        if (std::system(hundred.c_str()) != 0 || std::system(all.c_str()) != 0)
            return std::string();
        return BenchFile("merged.pdf");
    }();
    return path;
}

void BM_PDFOpenAndLoadAll(benchmark::State& state)
{
    PDFModuleDoubles::Install();
    const std::string& path = MergedFile();
    if (path.empty()) {
        state.SkipWithError("qpdf is needed to build the merged file");
        return;
    }
    LoadAllVersusQpdf(state, path);
}
// A round takes seconds: eleven of them give the ratio a spread.
BENCHMARK(BM_PDFOpenAndLoadAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

constexpr int kCryptBytes = 16 << 20;

MvArray<uint8_t> BenchKey()
{
    MvArray<uint8_t> key(16);
    for (int i = 0; i < 16; ++i)
        key[i] = uint8_t(i);
    return key;
}

// A stream of kCryptBytes as the PDF carries it: vector, blocks, padded last block.
const std::string& AESStream()
{
    static const std::string data = [] {
        MvObjectPtr<MvBuffer> cipher;
        cipher.Adopt(new MvBuffer());
        AESEncode encoder(BenchKey(), MvString("0123456789abcdef"));
        encoder.SetStream(cipher.Get(), false);
        std::string plain(kCryptBytes, 'p');
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i] = char(i * 131 >> 7);
        encoder.Write(plain.data(), int64_t(plain.size()));
        encoder.Flush();
        encoder.ReleaseStream();
        uint64_t size = 0;
        const char* bytes = cipher->GetData(&size);
        return std::string(bytes, size_t(size));
    }();
    return data;
}

// Everything filter yields from the start of in, written one after the other into out
// (as large as the whole output, like the peer's) in reads of 64 KB.
int64_t DrainFilter(MvFilter& filter, MvStream* in, std::vector<char>& out)
{
    constexpr int64_t kPiece = 65536;
    in->Seek(0, MvStream::kFromStart);
    filter.SetStream(in, false);
    int64_t total = 0;
    int64_t got = 0;
    do {
        filter.Read(out.data() + total, std::min<int64_t>(kPiece, int64_t(out.size()) - total), &got);
        total += got;
    } while (got > 0 && total < int64_t(out.size()));
    filter.ReleaseStream();
    benchmark::DoNotOptimize(out.data());
    return total;
}

// AES-128-CBC through the filter, the processor's AES instructions where it has them and
// the table form, against libcrypto's EVP decryption of the same stream in alternating
// rounds, both writing the whole plaintext into memory of their own. Megabytes per
// second; "ratio" above 1: faster than the peer.
void AESDecodeVersus(benchmark::State& state, AESPath path)
{
    if (path == AESPath::Hardware && !AESHasHardware()) {
        state.SkipWithError("the processor has no AES instructions");
        return;
    }
    const std::string& data = AESStream();
    std::vector<char> out(data.size());
    const AESPath saved = AESSetAutoPath(path);
    MvObjectPtr<MvStream> in;
    in.Adopt(new MvBuffer(data.data(), data.size()));
    int64_t total = 0;
    auto ours = [&] {
        AESDecode decoder(BenchKey());
        total = DrainFilter(decoder, in.Get(), out);
    };
    ours();
#if defined(MV_BENCH_LIBCRYPTO)
    std::vector<unsigned char> plain(data.size());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    const MvArray<uint8_t> key = BenchKey();
    auto peer = [&] {
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
        int n = 0;
        int last = 0;
        EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr, key.GetData(), bytes);
        EVP_DecryptUpdate(context, plain.data(), &n, bytes + 16, int(data.size() - 16));
        EVP_DecryptFinal_ex(context, plain.data() + n, &last);
        if (n + last != total)
            std::abort();
    };
    MvBenchVersus(state, total, ours, peer);
    EVP_CIPHER_CTX_free(context);
#else
    for (auto _ : state)
        ours();
#endif
    AESSetAutoPath(saved);
    state.SetBytesProcessed(state.iterations() * total);
}

void BM_AESDecodeCBC(benchmark::State& state) { AESDecodeVersus(state, AESPath::Auto); }
// The table fallback against the peer's AES instructions: other work.
void BM_AESDecodeCBCTable_UnlikeWork(benchmark::State& state) { AESDecodeVersus(state, AESPath::Table); }
BENCHMARK(BM_AESDecodeCBC)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AESDecodeCBCTable_UnlikeWork)->UseManualTime()->Unit(benchmark::kMillisecond);

// RC4 through the filter against libcrypto's RC4 on the same bytes, alternating rounds,
// both writing the whole output into memory of their own.
void BM_RC4Decode(benchmark::State& state)
{
    const std::string data(size_t(kCryptBytes), 'r');
    std::vector<char> out(data.size());
    const MvArray<uint8_t> key = BenchKey();
    MvObjectPtr<MvStream> in;
    in.Adopt(new MvBuffer(data.data(), data.size()));
    int64_t total = 0;
    auto ours = [&] {
        RC4Decode decoder(key);
        total = DrainFilter(decoder, in.Get(), out);
    };
    ours();
#if defined(MV_BENCH_LIBCRYPTO)
    std::vector<unsigned char> plain(data.size());
    auto peer = [&] {
        RC4_KEY schedule;
        RC4_set_key(&schedule, key.GetSize(), key.GetData());
        RC4(&schedule, data.size(), reinterpret_cast<const unsigned char*>(data.data()), plain.data());
        benchmark::DoNotOptimize(plain.data());
    };
    MvBenchVersus(state, total, ours, peer);
#else
    for (auto _ : state)
        ours();
#endif
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_RC4Decode)->UseManualTime()->Unit(benchmark::kMillisecond);

// MD5 of kCryptBytes against libcrypto's MD5, alternating rounds.
void BM_MD5(benchmark::State& state)
{
    std::string data(size_t(kCryptBytes), 'm');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    uint8_t digest[16];
    auto ours = [&] {
        MvMD5Context context;
        MD5Init(context);
        MD5Update(context, data.data(), data.size());
        MD5Final(digest, context);
        benchmark::DoNotOptimize(digest);
    };
#if defined(MV_BENCH_LIBCRYPTO)
    unsigned char peerDigest[EVP_MAX_MD_SIZE];
    auto peer = [&] {
        unsigned int n = 0;
        EVP_Digest(data.data(), data.size(), peerDigest, &n, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(peerDigest);
    };
    MvBenchVersus(state, int64_t(data.size()), ours, peer);
    if (std::memcmp(digest, peerDigest, 16) != 0)
        state.SkipWithError("the digests differ");
#else
    for (auto _ : state)
        ours();
#endif
    state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
}
BENCHMARK(BM_MD5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Flate: inflating through the FlateDecode module against zlib's inflate on the same
// data in the process, and opening an object-stream file (Flate-compressed object and
// cross-reference streams) against libqpdf.
#include <zlib.h>

#include "MvPDF/PDFStreamModules.h"
#include "../tests/support/MvPDFBuilder.h"

namespace {

const std::string& Deflated()
{
    static const std::string data = [] {
        std::string text;
        for (int i = 0; i < (1 << 22); ++i)
            text += char("BT /F1 12 Tf 72 712 Td (Hello) Tj ET\n"[i % 38] + (i / 38 % 5));
        PDFFlateEncode encoder;
        MvObjectPtr<MvBuffer> out;
        out.Adopt(new MvBuffer());
        encoder.SetStream(out.Get(), false);
        for (int k = 0; k < 8; ++k)
            encoder.Write(text.data(), int64_t(text.size()));
        encoder.Flush();
        encoder.ReleaseStream();
        uint64_t size = 0;
        const char* bytes = out->GetData(&size);
        return std::string(bytes, size_t(size));
    }();
    return data;
}

// zlib's inflate of data in pieces of out's size (as a stream reader would, or the whole
// at once when out holds it); the bytes.
int64_t Inflate(const std::string& data, std::vector<char>& out)
{
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    int64_t total = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        status = inflate(&z, Z_NO_FLUSH);
        total += int64_t(out.size() - z.avail_out);
    }
    inflateEnd(&z);
    return total;
}

// The stream read through the FlateDecode module in pieces of out's size (zlib: a stream
// read piecewise) or in one read of its known size (libdeflate: the whole stream into the
// reader's memory), each against zlib's inflate doing the same: the same pieces, or one
// call into memory of the whole size. Inflated bytes per round ("M/s": megabytes per
// second); "ratio" above 1: faster than zlib.
void FlateDecodeVersus(benchmark::State& state, bool whole)
{
    const std::string& packed = Deflated();
    std::vector<char> out(65536);
    int64_t total = 0;
    auto ours = [&] {
        MvObjectPtr<MvStream> in;
        in.Adopt(new MvBuffer(packed.data(), packed.size()));
        PDFFlateDecode decoder;
        decoder.SetStream(in.Get(), false);
        int64_t got = 0;
        total = 0;
        do {
            decoder.Read(out.data(), int64_t(out.size()), &got);
            total += got;
        } while (got > 0);
        decoder.ReleaseStream();
    };
    ours();
    if (whole) {
        out.resize(size_t(total));  // the size known: one read takes the stream
        ours();
    }
    std::vector<char> peerOut(out.size());
    MvBenchVersus(state, total, ours, [&] {
        if (Inflate(packed, peerOut) != total)
            std::abort();
    });
    state.SetBytesProcessed(state.iterations() * total);
}

void BM_FlateDecodePieces(benchmark::State& state) { FlateDecodeVersus(state, false); }
void BM_FlateDecodeWhole(benchmark::State& state) { FlateDecodeVersus(state, true); }
BENCHMARK(BM_FlateDecodePieces)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlateDecodeWhole)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PDFOpenObjectStreamsAndLoadAll(benchmark::State& state)
{
    const std::string& merged = MergedFile();
    if (merged.empty() || std::system(("qpdf --object-streams=generate " + merged
                                          + " " + BenchFile("objstm.pdf") + " >/dev/null 2>&1").c_str()) != 0) {
        state.SkipWithError("qpdf is needed to build the file");
        return;
    }
    InstallPDFStreamModules();
    LoadAllVersusQpdf(state, BenchFile("objstm.pdf"));
}
BENCHMARK(BM_PDFOpenObjectStreamsAndLoadAll)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opened, every object loaded and every stream read decoded; the streams and bytes.
std::pair<int64_t, int64_t> DecodeAll(const std::string& path, std::vector<char>& out)
{
    MvObjectPtr<PDFDoc> doc;
    doc.Adopt(new PDFDoc);
    doc->Open(new MvFile(MvFileSpec(path.c_str(), 0), MvFile::kModeRead), true);
    int64_t streams = 0;
    int64_t bytes = 0;
    for (int32_t n = 1; n < doc->GetObjectCount(); ++n) {
        const PDFObj value = doc->GetObject(n);
        if (value.GetRawKind() != pdfStream)
            continue;
        MvObjectPtr<MvStream> data;
        data.Adopt(value.OpenStreamData(1, 0));
        int64_t got = 0;
        do {
            data->Read(out.data(), int64_t(out.size()), &got);
            bytes += got;
        } while (got > 0);
        ++streams;
    }
    return {streams, bytes};
}

// Every stream of a large file with Flate-compressed content streams (qpdf compresses the
// plain fixture) opened and read decoded, against libqpdf decoding them all,
// in alternating rounds. "ratio" above 1: faster than the peer.
void BM_PDFDecodeAllStreams(benchmark::State& state)
{
    LargeFile();
    if (std::system(("qpdf --object-streams=disable " + BenchFile("plain.pdf") + " " + BenchFile("flate.pdf")
                        + " >/dev/null 2>&1")
                        .c_str()) != 0) {
        state.SkipWithError("qpdf is needed to build the file");
        return;
    }
    InstallPDFStreamModules();
    std::vector<char> out(65536);
    int64_t streams = 0;
    int64_t bytes = 0;
    auto ours = [&] { std::tie(streams, bytes) = DecodeAll(BenchFile("flate.pdf"), out); };
    ours();
#if defined(MV_BENCH_QPDF)
    MvBenchVersus(state, streams, ours, [] { QpdfLoadAll(BenchFile("flate.pdf"), true); });
#else
    MvBenchAlone(state, streams, ours);
#endif
    state.counters["streams"] = double(streams);
    state.counters["decoded_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_PDFDecodeAllStreams)->UseManualTime()->Unit(benchmark::kMillisecond);

// A file of scanned pages as image makers write them: 24 images of 512 x 512 RGB, each
// row PNG-filtered (the type of least absolute sum, as encoders choose) and deflated,
// with /Predictor 15, beside four 1024-column grey images with /Predictor 12; and the
// file as qpdf rewrites it with object and cross-reference streams. Empty paths when
// qpdf is missing.
std::pair<std::string, std::string> PredictorImageFiles()
{
    static const std::pair<std::string, std::string> paths = []() -> std::pair<std::string, std::string> {
        std::mt19937 random(60);
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
        std::string kids;
        const auto image = [&](int width, int height, int colors) {
            const size_t rowBytes = size_t(width) * size_t(colors);
            std::vector<uint8_t> above(rowBytes, 0), row(rowBytes);
            std::string filtered;
            const int phase = int(random() % 64);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < colors; ++c)
                        row[size_t(x) * colors + c] = uint8_t(
                            (x * (c + 1) + y * 2 + phase) / 3 + 40 * std::sin((x + c * 40) / 37.0 + y / 23.0)
                            + int(random() % 5));
                std::string best;
                long bestSum = -1;
                for (int type = 0; type < 5; ++type) {
                    std::string line(1, char(type));
                    long sum = 0;
                    for (size_t i = 0; i < rowBytes; ++i) {
                        const int a = i >= size_t(colors) ? row[i - colors] : 0;
                        const int b = above[i];
                        const int c = i >= size_t(colors) ? above[i - colors] : 0;
                        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                        const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                        const int predicted = type == 0 ? 0 : type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : paeth;
                        const uint8_t v = uint8_t(row[i] - predicted);
                        line += char(v);
                        sum += v < 128 ? v : 256 - v;
                    }
                    if (bestSum < 0 || sum < bestSum) {
                        bestSum = sum;
                        best = line;
                    }
                }
                filtered += best;
                above = row;
            }
            std::string packed(compressBound(uLong(filtered.size())), '\0');
            uLongf size = uLongf(packed.size());
            compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(filtered.data()),
                uLong(filtered.size()), 6);
            packed.resize(size);
            objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height "
                + std::to_string(height) + " /ColorSpace " + (colors == 3 ? "/DeviceRGB" : "/DeviceGray")
                + " /BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor "
                + (colors == 3 ? "15" : "12") + " /Colors " + std::to_string(colors) + " /Columns "
                + std::to_string(width) + " >> /Length " + std::to_string(packed.size()) + " >>\nstream\n" + packed
                + "\nendstream");
            const int n = int(objects.size());
            objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 "
                + std::to_string(n) + " 0 R >> >> >>");
            kids += std::to_string(n + 1) + " 0 R ";
        };
        for (int i = 0; i < 24; ++i)
            image(512, 512, 3);
        for (int i = 0; i < 4; ++i)
            image(1024, 1024, 1);
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 28 >>";
        std::ofstream(BenchFile("images.pdf"), std::ios::binary) << MakePDF(objects);
        if (std::system(("qpdf --object-streams=generate " + BenchFile("images.pdf") + " " + BenchFile("images-qpdf.pdf")
                            + " >/dev/null 2>&1")
                            .c_str()) != 0)
            return {};
        return {BenchFile("images.pdf"), BenchFile("images-qpdf.pdf")};
    }();
    return paths;
}

void PredictorImagesVersusQpdf(benchmark::State& state, bool rewritten)
{
    const auto [written, rewrite] = PredictorImageFiles();
    const std::string& path = rewritten ? rewrite : written;
    if (path.empty()) {
        state.SkipWithError("qpdf is needed to build the files");
        return;
    }
    InstallPDFStreamModules();
    std::vector<char> out(65536);
    std::pair<int64_t, int64_t> counts;
    auto ours = [&] { counts = DecodeAll(path, out); };
    ours();
#if defined(MV_BENCH_QPDF)
    MvBenchVersus(state, counts.first, ours, [&] { QpdfLoadAll(path, true); });
#else
    MvBenchAlone(state, counts.first, ours);
#endif
    state.counters["streams"] = double(counts.first);
    state.counters["decoded_MB"] = double(counts.second) / 1e6;
}

// Open, walk and decode of the predictor images against libqpdf doing the same.
void BM_PDFPredictorImagesDecodeAll(benchmark::State& state) { PredictorImagesVersusQpdf(state, false); }
void BM_PDFPredictorImagesQpdfRewriteDecodeAll(benchmark::State& state) { PredictorImagesVersusQpdf(state, true); }
BENCHMARK(BM_PDFPredictorImagesDecodeAll)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PDFPredictorImagesQpdfRewriteDecodeAll)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// PDF functions, evaluated once per spot colour on the chart reader's road: a four-input
// sampled function against the same grid in the lookup-table transform (simplex with the
// fourth input linear), and a small calculator program.
#include "MvPDF/PDFFunctionTrafo.h"

namespace {

constexpr int kEvaluations = 1000000;
constexpr int kGrid = 9;

// The node values of a 9^4 grid with three outputs, first input fastest as a sampled
// function stores them.
std::string GridSamples()
{
    std::string s;
    for (int i3 = 0; i3 < kGrid; ++i3)
        for (int i2 = 0; i2 < kGrid; ++i2)
            for (int i1 = 0; i1 < kGrid; ++i1)
                for (int i0 = 0; i0 < kGrid; ++i0)
                    for (int k = 0; k < 3; ++k)
                        s += char((i0 * 31 + i1 * 17 + i2 * 7 + i3 * 3 + k * 50) % 256);
    return s;
}

PDFObj FunctionStream(PDFDoc* doc, const std::string& dictText, const std::string& data)
{
    MvObjectPtr<MvStream> text;
    text.Adopt(new MvBuffer(dictText.data(), dictText.size()));
    PDFObj dict;
    doc->ReadObject(dict, text.Get(), true);
    MvObjectPtr<MvStream> bytes;
    bytes.Adopt(new MvBuffer(data.data(), data.size()));
    return doc->NewStream(bytes.Get(), false, 0, false, dict, false);
}

// Not a peer comparison: the project against itself (its lookup-table transform on the
// same grid); "ratio" above 1: the sampled function is faster.
void BM_PDFType0FourInputs_SelfComparison_VersusOurLut(benchmark::State& state)
{
    PDFModuleDoubles::Install();
    MvObjectPtr<PDFDoc> doc;
    doc.Adopt(new PDFDoc);
    const std::string samples = GridSamples();
    const PDFObj stream = FunctionStream(doc.Get(),
        "<< /FunctionType 0 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1] /Size [9 9 9 9] /BitsPerSample 8 >>",
        samples);
    MvObjectPtr<PDFFunctionTrafo> f;
    f.Adopt(stream.CreateFunction(nullptr, false));
    // The same nodes in the lookup-table transform, last input fastest.
    MvObjectPtr<MvTrafoLutTrafo> lut;
    lut.Adopt(new MvTrafoLutTrafo(kMvWeightsSimplexLinearFourth));
    MvArray<int> grid;
    for (int i = 0; i < 4; ++i)
        grid.Append(kGrid);
    lut->Setup(4, 3, 0, 0, grid, kMvLutPrecomputed);
    int p = 0;
    for (int i3 = 0; i3 < kGrid; ++i3)
        for (int i2 = 0; i2 < kGrid; ++i2)
            for (int i1 = 0; i1 < kGrid; ++i1)
                for (int i0 = 0; i0 < kGrid; ++i0, ++p) {
                    MvVector v(3);
                    for (int k = 0; k < 3; ++k)
                        v[k] = uint8_t(samples[size_t(p * 3 + k)]) / 255.0;
                    lut->SetNodeOutput(((i0 * kGrid + i1) * kGrid + i2) * kGrid + i3, v);
                }
    std::vector<MvVector> inputs;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 1024; ++i)
        inputs.emplace_back(4, 0, unit(random), unit(random), unit(random), unit(random));
    double sum = 0.0;
    MvBenchVersus(
        state, kEvaluations,
        [&] {
            for (int i = 0; i < kEvaluations; ++i)
                sum += f->Apply(inputs[size_t(i & 1023)], nullptr)[0];
        },
        [&] {
            for (int i = 0; i < kEvaluations; ++i)
                sum += lut->Apply(inputs[size_t(i & 1023)], nullptr)[0];
        });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PDFType0FourInputs_SelfComparison_VersusOurLut)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PDFCalculator(benchmark::State& state)
{
    PDFModuleDoubles::Install();
    MvObjectPtr<PDFDoc> doc;
    doc.Adopt(new PDFDoc);
    // A tint transform of one spot colour to CMYK, as design programs write them.
    const PDFObj stream = FunctionStream(doc.Get(),
        "<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] >>",
        "{ dup 0.84 mul exch dup 0.0 mul exch dup 0.46 mul exch 0.1 mul }");
    MvObjectPtr<PDFFunctionTrafo> f;
    f.Adopt(stream.CreateFunction(nullptr, false));
    double sum = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < kEvaluations; ++i)
            sum += f->Apply(MvVector(1, 0, (i & 255) / 255.0), nullptr)[0];
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}
BENCHMARK(BM_PDFCalculator)->Unit(benchmark::kMillisecond);

}  // namespace

// The inspector: Collect on a 1000-page file merged from the spot-colour fixture against
// libqpdf walking the same pages' resources, and the colour of every spot colour of that
// fixture.
#include "MvPDF/PDFInfo.h"

namespace {

const std::string& ThousandPages()
{
    static const std::string path = [] {
        const std::string fixture = std::string(MV_PDF_TEST_DATA) + "/tints.pdf";
        std::string command = "qpdf --empty --object-streams=disable --pages";
        for (int i = 0; i < 1000; ++i)
            command += " " + fixture;
        command += " -- " + BenchFile("1000.pdf") + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 ? BenchFile("1000.pdf") : std::string();
    }();
    return path;
}

void BM_PDFInfoCollect(benchmark::State& state)
{
    const std::string& path = ThousandPages();
    if (path.empty()) {
        state.SkipWithError("qpdf is needed to build the file");
        return;
    }
    InstallPDFStreamModules();
    int64_t spaces = 0;
    auto ours = [&] {
        MvObjectPtr<PDFDoc> doc;
        doc.Adopt(new PDFDoc);
        doc->Open(new MvFile(MvFileSpec(path.c_str(), 0), MvFile::kModeRead), true);
        PDFInfo info;
        info.Collect(doc.Get(), false);
        spaces = info.GetColorSpaces().GetCount();
    };
#if defined(MV_BENCH_QPDF)
    MvBenchVersus(state, 1000, ours, [&] { QpdfWalkResources(path); });
#else
    MvBenchAlone(state, 1000, ours);
#endif
    state.counters["colour_spaces"] = double(spaces);
}
BENCHMARK(BM_PDFInfoCollect)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PDFColorantValues(benchmark::State& state)
{
    InstallPDFStreamModules();
    MvObjectPtr<PDFDoc> doc;
    doc.Adopt(new PDFDoc);
    const std::string path = std::string(MV_PDF_TEST_DATA) + "/tints.pdf";
    doc->Open(new MvFile(MvFileSpec(path.c_str(), 0), MvFile::kModeRead), true);
    PDFInfo info;
    info.Collect(doc.Get(), false);
    const MvChannelNames names = info.GetSpotColorNames();
    double sum = 0.0;
    for (auto _ : state)
        for (int i = 0; i < names.GetCount(); ++i)
            sum += info.GetColorantValue(names.GetName(i), MV_FOURCC('L', 'a', 'b', ' '), 7, false)[0];
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * names.GetCount());
}
BENCHMARK(BM_PDFColorantValues)->Unit(benchmark::kMicrosecond);

}  // namespace

// Charts from PDF files and image export: a PDF of 200 spot colours loaded as a chart
// against libqpdf walking the same colour spaces, a PDF whose output intent carries CxF
// data of 1,000 patches, and a 10,000-patch chart exported as a PPM image.
#include "MvColor/Charts/MvColorCharts.h"
#include "../tests/support/MvPDFBuilder.h"
#include "MvPDF/MvHostModules.h"

namespace {

// Unlike work beside each other: ours makes a chart of the spot colours (functions
// evaluated, Lab values), the peer only walks the same resources; the ratio says how the
// whole load compares with the walk alone.
void BM_ChartFromSpotPDF_UnlikeWork_VersusQpdfResourceWalk(benchmark::State& state)
{
    std::string spaces;
    for (int i = 0; i < 200; ++i)
        spaces += "/S" + std::to_string(i) + " [/Separation /Spot" + std::to_string(i)
            + " [/Lab << /WhitePoint [0.9642 1 0.8249] >>] << /FunctionType 2 /Domain [0 1] /C0 [100 0 0] /C1 [50 "
            + std::to_string(i % 60) + " 20] /N 1 >>] ";
    const std::string path = BenchFile("spots.pdf");
    std::ofstream(path, std::ios::binary) << MakePDF({"<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources << /ColorSpace << " + spaces + ">> >> >>"});
    MvRegisterHostModules();
    int patches = 0;
    auto ours = [&] {
        const MvColorChart chart(MvFileSpec(path.c_str(), 0));
        patches = chart.GetDataSet(0).GetCols();
    };
#if defined(MV_BENCH_QPDF)
    MvBenchVersus(state, 200, ours, [&] { QpdfWalkResources(path); });
#else
    MvBenchAlone(state, 200, ours);
#endif
    state.counters["patches"] = patches;
}
BENCHMARK(BM_ChartFromSpotPDF_UnlikeWork_VersusQpdfResourceWalk)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ChartFromCxFOutputIntent(benchmark::State& state)
{
    std::string cxf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
                      "<cc:Resources><cc:ObjectCollection>";
    for (int i = 0; i < 1000; ++i)
        cxf += "<cc:Object ObjectType=\"Standard\" Name=\"P" + std::to_string(i) + "\" Id=\"i" + std::to_string(i)
            + "\"><cc:ColorValues><cc:ColorCIELab ColorSpecification=\"CS1\"><cc:L>" + std::to_string(i % 100)
            + "</cc:L><cc:A>1</cc:A><cc:B>2</cc:B></cc:ColorCIELab></cc:ColorValues></cc:Object>";
    cxf += "</cc:ObjectCollection><cc:ColorSpecificationCollection><cc:ColorSpecification Id=\"CS1\">"
           "<cc:TristimulusSpec><cc:Illuminant>D50</cc:Illuminant><cc:Observer>2_Degree</cc:Observer>"
           "</cc:TristimulusSpec></cc:ColorSpecification></cc:ColorSpecificationCollection></cc:Resources></cc:CxF>";
    const std::string path = BenchFile("cxf.pdf");
    std::ofstream(path, std::ios::binary) << MakePDF({"<< /Type /Catalog /Pages 2 0 R /OutputIntents [<< /Type "
        "/OutputIntent /S /GTS_PDFX /SpectralData << /Spot 4 0 R >> >>] >>",
        "<< /Type /Pages /Kids [] >>", "null",
        "<< /Length " + std::to_string(cxf.size()) + " >>\nstream\n" + cxf + "\nendstream"});
    MvRegisterHostModules();
    int patches = 0;
    for (auto _ : state) {
        const MvColorChart chart(MvFileSpec(path.c_str(), 0));
        patches = chart.GetDataSetCount() ? chart.GetDataSet(0).GetCols() : 0;
    }
    state.counters["patches"] = patches;
}
BENCHMARK(BM_ChartFromCxFOutputIntent)->Unit(benchmark::kMillisecond);

void BM_ChartExportPPM(benchmark::State& state)
{
    MvRegisterHostModules();
    MvMatrix rgb(3, 10000, MV_FOURCC('R', 'G', 'B', ' '));
    for (int c = 0; c < 10000; ++c)
        rgb.SetColumn(c, MvVector(3, MV_FOURCC('R', 'G', 'B', ' '), c % 256, (c / 256) % 256, 128.0));
    MvColorChart chart;
    chart.AddDataSet(rgb, 0);
    for (auto _ : state)
        chart.WriteFile(MvFileSpec(BenchFile("chart.ppm").c_str(), 0));
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ChartExportPPM)->Unit(benchmark::kMillisecond);

}  // namespace
