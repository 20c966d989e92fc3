#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "Mvio/MvFileSpec.h"

class IT8FormatInfoReader;
class IT8FormatReader;
class MvColorChartInfo;
class MvError;
class MvStream;
struct MvIT8FieldList;
struct MvIT8ReaderMemo;

// IT8FieldName options.
constexpr int kMvIT8FieldSpot = 1;         // n-colour fields as "SPOT_%d" or "PC%d_%d"
constexpr int kMvIT8FieldSpotNumber = 2;   // with bit 0: "SPOT_<channel + 1>"
constexpr int kMvIT8FieldProcessColor = 4; // with bit 0: "PC<channels>_<channel + 1>"

// IT8FormatWriter flags.
constexpr int kMvIT8WritePrivate = 1;  // keywords beginning with '.' too
constexpr int kMvIT8WriteNoIdent = 2;  // no identification, ORIGINATOR, FILE_DESCRIPTOR,
                                       // CREATED or automatic KEYWORD lines

// Limits of the reader: texts come from other programs.
constexpr int64_t kMvIT8MaxToken = 16 * 1024 * 1024;  // bytes of one token or keyword line
constexpr int kMvIT8MaxChannels = 64;                 // INKNAME_n, PROCESSCOLOR_ID, SPOT_ID indexes
constexpr int kMvIT8MaxSpectralId = 1000;             // SPECTRAL_ID_k

// The data-file field name of one channel: MvColors::GetFieldName with 'Lab '/'DLab'
// upper-cased ("LAB_L") and the n-colour forms of the options.
MV_EXPORT MvString& IT8FieldName(MvString& out, int colorType, int channel, int options);

class MvProgress;

// The tables of a CGATS text (each up to and including its END_DATA) and their names
// ("Name = " and the MEASUREMENT_SOURCE or TABLE_DESCRIPTOR, else "Name = Generic";
// repeated names get " (1)", " (2)" ...). A trailing part without END_DATA is dropped.
struct MvCgatsTables {
    MvArray<MvString> tables;
    MvArray<MvString> names;
};
MV_EXPORT MvCgatsTables SplitCgatsTables(const MvString& text);
// The same tables as places in the text, without copies: table i is the lengths[i] bytes
// from starts[i] on.
struct MvCgatsTablePlaces {
    std::vector<int64_t> starts;
    std::vector<int64_t> lengths;
    MvArray<MvString> names;
};
MV_EXPORT MvCgatsTablePlaces FindCgatsTables(const MvString& text);

// While one lives, the CGATS readers of its thread report to its sink how far they have
// read the table they read, as the part of its text behind them (0 to 1), every
// kRowsPerReport data rows. Scopes nest: the innermost reports.
class MV_EXPORT MvCgatsReadProgress {
public:
    static constexpr int kRowsPerReport = 8192;

    explicit MvCgatsReadProgress(MvProgress* sink);
    ~MvCgatsReadProgress();
    MvCgatsReadProgress(const MvCgatsReadProgress&) = delete;
    MvCgatsReadProgress& operator=(const MvCgatsReadProgress&) = delete;

    // The reader's report: it stands at position of a table text of size bytes.
    static void Report(int64_t position, int64_t size);

private:
    MvProgress* mSink;
    MvCgatsReadProgress* mOuter;
};

// True when text (size bytes) holds header for the parser: header is headerLength bytes of
// a table up to its data and the byte behind them where the table had one. The text must
// hold the same bytes up to the data and, behind them, the same byte or, as the header
// did, one that is no line end (the parser looks at it only to pair CR and LF); where the
// table ended at its data, the text must end there too.
MV_EXPORT bool MvIT8SameHeader(const std::string& header, int64_t headerLength, const char* text, int64_t size);

