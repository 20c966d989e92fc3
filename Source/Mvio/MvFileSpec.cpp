/*
 * Keeps a file's path in one normal form together with a type code, and answers questions about
 * names, types, standard folders, versions and link files. The path setters build a whole new path
 * and hand it to SetPath, which cleans the separators and derives the code from the extension
 * through kRows. That table is searched by extension, id or code and the first hit wins, so the
 * order of its rows is part of the behaviour. The name getters only cut pieces out of the stored
 * path, while content detection, the version scan and link resolving open the file.
 */
#include "Mvio/MvFileSpec.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "MvCore/MvError.h"
#include "MvSystem/MvProcess.h"
#include "MvSystem/MvSystem.h"
#include "Mvio/MvFile.h"

namespace {

// Ids, codes and extensions are not one to one: id 8 has two codes and "jpg" stands in two rows,
// so each kind of search relies on the row order.
struct Row {
    int32_t id;
    uint32_t code;
    const char* extension;  // without the dot; "" for none
};

// The parameter type accepts only literals of four characters and the closing zero, so a shorter
// code has to be padded with blanks, as in "AFM ".
constexpr uint32_t Code(const char (&text)[5])
{
    return uint32_t(MV_FOURCC(text[0], text[1], text[2], text[3]));
}

// Searched in order; the first row of an id gives its code and primary extension.
// Shared libraries: the platform's own extension comes first, so giving a file the
// library type names it as the loader of this platform expects.
constexpr Row kRows[] = {
    {1, Code("TEXT"), "txt"}, {1, Code("TEXT"), "text"}, {1, Code("TEXT"), "cie"},
    {1, Code("TEXT"), "ref"}, {1, Code("TEXT"), "it8"}, {1, Code("TEXT"), "iso"},
    {1, Code("TEXT"), "ti3"}, {1, Code("TEXT"), "bak"}, {1, Code("TEXT"), "cej"},
    {2, Code("prof"), "icc"}, {2, Code("prof"), "icm"},
    {4, Code("8BCO"), "aco"},
    {5, Code("8BSE"), "ase"},
    {6, Code("8BCT"), "act"},
    {3, Code("8BPS"), "psd"}, {3, Code("8BPS"), "psb"},
    {7, Code("PICT"), "pct"}, {7, Code("PICT"), "pict"},
    {8, Code("JPEG"), "jpg"}, {8, Code("JPEG"), "jpeg"}, {8, Code("JFIF"), "jpg"},
    {22, Code("jpf "), "jpf"}, {22, Code("jp2 "), "jp2"}, {22, Code("jpx "), "jpx"},
    {22, Code("j2k "), "j2k"}, {22, Code("j2c "), "j2c"}, {22, Code("pnm "), "pnm"},
    {9, Code("TIFF"), "tif"}, {9, Code("TIFF"), "tiff"},
    {10, Code("PNGf"), "png"},
    {11, Code("TPIC"), "tga"},
    {12, Code("..CT"), "sct"},
    {13, Code("GIFf"), "gif"},
    {14, Code("PDF "), "pdf"},
    {15, Code("BINA"), ""},
    {16, Code("APPL"), "exe"},
    {17, Code("HTML"), "html"}, {17, Code("HTML"), "htm"},
    {18, Code("AFM "), "afm"},
    {19, Code("PPM "), "ppm"},
    {20, Code("LINK"), "link"},
#if defined(_WIN32)
    {21, Code("DLL "), "dll"}, {21, Code("DLL "), "so"},
#else
    {21, Code("DLL "), "so"}, {21, Code("DLL "), "dll"},
#endif
    {21, Code("DYLB"), "dylib"},
    {23, Code("CSC "), "csc"},
    {24, Code("scri"), "script"},
    {25, Code("CSV "), "csv"},
    {26, Code("CCF "), "ccf"},
    {27, Code("XML "), "xml"},
    {28, Code("PSN "), "psn"},
    {29, Code("MMD "), "mmd"},
    {30, Code("CxF "), "cxf"},
    {31, Code("ICNS"), "icns"},
    {32, Code("GZIP"), "gz"},
    {33, Code("DB  "), "db"},
    {34, Code("JSON"), "json"},
    {41, 0x005A4950u, "zip"},  // a zero byte, then "ZIP"
    {35, Code("TTF "), "ttf"},
    {36, Code("TTX "), "ttx"},
    {37, Code("OTF "), "otf"},
    {38, Code("ACV "), "acv"},
    {39, Code("MIF "), "mif"},
};
// Stands in for a missing row, so callers of FindById can read a code and an extension without
// testing for null.
constexpr Row kSentinel = {0, kMvFileTypeUnknownCode, ""};

// Case is ignored. An empty extension is a hit too: it finds the row of id 15, which is why a name
// ending in a dot gets that type.
const Row* FindByExtension(const char* extension)
{
    for (const Row& row : kRows)
        if (CompareNoCase(extension, row.extension) == 0)
            return &row;
    return nullptr;
}

const Row& FindById(int32_t id)
{
    for (const Row& row : kRows)
        if (row.id == id)
            return row;
    return kSentinel;
}

// Separators become '/', and each run of them one '/', except a leading run, which
// becomes the pair of a network path.
MvString Normalise(const MvString& path)
{
    const char* text = path.c_str();
    const int length = path.GetLength();
    // The result never outgrows the input: each character gives at most one, and the two of a
    // leading pair stand for at least two read.
    MvString result = MvString::WithReserve(length + 1);
    char* out = result.GetBuffer();
    int n = 0;
    int i = 0;
    const auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
    // "///srv//a" becomes "//srv/a": the three leading separators are used up here, and the loop
    // below reduces the later run to one.
    if (length >= 2 && isSeparator(text[0]) && isSeparator(text[1])) {
        out[n++] = '/';
        out[n++] = '/';
        while (i < length && isSeparator(text[i]))
            ++i;
    }
    for (; i < length; ++i) {
        if (isSeparator(text[i])) {
            // Looks at the last character written, not the last one read, so mixed runs of '/' and
            // '\' collapse as well.
            if (n > 0 && out[n - 1] == '/')
                continue;
            out[n++] = '/';
        } else {
            out[n++] = text[i];
        }
    }
    result.SetLength(n);
    return result;
}

// folder + '/' + name without doubling a separator the folder ends with (a doubled
// leading pair would turn a root folder into a network path).
MvString Join(const MvString& folder, const MvString& name)
{
    // Folder "/" and name "x" give "/x". An empty folder gives "/x" too, an absolute path.
    const int length = folder.GetLength();
    if (length > 0 && (folder[length - 1] == '/' || folder[length - 1] == '\\'))
        return folder + name;
    return folder + "/" + name;
}

// The folder of the running program without its final '/'; empty when unknown.
MvString ProgramFolder()
{
    MvFileSpec program;
    program = GetProgramFileSpec();
    MvString folder = program.GetFolder();
    const int length = folder.GetLength();
    // A lone "/" stays as it is, because cutting it would leave the empty text that means unknown.
    if (length > 1)
        folder = folder.Mid(0, length - 1);
    return folder;
}

MvString AppDataFolder()
{
    const MvString folder = GetShellFolder(kMvShellAppData);
    // Without a home folder there is no configuration folder; the temporary folder is
    // the one place that is always there.
    return folder.IsEmpty() ? GetTempFolder() : folder;
}

// Empty text means that the kind has no folder; SetStandardFolder then keeps the bare file name.
MvString StandardFolder(int kind)
{
    switch (kind) {
    case 1:
    case 2:
    case 3:
        return GetColorDirectory();
    case 5:
    case 9:
    case 12:
    case 18:
    case 19:
        return AppDataFolder();
    case 6:
        return GetShellFolder(kMvShellDocuments);
    case 7: {
        const MvString temp = GetTempFolder();
        return temp.IsEmpty() ? AppDataFolder() : temp;
    }
    case 10:
        return GetShellFolder(kMvShellCommonDocuments);
    case 11:
        return GetShellFolder(kMvShellCommonAppData);
    case 13: {
        const MvString program = ProgramFolder();
        // Joining onto an empty folder would give "/Resources" at the root, so empty is passed on
        // unchanged.
        return program.IsEmpty() ? program : Join(program, "Resources");
    }
    case 14:
    case 15:
    case 16:
        return ProgramFolder();
    case 17:
        return GetShellFolder(kMvShellProgramFiles);
    case 20:
        // A current folder that cannot be found out counts as no folder, in line with the empty
        // answers of the other kinds.
        try {
            return GetCurrentDir().GetPath();
        } catch (const MvError&) {
            return MvString();
        }
    default:  // 0, 4, 8 name no folder; 21 to 23, the system's own folders, have no counterpart
        return MvString();
    }
}

}  // namespace

