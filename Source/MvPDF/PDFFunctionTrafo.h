#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "MvCore/MvObject.h"
#include "MvData/MvArray.h"
#include "MvMath/MvTrafo.h"
#include "MvMath/MvTrafoLutTrafo.h"
#include "MvMath/MvVector.h"
#include "MvPDF/PDFObj.h"
#include "Mvio/MvFilter.h"

// PDF functions (ISO 32000-1, 7.10) as transforms of m inputs to n outputs: sampled
// (type 0), exponential (2), stitching (3), PostScript calculator (4) and arrays of
// functions. Made by PDFObj::CreateFunction; read-only afterwards, so Apply may run on
// several threads. Evaluation of small vectors allocates nothing (vectors of up to eight
// values live inline).
class MV_EXPORT PDFFunctionTrafo : public MvTrafo {
public:
    // Stitching functions and arrays nest their sub-functions; references may make them
    // contain themselves.
    static constexpr int kMaxDepth = 32;

    PDFFunctionTrafo() = default;
    ~PDFFunctionTrafo() override;
    PDFFunctionTrafo(const PDFFunctionTrafo&) = delete;
    PDFFunctionTrafo& operator=(const PDFFunctionTrafo&) = delete;

    // The factory behind PDFObj::CreateFunction; depth counts the enclosing functions.
    static PDFFunctionTrafo* Create(const PDFObj& function, MvStream* trace, bool takeOver, int depth);

    using MvTrafo::Apply;
    int GetSrcDim() const override { return mM; }
    int GetDstDim(int /*srcDim*/) const override { return mN; }
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override { return Apply(in, info); }

    // Keeps a reference on document (the caller's with takeOver).
    virtual void SetDocument(MvObject* document, bool takeOver);
    // Reads Domain (m) and Range (n, when present).
    virtual void SetFunction(const PDFObj& function);

    const MvVector& GetDomain() const { return mDomain; }
    const MvVector& GetRange() const { return mRange; }
    MvObject* GetDocumentHolder() const { return mDocument.Get(); }
    MvStream* GetTrace() const { return mTrace.Get(); }

    // A copy of in with each value j held between limits[2j] and limits[2j + 1] (in
    // either order); MvErr::IndexError when limits has fewer than 2 x dim(in) values.
    static MvVector ClipToIntervals(const MvVector& limits, const MvVector& in);
    // out = in, clipped to Range when there is one.
    MvVector& ClipToRange(MvVector& out, const MvVector& in) const;

protected:
    // The numbers of an array value; pdfErrExpectedNumber for an element that is no number.
    static MvVector NumbersOf(const PDFObj& array);

    MvObjectPtr<MvObject> mDocument;
    MvObjectPtr<MvStream> mTrace;
    int mM = 0;
    int mN = 0;
    int mDepth = 0;
    MvVector mDomain;
    MvVector mRange;
};

// The sample table of a type 0 function: node values read once as doubles (scaled to
// 0..1, or decoded when given Decode), interpolated by the lookup-table machinery
// (simplex, linear in a fourth input).
class MV_EXPORT MvPDFLutTrafo : public MvTrafoLutTrafo {
public:
    // Values of one table (grid nodes times outputs).
    static constexpr int64_t kMaxValues = int64_t(1) << 24;
    static constexpr int kMaxInputs = 15;
    static constexpr int kMaxOutputs = 32;

    MvPDFLutTrafo();
    // BitsPerSample 1, 2, 4, 8, 12, 16, 24 or 32 and every Size entry at least 1, else
    // pdfErrExpectedNumber; the table size is checked against kMaxValues.
    void LoadSamples(const PDFObj& function, int m, int n, const MvVector* decode = nullptr);
    const MvArray<int>& GetSizes() const { return mSizes; }

private:
    MvArray<int> mSizes;
};

