#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvBlockArray.h"
#include "MvPDF/PDFEncryption.h"
#include "MvPDF/PDFNames.h"
#include "MvPDF/PDFObj.h"

class MvFilter;
class MvStream;

// Flags of an object table entry.
constexpr uint32_t kPDFEntryInUse = 1;     // defined by a cross-reference section or SetObject
constexpr uint32_t kPDFEntryLoaded = 2;    // the value holds the object
constexpr uint32_t kPDFEntryInFile = 4;    // the object is stored in the file
constexpr uint32_t kPDFEntryFree = 8;      // the object number is free
constexpr uint32_t kPDFEntryModified = 16;
constexpr uint32_t kPDFEntryLoading = 32;  // being read: a request for it now is a loop
constexpr uint32_t kPDFEntryStreamLoaded = 64;  // an object stream whose objects were taken

// One entry of the object table.
struct PDFObjEntry {
    PDFObj value;
    int32_t generation = 0;
    uint32_t flags = 0;
    int64_t offset = 0;          // header offset in the file, or index in an object stream
    int32_t objectStream = 0;    // > 0: the object stream holding the object
};

// One PDF document: its input stream, the table of its objects (loaded on demand and
// kept), the values of the newest trailer and its name context. Values read from the
// document name it by an uncounted pointer, so it must outlive them.
class MV_EXPORT PDFDoc : public MvObject {
public:
    // Nesting of arrays and dictionaries the parser and the object copy accept.
    static constexpr int kMaxNesting = 256;
    // Objects loaded inside the load of another object (a Length given by reference).
    static constexpr int kMaxLoadDepth = 32;
    static constexpr int32_t kBlockSize = 1024;
    // Object numbers the file may define (the table grows to what its sections name).
    static constexpr int32_t kMaxObjects = int32_t(1) << 23;

    // MvErr::ObjectNotFound unless the stream filter modules are available.
    PDFDoc();
    ~PDFDoc() override;
    PDFDoc(const PDFDoc&) = delete;
    PDFDoc& operator=(const PDFDoc&) = delete;

    // Reads the file structure of stream (the document takes a reference, or the
    // caller's with adopt): header, version, cross-reference sections, trailer values and
    // the security set-up. No object is read.
    void Open(MvStream* stream, bool adopt);
    // Forgets the opened document: input, table (entry 0 free again), Root, Info,
    // Encrypt and ID.
    void Close();

    // The object's value, read on first request; null for an unknown or free number.
    // A negative number is MvErr::IndexError.
    PDFObj GetObject(int32_t n);
    // Stores value as object n (n = 0: a new object at the end) and returns a reference.
    PDFObj SetObject(const PDFObj& value, int32_t n, int generation);
    // Frees the object a reference names; other values do nothing.
    void DeleteObject(const PDFObj& reference);
    PDFObj GetRoot() const;
    void SetObjectModified(int32_t n, bool on);
    // True when name is the pointer this document interns for its text; otherwise false,
    // or MvErr::GeneralErr with required set.
    bool CheckName(PDFName name, bool required);
    PDFName Intern(const char* bytes, int length) { return PDFNameContext::Intern(bytes, length, mNames.Get()); }
    PDFNameContext* GetNameContext() const { return mNames.Get(); }

    // A stream value bound to this document; a dictionary without Length gets one that
    // refers to a new indirect integer -1 (a length not known yet).
    PDFObj NewStream(MvStream* source, bool takeOver, int64_t offset, bool encoded, const PDFObj& dict,
        bool copyToMemory);
    // After a dictionary read from input: a stream value when "stream" follows, else the
    // dictionary. A stream from the file needs a non-negative integer Length (pdfErrExpectedNumber).
    PDFObj ReadStreamAfterDict(MvStream* input, const PDFObj& dict);
    // A deep copy of the direct structure of value; references are kept, streams copied
    // into memory.
    PDFObj CopyObject(const PDFObj& value, int options);

    // The value as PDF text (a reference: the object it names, one step).
    MvString ObjectToText(const PDFObj& value);
    // Writes value at target's position; depth sets the indentation of dictionaries. A
    // stream whose Length is not known yet gets a 13-blank placeholder that is filled in
    // once its data is written, so target must then be seekable.
    void WriteObject(MvStream* target, const PDFObj& value, int depth);

    // Lexer and parser. expectedKind: 0 any, 1 integer, 2 real, 3 boolean, 4 name or
    // keyword, 5 string. With raw every token comes back as a string of its bytes.
    bool ReadToken(MvStream* stream, PDFObj& out, int expectedKind, bool eofIsError, bool raw);
    PDFObj& ReadObject(PDFObj& out, MvStream* stream, bool eofIsError, bool* gotObject = nullptr);
    // Reads "n g obj value" at the stream's position and stores the object; an expected
    // number of 1 or more that differs from the header gives null.
    PDFObj& ReadIndirectObject(PDFObj& out, MvStream* stream, int32_t expected);