MvFileSpec::MvFileSpec(const MvString& name, int kind)
{
    // The folder has to come first. With no name yet it leaves a path ending in '/', such as
    // "/tmp/", and SetFileName then appends the name to that folder part.
    if (kind != MvFolder::None)
        SetStandardFolder(kind);
    if (!name.IsEmpty())
        SetFileName(name);
}

MvFileSpec::~MvFileSpec() = default;

MvFileSpec& MvFileSpec::operator=(const MvString& path)
{
    SetPath(path);
    return *this;
}

// The one place where mPath is assigned, so the separator rule holds for whatever the other
// setters pass in.
void MvFileSpec::SetPath(const MvString& path)
{
    mPath = Normalise(path);
    SetFileType(0);
}

void MvFileSpec::SetFolderAndName(const MvString& folder, const MvString& name)
{
    // Join would put a '/' before the name if the folder were empty, and so turn a relative name
    // into an absolute one.
    if (folder.IsEmpty() || IsAbsolutePath(name))
        SetPath(name);
    else
        SetPath(Join(folder, name));
}

MvString MvFileSpec::GetSystemPath() const
{
#if defined(_WIN32)
    MvString path = mPath.ReplaceChar('/', '\\');
    // Behind this prefix Windows no longer accepts '/' as a separator, so the backslashes must be
    // in place before it is added.
    if (path.GetLength() >= 260 || GetFileName().GetLength() >= 256)
        path = MvString("\\\\?\\") + path;
    return path;
#else
    return mPath;
#endif
}

