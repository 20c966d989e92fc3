// The ambient-light page: its layout and labels, the library's values in its fields and
// the "Measure" button, alone on a panel and inside the main window's notebook.
#include "MvwxMeasureAmbientObj.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvCore/MvError.h"
#include "MvDorvikTestSupport.h"
#include "MvScanletMessageIds.h"
#include "MvScanletText.h"
#include "MvScanletWindowTestSupport.h"
#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxTestSupport.h"

using namespace MvScTest;

namespace {

using Ambient = MvwxMeasureAmbientObj;

class AmbientTest : public ScanletWindowTest {
protected:
    void SetUp() override
    {
        ScanletWindowTest::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "Ambient", wxPoint(20, 20), wxSize(700, 500));
        panel = new wxPanel(frame, wxID_ANY);
        frame->Show();
    }
    void TearDown() override
    {
        MvwxDestroyAndWait(frame);
        ScanletWindowTest::TearDown();
    }
    std::string Value(int id) const
    {
        auto* text = dynamic_cast<wxTextCtrl*>(panel->FindWindow(id));
        return text ? text->GetValue().utf8_string() : "<none>";
    }
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

TEST_F(AmbientTest, NullParentBuildsNothing)
{
    Ambient ambient;
    try {
        ambient.BuildPanel(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const MvError& error) {
        EXPECT_EQ(error.GetCode(), MvErr::PtrInvalid);
        EXPECT_STREQ(error.GetFile(), "wxMeasureAmbientObj"); // the short source name
        EXPECT_EQ(error.GetLine(), 47);
    }
    EXPECT_EQ(ambient.parentWindow, nullptr);
    // Without controls the values and the button change nothing and do not fail.
    ambient.HandleMessage(MvAppMessage(10454, 0, 512, MvString(), 0));
    DialogStandIn().Reset();
    wxCommandEvent measure(wxEVT_BUTTON, Ambient::kMeasure);
    ambient.OnButton(measure);
    EXPECT_EQ(Sent(), std::vector<std::string>{"10452 0 0 0 "});
}

TEST_F(AmbientTest, PageLayoutLabelsAndHiddenQualityRows)
{
    Ambient ambient;
    ambient.BuildPanel(panel);
    frame->Layout();
    EXPECT_EQ(ambient.parentWindow, panel);
    ASSERT_NE(ambient.pageSizer, nullptr);
    ASSERT_NE(ambient.infoSizer, nullptr);
    EXPECT_NE(ambient.pageSizer->GetItem(ambient.infoSizer), nullptr);
    EXPECT_EQ(panel->GetSizer()->GetItem(ambient.pageSizer)->GetProportion(), 5);
    for (wxWindow* control : std::vector<wxWindow*>{ambient.luxValue, ambient.luxQualityValue, ambient.kelvinValue,
             ambient.kelvinQualityValue, ambient.spectralValue, ambient.xyzValue, ambient.infoText, ambient.luxLabel,
             ambient.luxQualityLabel, ambient.kelvinLabel, ambient.kelvinQualityLabel, ambient.spectralLabel,
             ambient.xyzLabel, ambient.measureButton})
        EXPECT_NE(control, nullptr);
    struct Label {
        int id;
        const char* key;
        const char* english;
        bool shown;
    };
    const Label labels[] = {
        {Ambient::kLuxLabel, "ScAmbientLuminanceLabel", "Illuminance (lx):", true},
        {Ambient::kLuxQualityLabel, "ScAmbientLuminanceQualityLabel", "Illuminance Quality:", false},
        {Ambient::kKelvinLabel, "ScAmbientTemperatureLabel", "Temperature (Kelvin):", true},
        {Ambient::kKelvinQualityLabel, "ScAmbientTemperatureQualityLabel", "Temperature Quality:", false},
        {Ambient::kSpectralLabel, "ScAmbientSpectralLabel", "Spectral:", true},
        {Ambient::kXYZLabel, "ScAmbientXYZLabel", "XYZ:", true},
        {Ambient::kMeasure, "ScAmbientMeasureStartLabel", "Measure", true},
    };
    for (const Label& l : labels) {
        SCOPED_TRACE(l.key);
        wxWindow* control = panel->FindWindow(l.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetLabel(), MvScanletText(l.key, l.english));
        EXPECT_EQ(control->IsShown(), l.shown);
    }
    // The quality fields are hidden with their labels; the others show, read-only.
    for (int id : {Ambient::kLux, Ambient::kLuxQuality, Ambient::kKelvin, Ambient::kKelvinQuality, Ambient::kSpectral,
             Ambient::kXYZ}) {
        auto* field = dynamic_cast<wxTextCtrl*>(panel->FindWindow(id));
        ASSERT_NE(field, nullptr);
        EXPECT_FALSE(field->IsEditable());
        EXPECT_EQ(field->IsShown(), id != Ambient::kLuxQuality && id != Ambient::kKelvinQuality);
        EXPECT_EQ(field->GetMinSize().GetWidth(), id == Ambient::kLux ? 160 : 80);
    }
    // The Transfer button is the controller's; the layout gives it its English label.
    EXPECT_EQ(panel->FindWindow(Ambient::kTransmit)->GetLabel(), "Transfer");
    // The info text: the string database's text, the key itself without an entry, kept
    // within the width of its sizer.
    wxString info = ambient.infoText->GetLabel();
    info.Replace("\n", " ");
    EXPECT_EQ(info, MvScanletText("eDkAmbientLightInfoStr"));
    if (ambient.infoText->GetLabel().Contains("\n")) {
        EXPECT_LE(ambient.infoText->GetBestSize().GetWidth(), ambient.infoSizer->GetSize().GetWidth() + 10);
    }
}

TEST_F(AmbientTest, ControlsOfAnotherClassStayUnused)
{
    // A panel with id 11019 found before the page's text field: not a text control.
    auto* stranger = new wxPanel(panel, Ambient::kLux);
    Ambient ambient;
    ambient.BuildPanel(panel);
    EXPECT_EQ(panel->FindWindow(Ambient::kLux), stranger);
    EXPECT_EQ(ambient.luxValue, nullptr);
    ambient.HandleMessage(MvAppMessage(10454, 0, 512, MvString(), 0)); // nothing to show it in
    ambient.HandleMessage(MvAppMessage(10453, 0, 6500, MvString(), 0));
    EXPECT_EQ(ambient.kelvinValue->GetValue(), "6500");
}

TEST_F(AmbientTest, ValuesOfTheLibraryInTheirFields)
{
    Ambient ambient;
    ambient.BuildPanel(panel);
    struct Case {
        int32_t id;
        uint64_t param;
        const char* text;
        int field;
        const char* shown;
    };
    const Case cases[] = {
        {10454, 512, "ignored", Ambient::kLux, "512"},
        {10454, 0, "dim", Ambient::kLux, "dim"},
        {10454, 0, "", Ambient::kLux, "-"},
        {10454, 0xFFFFFFFBu, "negative", Ambient::kLux, "negative"},  // -5 in the low 32 bits
        {10454, (uint64_t(1) << 32) | 3u, "", Ambient::kLux, "3"},   // only the low 32 bits count
        {10453, 6500, "", Ambient::kKelvin, "6500"},
        {10453, 0, "", Ambient::kKelvin, "-"},
        {10456, 4, "", Ambient::kLuxQuality, "4"},      // hidden, still kept up to date
        {10457, 0, "good", Ambient::kKelvinQuality, "good"},
        {10455, 7, "95.0 100.0 108.9", Ambient::kXYZ, "95.0 100.0 108.9"},  // Param ignored
        {10455, 7, "", Ambient::kXYZ, "-"},
        {10458, 0, "380:0.12 390:0.15", Ambient::kSpectral, "380:0.12 390:0.15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.param << " \"" << c.text << "\"");
        ambient.HandleMessage(MvAppMessage(c.id, 0, c.param, c.text, 0));
        EXPECT_EQ(Value(c.field), c.shown);
    }
    EXPECT_FALSE(panel->FindWindow(Ambient::kLuxQuality)->IsShown());
    // Other ids leave every field as it was.
    for (int32_t id : {10450, 10451, 10452, 10459}) {
        ambient.HandleMessage(MvAppMessage(id, 0, 99, "other", 0));
        EXPECT_EQ(Value(Ambient::kLux), "3");
        EXPECT_EQ(Value(Ambient::kXYZ), "-");
    }
}

TEST_F(ScanletWindowTest, MeasureOnTheAmbientPageAsksTheLibrary)
{
    auto* book = dynamic_cast<MvwxBook*>(window->FindWindow(ID_SC_MEASURE_BOOK));
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->GetPageCount(), 2u);
    EXPECT_EQ(Controller().GetAmbient().parentWindow, book->GetPage(1));
    EXPECT_FALSE(IsCommObjectRegistered(&Controller().GetAmbient()));

    FromLibrary(MvScAmbientMode, 31337);
    ASSERT_EQ(book->GetSelection(), 1);
    struct Case {
        int button;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {Ambient::kMeasure, {"10452 31337 0 0 "}},
        {Ambient::kTransmit, {"2314 4711 0 0 TransferData"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        DialogStandIn().Reset();
        Click(window, c.button);
        EXPECT_EQ(Sent(), c.sent);
    }
    // The library's values reach the page through the controller, addressed to the
    // ambient object or to everyone.
    FromLibrary(10454, 750, "", 0, 31337);
    FromLibrary(10455, 0, "1 2 3", 0, 0);
    auto* lux = dynamic_cast<wxTextCtrl*>(window->FindWindow(Ambient::kLux));
    auto* xyz = dynamic_cast<wxTextCtrl*>(window->FindWindow(Ambient::kXYZ));
    ASSERT_NE(lux, nullptr);
    ASSERT_NE(xyz, nullptr);
    EXPECT_EQ(lux->GetValue(), "750");
    EXPECT_EQ(xyz->GetValue(), "1 2 3");
    // 10451 is the controller's: the Measure button off while a measurement runs.
    FromLibrary(MvScAmbientTransmit, 1, "", 0, 31337);
    EXPECT_FALSE(Enabled(Ambient::kMeasure));
    FromLibrary(MvScAmbientTransmit, 0, "", 0, 31337);
    EXPECT_TRUE(Enabled(Ambient::kMeasure));
}

} // namespace