// What the readers of one ReadSeveral call found in a table's header, kept for the next
// call over a table with the same bytes up to its data (tables of one file often share
// their header): with readers of the same requests and empty headers, the memo stands for
// the header, which then is not read again.
class MV_EXPORT MvIT8HeaderMemo {
public:
    MvIT8HeaderMemo();
    ~MvIT8HeaderMemo();
    MvIT8HeaderMemo(const MvIT8HeaderMemo&) = delete;
    MvIT8HeaderMemo& operator=(const MvIT8HeaderMemo&) = delete;
    void Clear();
    bool IsEmpty() const { return mReaders.empty(); }

private:
    friend class IT8FormatReader;
    // A reader whose read a memo can stand for: no types or keywords of earlier reads.
    static bool IsFresh(const IT8FormatReader& reader);
    static bool MayNote(IT8FormatReader* const* readers, int count);
    // True when the memo stands for these readers' headers in text.
    bool Holds(const char* text, int64_t size, IT8FormatReader* const* readers, int count) const;
    void Note(const char* text, int64_t size, int64_t dataOffset, int dataLine,
        std::vector<std::unique_ptr<MvIT8ReaderMemo>> readers);

    std::string mHeader;        // the bytes up to the data and the one behind, where there is one
    int64_t mDataOffset = 0;    // where the data begins
    int mDataLine = 0;
    std::vector<std::unique_ptr<MvIT8ReaderMemo>> mReaders;
};

// The CGATS/IT8 text parser: one table, its keywords and patch texts into an optional
// header, the colour types of its field list, and the values of one chosen colour type
// handed row by row to AddPatch. Errors are MvErr::FormatErr with the line, MvErr::BufferTooSmall for
// a token or line beyond 16 MB, MvErr::IndexError for a bad channel index. One object per job.
class MV_EXPORT IT8FormatReader {
public:
    IT8FormatReader() = default;
    virtual ~IT8FormatReader();
    IT8FormatReader(const IT8FormatReader&) = delete;
    IT8FormatReader& operator=(const IT8FormatReader&) = delete;

    // colorType may be a class code ('CIE ', 'DCS ', 'OTHR', the spectral class); with
    // exactOnly an equivalent device type ('4CLR' for 'CMYK') does not answer it.
    virtual void SetRequestedType(int colorType, bool exactOnly);
    virtual void Read(MvStream& stream);
    virtual void ReadFile(const MvFileSpec& file);
    virtual void ReadString(const MvString& text);
    // Every colour type of the field lists read so far, in order of first appearance.
    virtual MvArray<int> GetColorTypes() const { return mColorTypes; }

    // The parser over bytes in memory (what Read, ReadFile and ReadString come to).
    void ReadBytes(const char* text, int64_t size);
    // ReadBytes for several readers of one table (each with its own requested type and
    // header) in one pass over the data. A reader that fails gets its error in errors[i]
    // and failed[i] set; the others go on. listFrom, an info reader whose last read found
    // the same field list (bytes and place) in its text, lends the list it read, which then
    // is not read again. memo, when given, stands for the readers' headers where it holds
    // this header, and is filled from this read where it does not.
    static void ReadSeveral(const char* text, int64_t size, IT8FormatReader* const* readers, int count,
        MvError* errors, bool* failed, const IT8FormatInfoReader* listFrom = nullptr, MvIT8HeaderMemo* memo = nullptr);

protected:
    friend class MvIT8HeaderMemo;
    virtual void BeginRead() {}
    virtual void EndRead() {}
    // Called at BEGIN_DATA with the chosen type; sets the dimension.
    virtual void SetColorType(int colorType);
    virtual void AddPatch(const MvVector& values) = 0;
    // The table holds about this many rows: room may be made for them.
    virtual void ReserveRows(int64_t) {}
    // A finished row: spectra extended at unmeasured ends, then AddPatch.
    void FinishRow(const MvVector& values, const std::vector<int>& channelMap);

    int mDimension = 0;
    int mRequestedType = 0;
    bool mExactOnly = false;
    MvColorChartInfo* mInfo = nullptr;  // not owned; null stores no header
    MvArray<int> mColorTypes;
};