MvString MvFileSpec::GetFileName() const
{
    // A path that ends in '/' has an empty file name, which is what HasFileName tests.
    const int slash = mPath.ReverseFind('/');
    return slash < 0 ? mPath : mPath.Mid(slash + 1);
}

MvString MvFileSpec::GetFolder() const
{
    // The final '/' is kept so that GetFolder() + name rebuilds a path by plain concatenation.
    const int slash = mPath.ReverseFind('/');
    return slash < 0 ? MvString() : mPath.Mid(0, slash + 1);
}

bool MvFileSpec::HasFileName() const { return !GetFileName().IsEmpty(); }

MvString MvFileSpec::GetExtension() const
{
    const MvString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // Covers both no dot (-1) and a dot in front (0): ".profile" has no extension, "a.tar.gz" has
    // "gz".
    return dot <= 0 ? MvString() : name.Mid(dot + 1);
}

MvString MvFileSpec::GetBaseName() const
{
    const MvString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // Only extensions of the table are cut off: "a.icc" gives "a", but "report.v2" stays whole
    // because "v2" may be part of the name.
    if (dot <= 0 || !FindByExtension(name.Mid(dot + 1).c_str()))
        return name;
    return name.Mid(0, dot);
}

void MvFileSpec::SetFileName(const MvString& name) { SetPath(GetFolder() + name); }

// Follows from GetBaseName: setting "txt" turns "a.icc" into "a.txt", but "a.v2" into "a.v2.txt".
void MvFileSpec::SetExtension(const MvString& extension)
{
    if (extension.IsEmpty())
        SetPath(GetFolder() + GetBaseName());
    else
        SetFileName(GetBaseName() + "." + extension);
}