    // The crypt filter for a string or the data of a stream of object (n, gen), one
    // reference for the caller, who attaches its stream; null when nothing is decrypted.
    MvFilter* MakeCryptFilter(int32_t n, int gen, bool isStream, bool decode);
    // Runs after the newest trailer: the handler and the user-password check.
    void SetUpDecryption();
    // False only for a document that is encrypted without an accepted key.
    bool CanRead() const { return !mEncrypted || mKeyAccepted; }
    // pdfErrNoKey for a document encrypted with AES-256 (revision 5 or 6, version 5),
    // which the handler does not decrypt: its decoded stream data would be garbage.
    void RefuseUnsupportedEncryption() const;
    bool IsEncrypted() const { return mEncrypted; }
    bool IsKeyAccepted() const { return mKeyAccepted; }
    const MvArray<uint8_t>& GetFileKey() const { return mFileKey; }
    const PDFStandardSecurityHandler& GetSecurityHandler() const { return mHandler; }
    // Candidate user passwords, tried after the empty one; separated by ; , blanks or line ends.
    void SetPasswordList(const MvString& list) { mPasswordList = list; }
    const MvString& GetPasswordUsed() const { return mPasswordUsed; }
    bool GetEncryptOnWrite() const { return mEncryptOnWrite; }
    int64_t GetStartXRef() const { return mStartXRef; }
    int GetXRefNesting() const { return mXRefNesting; }

    // Data of streams with an "F" entry lies in another file. It is read only when allowed
    // (off by default; otherwise the stream's own bytes are read): a relative path is
    // taken from the folder of the file the document was opened from, only regular files
    // up to kMaxExternalFile bytes are read, and URLs never.
    static constexpr int64_t kMaxExternalFile = int64_t(256) << 20;
    void SetExternalStreamsAllowed(bool on) { mExternalStreams = on; }
    bool GetExternalStreamsAllowed() const { return mExternalStreams; }
    // The folder of the file opened ("" for the current folder); known only when the input
    // was an MvFile or the caller set it.
    void SetFolder(const MvString& folder)
    {
        mFolder = folder;
        mFolderKnown = true;
    }
    bool GetFolder(MvString& folder) const
    {
        folder = mFolder;
        return mFolderKnown;
    }
    // A stream over the external file a stream's "F" string names; pdfErrBadEntry when the
    // path is refused or the file cannot be read.
    MvStream* OpenExternalFile(const MvString& path);

    // Decrypts the strings (and marks the streams) of an object just read.
    void DecryptObject(PDFObj& value, int32_t n, int gen);

    // Table access.
    int32_t GetObjectCount() const { return mTable.GetCount(); }
    const PDFObjEntry& GetEntry(int32_t n) const { return mTable.AtConst(n); }
    PDFObjEntry& EntryAt(int32_t n) { return mTable.At(n); }
    void SetObjectCount(int32_t n) { mTable.SetCount(n); }
    MvStream* GetInput() const { return mInput.Get(); }
    void SetInput(MvStream* stream, bool adopt);
    int32_t GetRootNumber() const { return mRoot; }
    void SetRootNumber(int32_t n) { mRoot = n; }
    const MvString& GetVersion() const { return mVersion; }
    bool IsModified() const { return mModified; }
    const PDFObj& GetInfo() const { return mInfo; }
    const PDFObj& GetEncrypt() const { return mEncrypt; }
    const PDFObj& GetID() const { return mID; }

private:
    void ResetTable();
    void ReadFileStructure();
    void ReadXRefSection(MvStream* stream);
    void ReadXRefTable(MvStream* stream);
    // Reads the entries of one table up to and including its trailer dictionary.
    PDFObj ReadXRefSubsections(MvStream* stream);
    void ReadXRefStream(MvStream* stream, bool hybrid);
    // Root, Info, Encrypt and ID of the newest section.
    void TakeTrailerValues(const PDFObj& trailer);
    // Stores the objects of object stream n that the table assigns to it.
    void LoadObjectStream(int32_t n);
    void DecryptStrings(const PDFObj& value, MvFilter* filter, int depth);
    PDFObj CopyValue(const PDFObj& value, int depth);
    PDFObj CopyStream(const PDFObj& value, int depth);

    MvObjectPtr<MvStream> mInput;
    MvBlockArray<PDFObjEntry> mTable{kBlockSize};
    int32_t mRoot = 0;
    bool mModified = false;
    PDFObj mInfo;
    PDFObj mEncrypt;
    PDFObj mID;
    int32_t mXRefNesting = 0;
    int32_t mLoadDepth = 0;
    std::string mToken;        // the bytes of the token being read
    MvString mVersion{"1.4"};
    MvObjectPtr<PDFNameContext> mNames;
    int64_t mStartXRef = 0;
    std::set<int64_t> mSections;  // offsets of the cross-reference sections read
    MvString mPasswordList;
    PDFStandardSecurityHandler mHandler;
    MvArray<uint8_t> mFileKey;
    bool mKeyAccepted = false;
    bool mEncrypted = false;
    MvString mPasswordUsed;
    bool mEncryptOnWrite = false;
    bool mExternalStreams = false;
    MvString mFolder;
    bool mFolderKnown = false;
};