// Collects the colour types of the field list and stops at BEGIN_DATA. It keeps the field
// list it read for ReadSeveral.
class MV_EXPORT IT8FormatInfoReader : public IT8FormatReader {
public:
    IT8FormatInfoReader();
    ~IT8FormatInfoReader() override;
    // The bytes of the last text read up to its data (behind the BEGIN_DATA token), -1
    // when that read ended elsewhere: a text that MvIT8SameHeader finds to hold these
    // bytes and the one behind has the same header, colour types and field list.
    int64_t GetHeaderLength() const { return mHeaderLength; }

protected:
    void SetColorType(int colorType) override;
    void AddPatch(const MvVector&) override {}

private:
    friend class IT8FormatReader;
    std::unique_ptr<MvIT8FieldList> mFieldList;
    int64_t mHeaderLength = -1;
};

// Reads the chosen colour type into a matrix (rows = channels, columns = patches): RGB
// given in percent becomes 0..255, ink values given 0..255 become percent, and a '4CLR'
// table whose channels are named Cyan, Magenta, Yellow, Black becomes 'CMYK'.
class MV_EXPORT IT8Format2MatrixReader : public IT8FormatReader {
public:
    IT8Format2MatrixReader(MvMatrix* matrix, int requestedType, MvColorChartInfo* info, bool exactOnly);

protected:
    void BeginRead() override;
    void EndRead() override;
    void SetColorType(int colorType) override;
    void AddPatch(const MvVector& values) override;
    void ReserveRows(int64_t rows) override;

private:
    MvMatrix* mMatrix;  // not owned
    int mPatchCount = 0;
    std::vector<double> mValues;  // the rows read so far, patch after patch
};

// Writes one CGATS table: identification, header keywords, field list and one line per
// patch. Subclasses supply the data. Numbers are written in the C locale.
class MV_EXPORT IT8FormatWriter {
public:
    IT8FormatWriter(MvColorChartInfo* info, int flags) : mInfo(info), mFlags(flags) {}
    virtual ~IT8FormatWriter();
    IT8FormatWriter(const IT8FormatWriter&) = delete;
    IT8FormatWriter& operator=(const IT8FormatWriter&) = delete;

    virtual void Write(MvStream& stream);
    // Writes a temporary file beside the target and renames it over the target only
    // when everything was written.
    virtual void WriteFile(const MvFileSpec& file);
    virtual MvString WriteString();
    virtual void WriteHeader(MvStream& stream);
    virtual void WriteFooter(MvStream& stream);
    virtual int GetPatchCount() = 0;
    virtual int GetDimension() = 0;
    virtual int GetColorType() = 0;
    virtual int GetExtraDimension(int i) = 0;
    // 0 ends the list of extra sets.
    virtual int GetExtraColorType(int i) = 0;
    virtual MvString FormatRow(int patch) = 0;
    virtual MvString FormatValues(const MvVector& values);

protected:
    // Appends the row of one patch (FormatRow unless a subclass has a faster way).
    virtual void AppendRow(std::string& out, int patch);
    // The text fields written as columns: those some patch holds, the other fields of
    // the reader (kMvOtherFieldFirst) behind the sample and spot-ink fields.
    MvArray<int> TextColumns() const;
    // The field-list name of a text column.
    MvString ColumnName(int code) const;
    // The text of a text column's cell without quotes, defaults filled in.
    MvString CellText(int code, int patch) const;

    MvColorChartInfo* mInfo;  // not owned, may be null
    int mFlags;
};

// The writer over matrices of equal column count side by side, device values first.
class MV_EXPORT IT8FormatMatrixWriter : public IT8FormatWriter {
public:
    IT8FormatMatrixWriter(const MvMatrix& main, const MvMatrix& extra0, const MvMatrix& extra1, MvColorChartInfo* info,
        int flags);
    // Every data set: the first three ordered as above, the others behind them; sets of
    // another column count than the main one are left out.
    IT8FormatMatrixWriter(const MvArray<MvMatrix>& sets, MvColorChartInfo* info, int flags);

