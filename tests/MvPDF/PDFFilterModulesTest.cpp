/*
 * Checks when the PDF filter modules count as complete: with the test modules in place, with one
 * needed module absent or silent at a time, and with no hooks set. An absent module also makes
 * constructing a PDFDoc fail.
 */
#include "MvPDF/PDFFilterModules.h"

#include <gtest/gtest.h>

#include "PDFTestSupport.h"

TEST(PDFFilterModules, AllEightModulesMakeADocumentPossible)
{
    PDFTestModules modules;
    EXPECT_TRUE(CheckFilterModules());
    EXPECT_TRUE(IsFilterModuleAvailable("FlateDecode"));
    EXPECT_TRUE(IsFilterModuleAvailable("CCITTFaxDecode"));  // registered, not required
    MvObjectPtr<PDFDoc> doc;
    doc.Adopt(new PDFDoc);
    EXPECT_EQ(doc->GetObjectCount(), 1);
}

TEST(PDFFilterModules, EachMissingOrSilentModuleFailsTheCheck)
{
    for (const char* name : {"FlateDecode", "FlateEncode", "LZWDecode", "DCTDecode", "DCTEncode", "PredictorDecode",
             "JPXDecode", "JPXEncode"}) {
        SCOPED_TRACE(name);
        {
            PDFTestModules missing({name});
            EXPECT_FALSE(CheckFilterModules());
            EXPECT_MV_ERROR_AT(PDFDoc(), MvErr::ObjectNotFound, "PDFDoc", 72);
        }
        {
            PDFTestModules silent({}, {name});
            EXPECT_FALSE(IsFilterModuleAvailable(name));
            EXPECT_FALSE(CheckFilterModules());
        }
    }
}

TEST(PDFFilterModules, NoHooksNoModules)
{
    PDFFindModuleFn find;
    PDFCreateModuleFn create;
    // The hooks are shared by the whole program, so the pair is read before it is cleared and put
    // back at the end; without that, later tests would start with no modules.
    GetPDFModuleHooks(find, create);
    SetPDFModuleHooks(nullptr, nullptr);
    EXPECT_FALSE(CheckFilterModules());
    EXPECT_MV_ERROR(CreatePDFModule("FlateDecode"), MvErr::CreateObjectErr);
    SetPDFModuleHooks(find, create);
}