// Both parts are read from the old path before SetFileName replaces it.
void MvFileSpec::SetBaseName(const MvString& name) { SetFileName(name + "." + GetExtension()); }

int32_t MvFileSpec::GetFileType() const
{
    // Goes by code, so "JPEG" and "JFIF" both answer 8. Code 0 and the sentinel's code are in no
    // row and give 0.
    for (const Row& row : kRows)
        if (row.code == mType)
            return row.id;
    return 0;
}

void MvFileSpec::SetFileType(int32_t id)
{
    if (id == 0) {
        const int dot = mPath.ReverseFind('.');
        // Keeping the code here matters for an id without an extension: setting id 15 on
        // "data.txt" stores its code, shortens the path to "data", and SetPath then comes back to
        // this point without overwriting it.
        if (dot < 0)
            return;
        const Row* row = FindByExtension(mPath.Mid(dot + 1).c_str());
        mType = row ? row->code : kSentinel.code;
        return;
    }
    // An id that the table lacks yields the sentinel, so the file gets the unknown code and loses
    // a table extension.
    const Row& row = FindById(id);
    mType = row.code;
    const char* extension = row.extension;
    // Both branches end in SetPath, which calls this method again with id 0. That call never
    // changes the path, so the recursion stops after one round.
    if (*extension == 0)
        SetPath(GetFolder() + GetBaseName());
    else
        SetFileName(GetBaseName() + "." + extension);
}

int32_t MvFileSpec::DetectFileType() const
{
    // The stored code answers first, so the file is opened only when no row has that code.
    if (const int32_t id = GetFileType())
        return id;
    if (!FileExists(*this))
        return 0;
    MvFile file(*this, MvFile::kModeRead);
    return DetectFileTypeFromContent(&file);
}

namespace {

constexpr char kVersionMarker[] = "MV_FILEVERSION=";
// Leaves out the closing zero of the literal and gives 15, which makes the overlap below 15 + 20 +
// 3 = 38 bytes.
constexpr int64_t kVersionMarkerLength = sizeof(kVersionMarker) - 1;
constexpr int64_t kVersionChunk = 1 << 16;
// The marker and the longest version text after it: four five-digit numbers, three dots.
constexpr int64_t kVersionOverlap = kVersionMarkerLength + 4 * 5 + 3;

// The numbers after a marker at text; false when they are not four dotted numbers.
bool ParseVersion(const char* text, const char* end, std::array<int, 4>& version)
{
    // The numbers are stored as they are parsed, so a failure may leave some of them behind; a
    // later success overwrites all four. Text after the fourth number is not looked at.
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (text >= end || *text != '.')
                return false;
            ++text;
        }
        int value = 0;
        int digits = 0;
        // Up to six digits are taken, one more than 65535 needs, so 123456 is read and refused by
        // the range test while the value stays far below the limit of int.
        while (text < end && *text >= '0' && *text <= '9' && digits < 6) {
            value = value * 10 + (*text++ - '0');
            ++digits;
        }
        if (digits == 0 || value > 0xFFFF)
            return false;
        version[size_t(part)] = value;
    }
    return true;
}

}  // namespace