    int GetPatchCount() override { return mMain.GetCols(); }
    int GetDimension() override { return mMain.GetRows(); }
    int GetColorType() override { return mMain.GetColorType(); }
    int GetExtraDimension(int i) override;
    int GetExtraColorType(int i) override;
    MvString FormatRow(int patch) override;

protected:
    void AppendRow(std::string& out, int patch) override;

private:
    void Order(const MvMatrix& main, const MvMatrix& extra0, const MvMatrix& extra1);

    MvMatrix mMain;
    MvArray<MvMatrix> mExtra;  // columns equal to mMain's
    MvArray<int> mColumns;     // text columns, fixed at the first row
    std::vector<bool> mQuoted; // per text column: its values are written in quotes
    std::vector<int> mPrecisions;  // decimals of mMain and mExtra, fixed at the first row
    bool mColumnsKnown = false;
};

// CSC gamut files: device values (CMYK, or RGB as CMY with zero black) and Lab or XYZ.
// True when the text opens with '%' header lines (blank lines between them) and one of
// them holds the CSC column names at a character index below 100.
MV_EXPORT bool IsCscText(const MvString& text);

class MV_EXPORT CSCFormatMatrixReader {
public:
    CSCFormatMatrixReader(MvMatrix* device, MvMatrix* cie);
    virtual ~CSCFormatMatrixReader();
    CSCFormatMatrixReader(const CSCFormatMatrixReader&) = delete;
    CSCFormatMatrixReader& operator=(const CSCFormatMatrixReader&) = delete;

    virtual void Read(MvStream& stream);
    virtual void ReadFile(const MvFileSpec& file);
    virtual void ReadString(const MvString& text);
    virtual void Reset();
    virtual void AddRow(int patch, const MvVector& values);

private:
    enum Column { kCyan, kMagenta, kYellow, kBlack, kRed, kGreen, kBlue, kL, kA, kB, kX, kY, kZ, kColumnCount };
    void ReadHeaderLine(const MvString& line, bool& headerFound);

    MvMatrix* mDevice;  // not owned
    MvMatrix* mCie;     // not owned
    int mColumn[kColumnCount];
    int mColumnCount = 0;
};

class MV_EXPORT CSCFormatMatrixWriter {
public:
    CSCFormatMatrixWriter(const MvMatrix& device, const MvMatrix& cie) : mDevice(device), mCie(cie) {}
    virtual ~CSCFormatMatrixWriter();
    CSCFormatMatrixWriter(const CSCFormatMatrixWriter&) = delete;
    CSCFormatMatrixWriter& operator=(const CSCFormatMatrixWriter&) = delete;

    // A device type other than CMYK and RGB (or a colorimetric type other than Lab and
    // XYZ) is MvErr::WrongDataType: the format has no columns for it.
    virtual void Write(MvStream& stream);
    virtual void WriteFile(const MvFileSpec& file);
    virtual MvString WriteString();

private:
    MvMatrix mDevice;
    MvMatrix mCie;
};

// PSN measurement files (read only): device values in the file's colour space (ink
// values 0..255 become percent) and measured Lab values.
class MV_EXPORT PSNFormatMatrixReader {
public:
    PSNFormatMatrixReader(MvMatrix* device, MvMatrix* cie) : mDevice(device), mCie(cie) {}
    virtual ~PSNFormatMatrixReader();
    PSNFormatMatrixReader(const PSNFormatMatrixReader&) = delete;
    PSNFormatMatrixReader& operator=(const PSNFormatMatrixReader&) = delete;

    virtual void ReadFile(const MvFileSpec& file);
    virtual void ReadString(const MvString& text);
    virtual void Reset();

private:
    MvMatrix* mDevice;  // not owned
    MvMatrix* mCie;     // not owned
};

// Writes through a temporary file in the target's folder, renamed over the target when
// write finished: a failed save leaves an existing file as it was.
MV_EXPORT void MvWriteFileSafely(const MvFileSpec& file, void (*write)(MvStream&, void*), void* context);
// The whole file as text, refused (MvErr::FormatErr) beyond maxBytes.
MV_EXPORT MvString MvReadTextFile(const MvFileSpec& file, int64_t maxBytes);
