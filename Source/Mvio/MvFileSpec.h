#pragma once

#include <array>
#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"

// Standard folder kinds of MvFileSpec::SetStandardFolder, 0 to 23. Several kinds share
// one place; the names give the first use of each.
namespace MvFolder {
enum Kind : int {
    None = 0,
    ColorProfiles = 1,    // 1, 2, 3
    AppData = 5,          // 5, 9, 12, 19
    Documents = 6,
    Temp = 7,
    SharedDocuments = 10,
    SharedAppData = 11,
    ProgramResources = 13,
    Program = 14,         // 14, 15, 16
    ProgramFiles = 17,
    MakerAppData = 18,    // the application-data folder's "Morvane", created on demand
    Current = 20,
    Windows = 21,         // 21, 23
    WindowsSystem = 22,
    Count = 24,
};
}  // namespace MvFolder

// Ids of the file-type table; several codes and extensions may share one id.
namespace MvFileType {
enum Id : int32_t {
    Unknown = 0,
    Text = 1,
    Profile = 2,
    Photoshop = 3,
    SwatchesAco = 4,
    SwatchesAse = 5,
    ColorTable = 6,
    Pict = 7,
    Jpeg = 8,
    Tiff = 9,
    Png = 10,
    Targa = 11,
    Scitex = 12,
    Gif = 13,
    Pdf = 14,
    Binary = 15,
    Application = 16,
    Html = 17,
    FontMetrics = 18,
    Ppm = 19,
    Link = 20,
    Library = 21,
    Jpeg2000 = 22,
    Csc = 23,
    Script = 24,
    Csv = 25,
    Ccf = 26,
    Xml = 27,
    Psn = 28,
    Mmd = 29,
    Cxf = 30,
    Icns = 31,
    Gzip = 32,
    Database = 33,
    Json = 34,
    TrueType = 35,
    Ttx = 36,
    OpenType = 37,
    Curves = 38,
    Mif = 39,
    Zip = 41,
};
}  // namespace MvFileType

// The name of a file: a UTF-8 path with '/' separators (no doubled ones, except a leading
// pair that marks a network path) plus the file's type as a four-character code of the
// file-type table, 0 while none was derived. A plain value; not an MvObject.
class MV_EXPORT MvFileSpec {
public:
    MvFileSpec() = default;
    // The named file inside the standard folder of that kind (0: just the name).
    explicit MvFileSpec(const MvString& name, int kind = MvFolder::None);
    MvFileSpec(const MvFileSpec&) = default;
    MvFileSpec& operator=(const MvFileSpec&) = default;
    virtual ~MvFileSpec();

    MvFileSpec& operator=(const MvString& path);
    // Two files are equal when their paths are equal byte for byte; the type is not compared.
    bool operator==(const MvFileSpec& other) const { return mPath == other.mPath; }
    bool operator!=(const MvFileSpec& other) const { return !(*this == other); }

    // Normalises the separators and derives the type from the extension.
    void SetPath(const MvString& path);
    const MvString& GetPath() const { return mPath; }
    // An absolute name stands alone; otherwise it is joined to the folder.
    void SetFolderAndName(const MvString& folder, const MvString& name);
    // The form the system's calls take: the path itself on POSIX; backslashes and, for
    // long names, the "\\?\" prefix on Windows.
    MvString GetSystemPath() const;

    MvString GetFileName() const;  // after the last '/'; the whole path without one
    MvString GetFolder() const;    // up to and including the last '/'; or empty
    bool HasFileName() const;
    // After the last dot of the file name, unless that dot is its first character.
    MvString GetExtension() const;
    // The file name without an extension of the table (ASCII case ignored; a final dot
    // counts as the empty extension); with any other extension the whole file name.
    MvString GetBaseName() const;
    void SetFileName(const MvString& name);
    // Empty: drops a table extension. Otherwise replaces a table extension or appends.
    void SetExtension(const MvString& extension);
    // Keeps the extension; the dot is written also when it is empty.
    void SetBaseName(const MvString& name);

    // The id of the first table row with this file's code; 0 when none has it.
    int32_t GetFileType() const;
    // 0 derives the code from the text after the last dot of the path ("****" when no row
    // has that extension; unchanged without a dot). Another id sets that id's code and
    // gives the file name the id's primary extension (or drops a table extension).
    void SetFileType(int32_t id);
    uint32_t GetTypeCode() const { return mType; }

    // The id found by content when the code gives none (the file must exist); 0 otherwise.
    int32_t DetectFileType() const;

    // The four numbers (major, minor, build, revision) of the file's version. ELF files
    // have no version resource: the version is the first marker text
    // "MV_FILEVERSION=a.b.c.d" in the file's bytes, each number 0 to 65535. A file without
    // one, or one that cannot be read, is MvErr::GeneralErr.
    std::array<int, 4> GetFileVersion() const;
    // The filter text of a file dialog for a blank-separated list of extensions (without
    // "*.", or "*.*" for all files): "description (patterns)|patterns" per item, items
    // joined with "|". Text files, ICC profiles, PSD, JPEG and TIFF have descriptions;
    // another kind of the table gives the extension as its description, an extension no
    // row names "(ext)|ext".
    static MvString WildcardForExtensions(const MvString& extensions);

    // Shows the file in the desktop's file manager (its D-Bus interface, otherwise
    // xdg-open on the folder) without waiting; the file need not exist. A file manager
    // that cannot be started raises the system error of RunProcess.
    void ShowInExplorer() const;

    // Puts the current file name into the folder of the kind (MvFolder). A kind outside
    // 0 to 23 is MvErr::IndexError and changes nothing; a maker folder that cannot be created is
    // MvErr::DirCreationError.
    void SetStandardFolder(int kind);

private:
    MvString mPath;
    uint32_t mType = 0;
};

// A file path that a link file beside it may redirect: the file of the same
// name with ".link" appended, whose first line names the file to use instead.
class MV_EXPORT MvLinkFileSpec : public MvFileSpec {
public:
    explicit MvLinkFileSpec(const MvFileSpec& fileSpec) : MvFileSpec(fileSpec) { }

    // Reads the link file into the link target; false, the target unchanged, when there
    // is none or it cannot be read. Never throws.
    bool ResolveLink();
    // The link target when there is one (resolving first), otherwise this file.
    MvFileSpec GetTarget();
    const MvString& GetLinkTarget() const { return mLinkTarget; }

private:
    MvString mLinkTarget;
};

// The primary extension of a file-type id; "" for an id that the table lacks.
MV_EXPORT MvString GetFileTypeExtension(int32_t id);

// True for "/x", "\x", ":x" and drive paths such as "C:/x" or "C:\x".
MV_EXPORT bool IsAbsolutePath(const MvString& text);

// The code of the sentinel row, answered by every failed search.
constexpr uint32_t kMvFileTypeUnknownCode = uint32_t(MV_FOURCC('*', '*', '*', '*'));