std::array<int, 4> MvFileSpec::GetFileVersion() const
{
    // Prepared once because a missing file, a read error and a file without a marker all raise the
    // same message.
    const MvString noVersion = MvString("No file version in ") + mPath;
    if (!FileExists(*this))
        MV_RAISE(GeneralErr, noVersion.c_str());
    // Read in chunks that overlap by the longest marker text, so a marker across a chunk
    // border is found whole; the file is scanned once.
    std::array<int, 4> version{};
    try {
        MvFile file(*this, MvFile::kModeRead);
        std::vector<char> buffer(size_t(kVersionOverlap + kVersionChunk));
        // Number of bytes carried over to the front of the buffer. It is at most 38, so a full
        // chunk fits behind them.
        int64_t kept = 0;
        for (;;) {
            int64_t got = 0;
            file.Read(buffer.data() + kept, kVersionChunk, &got);
            const int64_t size = kept + got;
            const char* begin = buffer.data();
            const char* end = begin + size;
            for (const char* at = begin; end - at >= kVersionMarkerLength; ++at) {
                // Jumps to the next first letter of the marker instead of comparing at every byte.
                // Fewer than 15 bytes behind it cannot hold a marker.
                at = static_cast<const char*>(std::memchr(at, kVersionMarker[0], size_t(end - at)));
                if (!at || end - at < kVersionMarkerLength)
                    break;
                if (std::memcmp(at, kVersionMarker, kVersionMarkerLength) == 0
                    && ParseVersion(at + kVersionMarkerLength, end, version)) {
                    // A version cut by the chunk end is read again with the next chunk.
                    if (got > 0 && end - at < kVersionOverlap)
                        break;
                    file.Close();
                    return version;
                }
            }
            // Tested after the scan, so the kept tail is searched once more with got at 0; a
            // version at the very end of the file is found in that round.
            if (got <= 0)
                break;
            kept = std::min<int64_t>(size, kVersionOverlap);
            // Source and target overlap when fewer than 76 bytes are in the buffer, which memcpy
            // does not allow.
            std::memmove(buffer.data(), end - kept, size_t(kept));
        }
    } catch (const MvError& error) {
        // Running out of memory says nothing about the file, so it keeps its own code while other
        // errors become the missing version.
        if (error.GetCode() == MvErr::MemFullErr)
            throw;
        MV_RAISE(GeneralErr, noVersion.c_str());
    }
    MV_RAISE(GeneralErr, noVersion.c_str());
}

void MvFileSpec::SetStandardFolder(int kind)
{
    if (kind < 0 || kind >= MvFolder::Count)
        MV_RAISE(IndexError, "standard folder kind outside 0 to 23");
    // Only the file name survives; the folder part of the old path is dropped.
    const MvString name = GetFileName();
    MvString folder = StandardFolder(kind);
    if (kind == MvFolder::MakerAppData) {
        MvFileSpec maker;
        maker.SetPath(Join(folder, "Morvane"));
        folder = maker.GetPath();
        // Done before this object's path is touched, so an error from creating the folder leaves
        // the spec as it was.
        if (!DirExists(maker))
            CreateDirs(maker, true);
    }
    // A file name holds no separator, so it can pass as absolute only by starting with ':'.
    if (!folder.IsEmpty() && !IsAbsolutePath(name))
        SetPath(Join(folder, name));
    else
        SetPath(name);
}

