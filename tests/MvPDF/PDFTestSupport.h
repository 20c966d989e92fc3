#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvCore/MvError.h"
#include "MvTestSupport.h"
#include "MvPDF/PDFAES.h"
#include "MvPDF/PDFDoc.h"
#include "MvPDF/PDFFilterModules.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFilter.h"
#include "PDFModuleDoubles.h"

// Installs module doubles for the stream filter modules while it lives and puts the
// previous hooks back afterwards. missing: names not registered; silent: names whose
// objects do not answer Cast; real: the library's own modules where it has them.
class PDFTestModules {
public:
    explicit PDFTestModules(std::set<std::string> missing = {}, std::set<std::string> silent = {}, bool real = false);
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

// The AES paths this processor runs: the table form, and the instructions where it has them.
std::vector<AESPath> PDFAESPaths();

// Makes AES calls that ask for no path take path while it lives.
class PDFAESPathScope {
public:
    explicit PDFAESPathScope(AESPath path) : mOld(AESSetAutoPath(path)) {}
    ~PDFAESPathScope() { AESSetAutoPath(mOld); }
    PDFAESPathScope(const PDFAESPathScope&) = delete;
    PDFAESPathScope& operator=(const PDFAESPathScope&) = delete;

private:
    AESPath mOld;
};

// A memory stream over a copy of text; the caller owns one reference.
MvBuffer* PDFMemory(const std::string& text);

// Everything filter yields over a memory copy of input, read in pieces of chunk bytes;
// the filter's stream is released afterwards.
std::string PDFFilterOutput(MvFilter& filter, const std::string& input, int64_t chunk = 4096);
// What filter writes into a memory stream for input, flushed when told.
std::string PDFFilterWritten(MvFilter& filter, const std::string& input, bool flush);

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
