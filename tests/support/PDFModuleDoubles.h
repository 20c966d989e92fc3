#pragma once

// Stand-ins for the stream filter modules the host registers: filters that pass their
// bytes through and answer Cast by the name they were made under. They let documents be
// made where the real modules are not built; tests and fuzz targets install them.

#include <iterator>
#include <set>
#include <string>

#include "MvCore/MvError.h"
#include "MvPDF/PDFFilterModules.h"
#include "Mvio/MvFilter.h"

class PDFPassFilter : public MvFilter {
public:
    PDFPassFilter(std::string name, bool answersCast) : mName(std::move(name)), mAnswers(answersCast) {}
    void* Cast(const char* className) override
    {
        if (mAnswers && mName == className)
            return this;
        return MvFilter::Cast(className);
    }
    void Read(void* dest, int64_t count, int64_t* got) override { GetStream()->Read(dest, count, got); }
    void Write(const void* src, int64_t count, int64_t* written) override { GetStream()->Write(src, count, written); }

private:
    std::string mName;
    bool mAnswers;
};

namespace PDFModuleDoubles {

inline constexpr const char* kNames[] = {"FlateDecode", "FlateEncode", "LZWDecode", "DCTDecode", "DCTEncode",
    "PredictorDecode", "JPXDecode", "JPXEncode"};

// Names left unregistered, and names whose objects do not answer Cast.
inline std::set<std::string> gMissing;
inline std::set<std::string> gSilent;

inline int Find(const MvString& name)
{
    for (int i = 0; i < int(std::size(kNames)); ++i)
        if (name == kNames[i] && !gMissing.count(kNames[i]))
            return i;
    return -1;
}

inline MvObject* Create(const MvString& name)
{
    if (Find(name) < 0)
        MV_RAISE(CreateObjectErr, name);
    return new PDFPassFilter(name.c_str(), !gSilent.count(name.c_str()));
}

inline void Install() { SetPDFModuleHooks(Find, Create); }

}  // namespace PDFModuleDoubles
