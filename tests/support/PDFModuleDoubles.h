#pragma once

// Stand-ins for the stream filter modules the host registers: filters that pass their
// bytes through, answer Cast by the name they were made under and note how they were
// configured. They let documents be made where the real modules are not built; tests
// and fuzz targets install them.

#include <iterator>
#include <set>
#include <string>

#include "MvCore/MvError.h"
#include "MvPDF/PDFFilterModules.h"
#include "MvPDF/PDFStreamModules.h"
#include "Mvio/MvFilter.h"

namespace PDFModuleDoubles {

inline constexpr const char* kNames[] = {"FlateDecode", "FlateEncode", "LZWDecode", "DCTDecode", "DCTEncode",
    "PredictorDecode", "JPXDecode", "JPXEncode", "CCITTFaxDecode"};

// Names left unregistered, and names whose objects do not answer Cast.
inline std::set<std::string> gMissing;
inline std::set<std::string> gSilent;
// Use the modules written in the library (Flate, LZW, predictor) where they exist.
inline bool gReal = false;
// One line per Configure call: the module name and its arguments.
inline std::string gConfigured;

inline void Note(const std::string& name, std::initializer_list<int> args)
{
    gConfigured += name;
    for (int a : args)
        gConfigured += " " + std::to_string(a);
    gConfigured += "\n";
}

template <class Base>
class Module : public Base {
public:
    Module(std::string name, bool answersCast) : mName(std::move(name)), mAnswers(answersCast) {}
    void* Cast(const char* className) override
    {
        if (mAnswers && mName == className)
            return static_cast<Base*>(this);
        return MvFilter::Cast(className);
    }
    void Read(void* dest, int64_t count, int64_t* got) override { this->GetStream()->Read(dest, count, got); }
    void Write(const void* src, int64_t count, int64_t* written) override
    {
        this->GetStream()->Write(src, count, written);
    }

protected:
    std::string mName;
    bool mAnswers;
};

struct LZW : Module<MvLZWDecodeModule> {
    using Module::Module;
    void Configure(int earlyChange) override { Note(mName, {earlyChange}); }
};
struct Predictor : Module<MvPredictorDecodeModule> {
    using Module::Module;
    void Configure(int p, int colors, int columns, int bpc) override { Note(mName, {p, colors, columns, bpc}); }
};
struct CCITT : Module<MvCCITTFaxDecodeModule> {
    using Module::Module;
    void Configure(int columns, int rows, int k, bool blackIs0) override { Note(mName, {columns, rows, k, blackIs0}); }
};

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
    const std::string n = name.c_str();
    if (gReal)
        if (MvFilter* real = CreatePDFStreamModule(name))
            return real;
    const bool answers = !gSilent.count(n);
    if (n == "LZWDecode")
        return new LZW(n, answers);
    if (n == "PredictorDecode")
        return new Predictor(n, answers);
    if (n == "CCITTFaxDecode")
        return new CCITT(n, answers);
    return new Module<MvFilter>(n, answers);
}

inline void Install() { SetPDFModuleHooks(Find, Create); }

}  // namespace PDFModuleDoubles