class MV_EXPORT PDFFunctionType0Trafo : public PDFFunctionTrafo {
public:
    using PDFFunctionTrafo::Apply;
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;
    void SetFunction(const PDFObj& function) override;

private:
    MvPDFLutTrafo mLut;
    MvVector mEncode;
    MvVector mDecode;
    MvVector mSlope;  // (Encode max - Encode min) / (Domain max - Domain min), per input
    MvVector mTop;    // Size - 1, per input
    bool mDirect = false;  // the table's input range is Domain
    bool mClip = true;     // Decode reaches outside Range
};

class MV_EXPORT PDFFunctionType2Trafo : public PDFFunctionTrafo {
public:
    using PDFFunctionTrafo::Apply;
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;
    void SetFunction(const PDFObj& function) override;

private:
    MvVector mC0;
    MvVector mC1;
    double mExponent = 1.0;
};

// Sub-functions shared by stitching functions and arrays; null entries stand for
// functions of an unknown type.
class MV_EXPORT PDFFunctionList {
public:
    PDFFunctionList() = default;
    PDFFunctionList(const PDFFunctionList&) = delete;
    PDFFunctionList& operator=(const PDFFunctionList&) = delete;
    ~PDFFunctionList();
    void Clear();
    void Append(PDFFunctionTrafo* function);  // takes over the reference
    int GetCount() const { return int(mFunctions.size()); }
    PDFFunctionTrafo* At(int i) const { return mFunctions[size_t(i)]; }

private:
    std::vector<PDFFunctionTrafo*> mFunctions;
};

class MV_EXPORT PDFFunctionType3Trafo : public PDFFunctionTrafo {
public:
    using PDFFunctionTrafo::Apply;
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;
    void SetFunction(const PDFObj& function) override;

private:
    PDFFunctionList mFunctions;
    MvVector mBounds;
    MvVector mEncode;
};

class MV_EXPORT PDFFunctionArrayTrafo : public PDFFunctionTrafo {
public:
    using PDFFunctionTrafo::Apply;
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;
    void SetFunction(const PDFObj& function) override;

private:
    PDFFunctionList mFunctions;
};

// Maps "{" and "}" to "[" and "]" in everything read, so the object parser reads a
// calculator program as one array. A program longer than kMaxBytes is a PDF error, raised
// before more than that is decoded.
class MV_EXPORT MapBraceStream : public MvFilter {
public:
    static constexpr int64_t kMaxBytes = int64_t(4) << 20;

    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;

private:
    int64_t mDelivered = 0;
};

// The PostScript calculator (type 4). The program is read as a PDF array and translated
// once into a list of steps per procedure; evaluation runs those on a fixed operand stack.
class MV_EXPORT PDFFunctionType4Trafo : public PDFFunctionTrafo {
public:
    // ISO 32000-1, Annex C: the operand stack of a type 4 function holds 100 entries.
    static constexpr int kMaxStack = 100;
    // Nesting of procedures, references included.
    static constexpr int kMaxProcedureDepth = 100;

    struct Operand {
        PDFObjKind kind;  // pdfInt, pdfReal, pdfBool or pdfArray (a procedure)
        int32_t i;        // integer, boolean (0/1) or procedure index
        double r;
    };
    struct Step {
        uint8_t what;  // see PDFFunctionTrafo.cpp
        uint8_t op;
        int32_t i;
        double r;
    };
    struct Procedure {
        std::vector<Step> steps;
        PDFObj source;  // the array, for the trace
    };

    using PDFFunctionTrafo::Apply;
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;
    void SetFunction(const PDFObj& function) override;
    const PDFObj& GetProgram() const { return mProgram; }

private:
    class Machine;
    int Compile(const PDFObj& procedure, int depth);

    PDFObj mProgram;
    std::vector<Procedure> mProcedures;  // 0: the program
    std::unordered_map<int32_t, int> mByReference;  // object number to procedure
    bool mProgramIsArray = false;
};