namespace {
// A file URI of an absolute path: every byte but the unreserved ones of RFC 3986 and '/'
// percent-encoded, so that blanks, quotes, commas and non-ASCII letters travel as one
// plain argument.
MvString FileUri(const MvString& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    MvString uri = "file://";
    for (const char* p = path.c_str(); *p; ++p) {
        // Unsigned, so that both halves of a byte above 127 index kHex within 0 to 15. A blank
        // becomes "%20", and the UTF-8 bytes C3 A9 become "%C3%A9".
        const auto byte = static_cast<unsigned char>(*p);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
        if (plain) {
            uri += char(byte);
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri;
}
}  // namespace

void MvFileSpec::ShowInExplorer() const
{
    // Works on a copy, as the method is const and a file URI needs an absolute path.
    MvFileSpec file(*this);
    if (!IsAbsolutePath(mPath))
        file.SetFolderAndName(GetCurrentDir().GetPath(), mPath);
    // The last argument is the startup id that ShowItems expects, here empty.
    const MvArray<MvString> fileManager = {"dbus-send", "--session", "--print-reply=literal",
        "--dest=org.freedesktop.FileManager1", "--type=method_call", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1.ShowItems", "array:string:" + FileUri(file.GetPath()), "string:"};
    // Names the folder because xdg-open on the file itself would start the program for its type.
    const MvArray<MvString> folder = {"xdg-open", FileUri(file.GetFolder())};
    RunProcess(fileManager, MvString(), folder);
}

MvString GetFileTypeExtension(int32_t id)
{
    // Takes the first row of the id: 8 gives "jpg". The result is also empty for id 15, whose row
    // has no extension.
    return FindById(id).extension;
}

bool IsAbsolutePath(const MvString& text)
{
    const int length = text.GetLength();
    if (length == 0)
        return false;
    const char first = text[0];
    if (first == '/' || first == '\\' || first == ':')
        return true;
    // "C:x" is not absolute, since Windows resolves it against the current folder of that drive.
    // The length test guards the access to text[2].
    return length >= 3 && text[1] == ':' && (text[2] == '/' || text[2] == '\\');
}

namespace {

// The pattern list of a kind: "*.ext" for each of its rows in table order, ";" between.
MvString PatternList(int32_t kind)
{
    // Kind 9 gives "*.tif;*.tiff".
    MvString list;
    for (const Row& row : kRows) {
        if (row.id != kind)
            continue;
        if (!list.IsEmpty())
            list += ";";
        list += "*.";
        list += row.extension;
    }
    return list;
}

// Null tells WildcardForExtensions to use the extension as the description.
const char* KindDescription(int32_t kind)
{
    switch (kind) {
    case MvFileType::Text:
        return "Textfiles";
    case MvFileType::Profile:
        return "ICC-Profiles";
    case MvFileType::Photoshop:
        return "PSD Files";
    case MvFileType::Jpeg:
        return "JPEG Files";
    case MvFileType::Tiff:
        return "TIFF Files";
    default:
        return nullptr;
    }
}

} // namespace

MvString MvFileSpec::WildcardForExtensions(const MvString& extensions)
{
    MvArray<MvString> tokens;
    extensions.Tokenize(tokens, " ");
    MvArray<MvString> items;
    for (int i = 0; i < tokens.GetSize(); ++i) {
        const MvString& token = tokens[i];
        if (token == "*.*") {
            items.Append("All Files (*.*)|*.*");
            continue;
        }
        // An empty token is kept away from the search, where it would match the row without an
        // extension.
        const Row* row = token.IsEmpty() ? nullptr : FindByExtension(token.c_str());
        const int32_t kind = row ? row->id : 0;
        if (kind == 0) {
            items.Append("(" + token + ")|" + token);
            continue;
        }
        // "tif" ends as "TIFF Files (*.tif;*.tiff)|*.tif;*.tiff", and "png", which has no
        // description, as "png (*.png)|*.png".
        const MvString list = PatternList(kind);
        const char* description = KindDescription(kind);
        // A kind without a description of its own is named by the extension, so every
        // item stays one description and one pattern list.
        items.Append((description ? MvString(description) : token) + " "
            + MvString::Format("(%s)|%s", list.c_str(), list.c_str()));
    }
    MvString result;
    return result.Join(items, "|");
}

bool MvLinkFileSpec::ResolveLink()
{
    try {
        MvString path = GetPath();
        const int dot = path.ReverseFind('.');
        // "a.icc" is looked up as "a.icc.link"; a path that already ends in ".link" is taken as
        // the link file itself.
        if (dot < 0 || path.Mid(dot + 1) != "link")
            path += ".link";
        MvFileSpec link;
        link.SetPath(path);
        if (!FileExists(link))
            return false;
        MvFile file(link, MvFile::kModeRead);
        const MvString text = file.ReadString();
        int pos = 0;
        // The only assignment to the target, made after everything was read, so an earlier failure
        // leaves the old target in place.
        mLinkTarget = text.NextToken(pos, true, "\n\r");
        return true;
    } catch (const MvError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

MvFileSpec MvLinkFileSpec::GetTarget()
{
    // A target found before is reused without reading the link file again. While it is empty, each
    // call tries to resolve anew.
    if (!mLinkTarget.IsEmpty() || ResolveLink())
        return MvFileSpec(mLinkTarget);
    // Copies only the MvFileSpec part of this object.
    return *this;
}
