// The toolkit's front-end services under the virtual X server: the clipboard by kind,
// held keys and the bell, reached through the base library's system extras.
#include "MvwxClasses/Foundation/MvwxFrontEndServices.h"

#include <initializer_list>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "MvCore/MvError.h"
#include "MvTestSupport.h"
#include "MvwxTestSupport.h"

namespace {

class MvwxServices : public ::testing::Test {
protected:
    void SetUp() override { SetFrontEndServices(&services); }
    void TearDown() override
    {
        // The services object is a member of the fixture, so it is unhooked before it dies. The
        // clipboard outlives the test and is emptied to keep its contents from the next one.
        SetFrontEndServices(nullptr);
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
    }
    MvwxFrontEndServices services;
};

TEST_F(MvwxServices, ClipboardTextAndPrivateFormats)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    auto* both = new wxDataObjectComposite;
    // The composite owns the objects added to it, and the clipboard owns the composite after
    // SetData(), so nothing is deleted here.
    both->Add(new wxTextDataObject(wxString::FromUTF8("Lab 50 \u00b10 0")), true);
    auto* custom = new wxCustomDataObject(wxDataFormat("MvCLIPBOARD_5"));
    // 8 bytes are abc, the inner 0, def and the literal's closing 0.
    custom->SetData(8, "abc\0def");
    both->Add(custom);
    wxTheClipboard->SetData(both);
    wxTheClipboard->Close();
    MvwxPump(50);

    EXPECT_TRUE(MvSystem::IsClipboardFormatAvailable(kMvClipboardText));
    // The literal is split because a hex escape takes in all hex digits that follow, here the 0.
    EXPECT_EQ(MvSystem::GetClipboardText(kMvClipboardText),
        MvString("Lab 50 \xc2\xb1"
                 "0 0"));
    EXPECT_TRUE(MvSystem::IsClipboardFormatAvailable(5));
    EXPECT_EQ(MvSystem::GetClipboardText(5), "abc"); // up to the first 0
    EXPECT_FALSE(MvSystem::IsClipboardFormatAvailable(6));
    // A kind that is absent raises an error; it does not read as empty text.
    EXPECT_MV_ERROR(MvSystem::GetClipboardText(6), MvErr::SystemError);
}

TEST_F(MvwxServices, NoKeyIsHeldAndTheBellRings)
{
    for (int key : std::initializer_list<int>{MvKey::Escape, MvKey::LeftShift, MvKey::RightShift, MvKey::Alt,
             MvKey::Control, MvKey::RightControl, MvKey::C, 2, 99}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(MvSystem::IsKeyDown(key));
    }
    // The counts outlive a test, so they start from zero here.
    MvSystem::ResetBeepCounts();
    MvSystem::Beep(1);
    EXPECT_EQ(MvSystem::GetBeepCount(MvBeepKind::Error), 1);
}

} // namespace
