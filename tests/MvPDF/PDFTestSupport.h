#pragma once

#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "MvCore/MvError.h"
#include "MvTestSupport.h"
#include "MvPDF/PDFDoc.h"
#include "MvPDF/PDFFilterModules.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFilter.h"

// A module double: passes the bytes of its source through and answers Cast by the name it
// was made under (or, when told, by no name at all).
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

// Installs module doubles for the stream filter modules while it lives and puts the
// previous hooks back afterwards. missing: names not registered; silent: names whose
// objects do not answer Cast.
class PDFTestModules {
public:
    explicit PDFTestModules(std::set<std::string> missing = {}, std::set<std::string> silent = {});
    ~PDFTestModules();
    PDFTestModules(const PDFTestModules&) = delete;
    PDFTestModules& operator=(const PDFTestModules&) = delete;

private:
    PDFFindModuleFn mOldFind;
    PDFCreateModuleFn mOldCreate;
};

// A document made with the module doubles installed; the holder owns its one reference.
struct PDFTestDoc {
    PDFTestModules modules;
    MvObjectPtr<PDFDoc> doc;
    PDFTestDoc();
    PDFDoc* operator->() const { return doc.Get(); }
    PDFDoc* Get() const { return doc.Get(); }
    // The first object of text, read through a memory buffer.
    PDFObj Parse(const std::string& text);
};

// A memory stream over a copy of text; the caller owns one reference.
MvBuffer* PDFMemory(const std::string& text);

// Runs body and expects MvError 62 whose message is exactly message.
#define EXPECT_PDF_ERROR(body, message)                                                 \
    do {                                                                              \
        try {                                                                         \
            body;                                                                     \
            ADD_FAILURE() << "expected PDF error \"" << (message) << "\" from " #body; \
        } catch (const MvError& pdfErr) {                                             \
            EXPECT_EQ(pdfErr.GetCode(), MvErr::PDFError) << #body;                    \
            EXPECT_STREQ(pdfErr.GetMessage(), (message)) << #body;                    \
        }                                                                             \
    } while (0)
