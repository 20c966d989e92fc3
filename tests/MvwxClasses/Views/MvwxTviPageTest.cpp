// The tone-value page layout as built.
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "MvwxClasses/Views/MvwxTVIGraphPane.h"

// The layout function runs on a bare panel, so the checks see the state it leaves by itself,
// before any view fills the page.
TEST(MvwxTviPage, FreshPageHasItsControlsAndGivesTheSpareHeightToTheGraph)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tvi page", wxDefaultPosition, wxSize(900, 800));
    auto* page = new wxPanel(frame);
    wxSizer* top = TviPageFunc(page, true, true);
    ASSERT_EQ(page->GetSizer(), top);
    // The check box ids must stay consecutive: an id of another control type between the two ends
    // fails here.
    for (int id = ID_TVI_CHECK_FIRST; id <= ID_TVI_KEEP_SCALING; ++id) {
        auto* check = wxDynamicCast(page->FindWindow(id), wxCheckBox);
        ASSERT_NE(check, nullptr) << id;
        EXPECT_TRUE(check->GetValue()) << id;
    }
    EXPECT_EQ(wxDynamicCast(page->FindWindow(ID_TVI_CHECK_FIRST + 15), wxCheckBox)->GetLabel(), "1");
    auto* method = wxDynamicCast(page->FindWindow(ID_TVI_METHOD), wxRadioBox);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->GetCount(), 3u);
    EXPECT_EQ(method->GetStringSelection(), "Murray Davies");
    auto* graph = dynamic_cast<MvwxTVIGraphPane*>(page->FindWindow(ID_TVI_GRAPH));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->CommId, 0u);
    ASSERT_NE(gTviCmpIccSizer, nullptr);
    auto* group = dynamic_cast<wxStaticBoxSizer*>(gTviCmpIccSizer);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetStaticBox()->GetLabel(), "TVICmpICCTitle");

    page->SetSize(900, 800);
    // Layout is called directly so the new sizes can be read at once, without waiting for a size
    // event.
    page->Layout();
    const int tall = graph->GetSize().y;
    const int checkHeight = page->FindWindow(ID_TVI_CHECK_FIRST)->GetSize().y;
    page->SetSize(900, 700);
    page->Layout();
    // Only the height differs between the two sizes, 800 - 700 = 100, and the graph must lose all
    // of it while the check box keeps its height.
    EXPECT_EQ(graph->GetSize().y, tall - 100);
    EXPECT_EQ(page->FindWindow(ID_TVI_CHECK_FIRST)->GetSize().y, checkHeight);
    frame->Destroy();
}
