// The custom-drawn buttons under the virtual X server: the state table as event sequences,
// sizes, the derived pictures, passing mouse events on, and the recolourable picture.
#include "MvwxClasses/Foundation/MvwxControls.h"

#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/tglbtn.h>

#include "MvCore/MvError.h"
#include "MvwxTestSupport.h"

namespace {

// Makes an opaque picture of one colour, so a test can check a derived picture by reading any
// single pixel. No alpha channel is added here, so alpha found later in a button's picture comes
// from the button's own work on it.
wxBitmap Filled(int w, int h, unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), r, g, b);
    return wxBitmap(image);
}

// Each test gets a fresh frame with one panel that parents the buttons. Buttons report through
// command events, which wxWidgets hands up from child to parent, so the two counters are filled by
// handlers on the panel. Those handlers go by window id: 201 for push buttons, 202 for toggle
// buttons. A button made with another id would count nothing.
class MvwxButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "buttons", wxDefaultPosition, wxSize(300, 200));
        panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(300, 200));
        // The comparison adds 1 or 0, so a button event from another id leaves the counter alone.
        panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { clicks += e.GetId() == 201; });
        panel->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& e) { toggles += e.GetId() == 202; });
        frame->Show();
    }
    // The frame owns the panel and the panel its buttons, so tests may leave their buttons
    // undeleted. A false result from the wait fails the test that has just run.
    void TearDown() override { EXPECT_TRUE(MvwxDestroyAndWait(frame)); }

    // D down, U up, E enter, L leave.
    void Play(MvwxCustomButton* button, const std::string& sequence)
    {
        // Any letter other than D, U or E falls through to the leave event, so a mistyped sequence
        // runs as a leave and is not reported.
        for (char c : sequence) {
            const wxEventType type = c == 'D' ? wxEVT_LEFT_DOWN
                : c == 'U'                    ? wxEVT_LEFT_UP
                : c == 'E'                    ? wxEVT_ENTER_WINDOW
                                              : wxEVT_LEAVE_WINDOW;
            wxMouseEvent event(type);
            event.SetEventObject(button);
            // The point lies inside the smallest button played here, 16 by 16, and is the same for
            // every event. Being outside is therefore told only by a leave event, not by
            // coordinates.
            event.SetPosition(wxPoint(3, 3));
            // ProcessEvent runs the button's handlers before it returns. The pump after the loop
            // then lets posted events arrive, so callers can check state and counters straight
            // after Play.
            button->GetEventHandler()->ProcessEvent(event);
        }
        MvwxPump(30);
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    int clicks = 0;
    int toggles = 0;
};

TEST_F(MvwxButtons, StateTableAsEventSequences)
{
    using B = MvwxCustomButton;
    // The state is the one left after the whole sequence, and the clicks are those of that row
    // alone. In "DLEU" the leave drops the press, the enter gives hover, and the release then
    // clicks just as it does in "EU". After a click the state is normal, not hover, although no
    // leave was sent.
    struct Case {
        const char* sequence;
        bool disabled;
        int state;
        int clicks;
    } cases[] = {
        {"D", false, B::kPressed, 0},
        {"DU", false, B::kNormal, 1},
        {"DL", false, B::kNormal, 0},
        {"DLU", false, B::kNormal, 0},  // released outside: no click
        {"DLEU", false, B::kNormal, 1}, // re-entered: hover, then click
        {"DLE", false, B::kHover, 0},
        {"EU", false, B::kNormal, 1},   // a release over a hovered button clicks
        {"EL", false, B::kNormal, 0},
        {"DUE", true, B::kDisabled, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        // Counter and button are both renewed for each row, so no row depends on what the one
        // before it left behind.
        clicks = 0;
        // Only the normal picture is given. The three empty bitmaps leave the hover, pressed and
        // disabled pictures to be derived by the button.
        auto* button = new MvwxBitmapButton(panel, 201, wxDefaultSize, Filled(16, 16, 50, 50, 50), wxBitmap(),
            wxBitmap(), wxBitmap());
        if (c.disabled)
            button->Enable(false);
        Play(button, c.sequence);
        EXPECT_EQ(button->GetState(), c.state);
        EXPECT_EQ(clicks, c.clicks);
        // A click leaves the value of a push button at 0; compare the toggle button, whose value
        // changes on release.
        EXPECT_EQ(button->GetValue(), 0);
        button->Destroy();
    }
}

TEST_F(MvwxButtons, EnableAndDisableFollowTheTable)
{
    auto* button = new MvwxCustomButton(panel, 201, wxSize(40, 20), "OK");
    Play(button, "E");
    EXPECT_EQ(button->GetState(), MvwxCustomButton::kHover);
    // Disabling wins over hover, and the hover is not remembered: enabling again gives normal
    // until another enter event comes.
    button->Enable(false);
    EXPECT_EQ(button->GetState(), MvwxCustomButton::kDisabled);
    button->Enable(true);
    EXPECT_EQ(button->GetState(), MvwxCustomButton::kNormal);
    // A value other than 0 or 1 counts as on too: 3 shows the button as pressed without any mouse
    // event.
    button->SetValue(3);
    EXPECT_EQ(button->GetState(), MvwxCustomButton::kPressed);
    Play(button, "L");
    EXPECT_EQ(button->GetState(), MvwxCustomButton::kPressed); // the value is on
    // Only the value held the button down here, since the leave above did not release it. Setting
    // it to 0 brings back normal.
    button->SetValue(0);
    EXPECT_EQ(button->GetState(), MvwxCustomButton::kNormal);
}

TEST_F(MvwxButtons, ToggleWithAndWithoutCanToggleOff)
{
    // The last number counts toggle events, not changes of value. With switching off allowed,
    // "DUDU" takes the value from 0 to 1 and back to 0 with two events. Without it the second
    // release leaves the value at 1 but still sends its event, so the count is 2 there as well.
    struct Case {
        bool canToggleOff;
        const char* sequence;
        int value;
        int state;
        int toggles;
    } cases[] = {
        {true, "DU", 1, MvwxCustomButton::kPressed, 1},
        {true, "DUDU", 0, MvwxCustomButton::kNormal, 2},
        {false, "DUDU", 1, MvwxCustomButton::kPressed, 2},
        {true, "DUL", 1, MvwxCustomButton::kPressed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canToggleOff << c.sequence);
        toggles = 0;
        clicks = 0;
        auto* button = new MvwxBitmapToggleButton(panel, 202, wxDefaultSize, Filled(16, 16, 50, 50, 50),
            wxBitmap(), wxBitmap(), wxBitmap());
        // Has to be set before the sequence is played, because it decides what the second release
        // does to a value that is already on.
        button->SetCanToggleOff(c.canToggleOff);
        Play(button, c.sequence);
        EXPECT_EQ(button->GetValue(), c.value);
        EXPECT_EQ(button->GetState(), c.state);
        EXPECT_EQ(toggles, c.toggles);
        EXPECT_EQ(clicks, 0);
        button->Destroy();
    }
    // A disabled toggle button must ignore the press completely: neither the value nor the event
    // count may move.
    auto* disabled = new MvwxBitmapToggleButton(panel, 202, wxDefaultSize, Filled(16, 16, 50, 50, 50),
        wxBitmap(), wxBitmap(), wxBitmap());
    disabled->Enable(false);
    toggles = 0;
    Play(disabled, "DU");
    EXPECT_EQ(disabled->GetValue(), 0);
    EXPECT_EQ(toggles, 0);
}

TEST_F(MvwxButtons, SizesAndDerivedPictures)
{
    auto* button = new MvwxBitmapButton(
        panel, 201, wxDefaultSize, Filled(16, 16, 128, 128, 128), wxBitmap(), wxBitmap(), wxBitmap());
    // With wxDefaultSize the button takes the size of its picture. The minimum size checked below
    // is larger, 16 + 2 + 2 = 20 each way, because it includes a margin of 2 on every side.
    EXPECT_EQ(button->GetSize(), wxSize(16, 16));
    // The bitmap button has no class information of its own and reports that of its base, so a
    // lookup by class name can't tell the two apart.
    EXPECT_STREQ(button->GetClassInfo()->GetClassName(), L"MvwxCustomButton");
    // Creation by name returns an object the caller owns. It was only default-constructed and
    // never created as a window, so the smart pointer deletes it directly, and the checks below
    // read the defaults of an untouched button.
    std::unique_ptr<wxObject> byName(wxCreateDynamicObject("MvwxCustomButton"));
    auto* plain = dynamic_cast<MvwxCustomButton*>(byName.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetFlags(), 0);
    EXPECT_EQ(plain->GetMargins(), wxSize(0, 0));
    EXPECT_TRUE(plain->GetCanToggleOff());
    EXPECT_EQ(button->GetMinSize(), wxSize(20, 20));
    EXPECT_EQ(button->GetBitmapNormal().GetSize(), wxSize(16, 16));
    const wxImage hover = button->GetBitmapHover().ConvertToImage();
    const wxImage pressed = button->GetBitmapPressed().ConvertToImage();
    // The grey 128 becomes 159 for hover and 96 for pressed, the same pairs that the formula test
    // below lists. The disabled picture leaves a neutral grey as it is.
    EXPECT_EQ(hover.GetRed(5, 5), 159);
    EXPECT_EQ(pressed.GetGreen(5, 5), 96);
    EXPECT_EQ(button->GetBitmapDisabled().ConvertToImage().GetRed(5, 5), 128);

    auto* coloured = new MvwxBitmapButton(
        panel, 201, wxDefaultSize, Filled(8, 8, 30, 60, 90), wxBitmap(), wxBitmap(), wxBitmap());
    const wxImage grey = coloured->GetBitmapDisabled().ConvertToImage();
    // The result 60 agrees with the plain mean, (30 + 60 + 90) / 3. The usual luminance weights
    // would give about 54, so this colour tells the two ways of greying apart.
    EXPECT_EQ(wxColour(grey.GetRed(1, 1), grey.GetGreen(1, 1), grey.GetBlue(1, 1)), wxColour(60, 60, 60));

    // A given picture is fitted to the button.
    auto* fitted = new MvwxBitmapButton(panel, 201, wxSize(10, 10), Filled(16, 16, 1, 2, 3), wxBitmap(),
        Filled(4, 4, 9, 9, 9), wxBitmap());
    // The button's size sets the picture area, not the 16 by 16 source: 10 + 2 + 2 = 14. Both the
    // larger normal picture and the smaller pressed one come out at 10 by 10.
    EXPECT_EQ(fitted->GetMinSize(), wxSize(14, 14));
    EXPECT_EQ(fitted->GetBitmapNormal().GetSize(), wxSize(10, 10));
    EXPECT_EQ(fitted->GetBitmapPressed().GetSize(), wxSize(10, 10));
    // The 4 by 4 source had no alpha channel, so the fitting has to add one.
    EXPECT_TRUE(fitted->GetBitmapPressed().ConvertToImage().HasAlpha());

    auto* text = new MvwxCustomButton(panel, 201, wxSize(10, 10), "Apply");
    // Measured through the button itself, so the expected sizes hold with whatever font the system
    // supplies.
    const wxSize extent = text->GetTextExtent("Apply");
    // A gap of 5 goes with the label in the width, besides 4 for the margins; the height has the
    // margins alone.
    EXPECT_EQ(text->GetBestSize(), wxSize(extent.x + 5 + 4, extent.y + 4));
    EXPECT_EQ(text->GetMinSize(), wxSize(12, 12)); // size plus margins after the label's
}

TEST(MvwxButtonPictures, LightenAndDarkenFormulas)
{
    // Each row holds the source value, its lightened value and its darkened value. Lightening
    // keeps both ends fixed and moves the middle most: 0 and 255 stay, 7 gains 3, 128 gains 31 and
    // 200 gains 21. Darkening does move the top end, from 255 to 186, and takes the small value 7
    // down to 0.
    const int values[][3] = {{0, 0, 0}, {128, 159, 96}, {200, 221, 150}, {255, 255, 186}, {7, 10, 0}, {64, 87, 48}};
    wxImage image(6, 1);
    for (int i = 0; i < 6; ++i)
        image.SetRGB(i, 0, values[i][0], values[i][0], values[i][0]);
    // A new alpha channel starts fully opaque. One pixel then gets 77, to show that lightening
    // changes colours and carries alpha over.
    image.InitAlpha();
    image.SetAlpha(2, 0, 77);
    const wxImage light = MvwxLightenImage(image);
    const wxImage dark = MvwxDarkenImage(image);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(values[i][0]);
        // The sources are neutral greys, so one channel can speak for all three. The cast makes a
        // failure print a number instead of a character.
        EXPECT_EQ(int(light.GetBlue(i, 0)), values[i][1]);
        EXPECT_EQ(int(dark.GetRed(i, 0)), values[i][2]);
    }
    EXPECT_EQ(light.GetAlpha(2, 0), 77);
    EXPECT_EQ(image.GetRed(1, 0), 128); // the source is unchanged
}

TEST_F(MvwxButtons, PictureChoiceAndDrawing)
{
    auto* button = new MvwxBitmapButton(panel, 201, wxDefaultSize, Filled(16, 16, 128, 128, 128), wxBitmap(),
        Filled(16, 16, 10, 200, 10), wxBitmap());
    // Addresses are compared, not contents: the test asks which of the stored pictures is chosen,
    // so ChooseBitmap must return a reference to the member and not a copy.
    EXPECT_EQ(&button->ChooseBitmap(), &button->GetBitmapNormal());
    Play(button, "E");
    EXPECT_EQ(&button->ChooseBitmap(), &button->GetBitmapHover());
    Play(button, "D");
    EXPECT_EQ(&button->ChooseBitmap(), &button->GetBitmapPressed());
    Play(button, "L");
    button->SetValue(1);
    EXPECT_EQ(&button->ChooseBitmap(), &button->GetBitmapPressed());
    Play(button, "E"); // hover with the value on shows the pressed picture
    EXPECT_EQ(&button->ChooseBitmap(), &button->GetBitmapPressed());
    button->SetValue(0);
    // Disabled is checked with the value back at 0. Enabling then gives the normal state, so the
    // enter event below is needed before the hover picture can be drawn.
    button->Enable(false);
    EXPECT_EQ(&button->ChooseBitmap(), &button->GetBitmapDisabled());
    button->Enable(true);
    Play(button, "E");
    // The 20 by 20 area is the 16 by 16 picture with a margin of 2 around it. Pixel (2, 2) is thus
    // the first of the hover picture, 128 lightened to 159, while (0, 0) lies in the margin and
    // shows the parent's background.
    const wxImage drawn = MvwxDrawToImage(20, 20, [&](wxDC& dc) { button->Draw(dc); });
    EXPECT_EQ(MvwxPixel(drawn, 2, 2), wxColour(159, 159, 159)); // the picture starts at the margins
    EXPECT_EQ(MvwxPixel(drawn, 0, 0), panel->GetBackgroundColour());

    button->SetFlags(MvwxCustomButton::kHighlight);
    const wxImage framed = MvwxDrawToImage(20, 20, [&](wxDC& dc) { button->Draw(dc); });
    // The highlight covers the corner of the margin, which showed the panel's background just
    // before.
    EXPECT_EQ(MvwxPixel(framed, 0, 0), wxColour(192, 192, 208));
}

TEST_F(MvwxButtons, LabelLeftOfThePicture)
{
    auto* button = new MvwxBitmapButton(
        panel, 201, wxSize(60, 20), Filled(16, 16, 1, 1, 1), wxBitmap(), wxBitmap(), wxBitmap());
    button->SetLabel("Go");
    button->SetFlags(MvwxCustomButton::kLabelLeft | MvwxCustomButton::kCentreY);
    // The target is wider than the button, 80 against 60, which shows below what the label is
    // aligned to.
    wxBitmap target(80, 30);
    wxMemoryDC dc(target);
    // A memory DC starts with its own font. Without the button's font the measured width would not
    // match the positions the button computes.
    dc.SetFont(button->GetFont());
    const int width = dc.GetTextExtent("Go").x;
    // From the left come the label, a gap of 5 and the margin of 2, then the picture.
    EXPECT_EQ(button->GetBitmapPosition(dc), wxPoint(width + 5 + 2, 2));
    EXPECT_EQ(button->GetLabelPosition(dc).x, 0);
    button->SetFlags(MvwxCustomButton::kLabelRight | MvwxCustomButton::kLabelTop);
    // The right-aligned label ends 2 short of the DC's width of 80, not of the button's 60: the
    // position depends on the DC that is passed in.
    EXPECT_EQ(button->GetLabelPosition(dc), wxPoint(80 - 2 - width, 0));
}

TEST_F(MvwxButtons, MouseEventsPassedOnInParentCoordinates)
{
    auto* button = new MvwxCustomButton(panel, 201, wxSize(40, 20), "x");
    // A position away from the origin makes the shift visible: (1, 2) in the button is (31, 42) in
    // the panel.
    button->Move(30, 40);
    button->SetFlags(MvwxCustomButton::kPassEnter | MvwxCustomButton::kPassMouse);
    wxPoint entered(-1, -1);
    int moves = 0;
    int leaves = 0;
    // Unlike command events, mouse events don't climb to the parent by themselves, so what these
    // handlers see of the events sent below was passed on by the button.
    panel->Bind(wxEVT_ENTER_WINDOW, [&](wxMouseEvent& e) { entered = e.GetPosition(); });
    panel->Bind(wxEVT_MOTION, [&](wxMouseEvent&) { ++moves; });
    panel->Bind(wxEVT_LEAVE_WINDOW, [&](wxMouseEvent&) { ++leaves; });
    MvwxPump(30);
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    enter.SetPosition(wxPoint(1, 2));
    button->GetEventHandler()->ProcessEvent(enter);
    wxMouseEvent motion(wxEVT_MOTION);
    button->GetEventHandler()->ProcessEvent(motion);
    // The leave event is handled by the button but must stop there, since the flags set above
    // cover only enter and motion.
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    button->GetEventHandler()->ProcessEvent(leave);
    MvwxPump(30);
    EXPECT_EQ(entered, wxPoint(31, 42));
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(leaves, 0); // 0x800 not set
}

TEST(MvwxRgbaBitmap, CreateRecoloursExactlyTheInside)
{
    try {
        // The constructor must throw, so the failure line after it is reached only if the empty
        // size was accepted. One zero dimension is enough to be refused.
        MvwxRgbaBitmap empty(wxSize(0, 10), *wxRED, 1);
        ADD_FAILURE();
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), MvErr::ArgErr);
        EXPECT_STREQ(e.GetMessage(), "Size for bitmap cannot be <= 0");
    }
    try {
        // 100000 times 100000 is ten thousand million pixels, beyond a 32-bit int, whose largest
        // value is 2147483647. The size must be refused, not wrapped round to a small allocation.
        MvwxRgbaBitmap huge(wxSize(100000, 100000), *wxRED, 1);
        ADD_FAILURE();
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), MvErr::ArgErr);
    }
    // A default-constructed bitmap is valid but empty. It can be asked for its bitmap, while
    // recolouring it throws because there is no mask to go by.
    MvwxRgbaBitmap blank;
    EXPECT_FALSE(blank.GetBitmap().IsOk());
    try {
        blank.ColorBitmap(*wxBLUE);
        ADD_FAILURE();
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), MvErr::FormatErr);
        EXPECT_STREQ(e.GetMessage(), "ColorBitmap: Bitmap data has no alpha channel information!");
    }

    MvwxRgbaBitmap swatch(wxSize(7, 5), wxColour(200, 0, 0), 2);
    swatch.ColorBitmap(wxColour(0, 0, 250));
    // The inside is blue by now, not the colour it began with, so recolouring has to go by the
    // stored mask and not by looking for an old colour.
    swatch.ColorBitmap(wxColour(0, 90, 0)); // the same pixels again
    const wxImage image = swatch.GetBitmap().ConvertToImage();
    ASSERT_EQ(image.GetSize(), wxSize(7, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            // A border of 2 on each side of 7 by 5 leaves 3 by 1: x from 2 to 4 in row 2.
            const bool inside = x >= 2 && x < 5 && y == 2;
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(MvwxPixel(image, x, y), inside ? wxColour(0, 90, 0) : wxColour(200, 0, 0));
            // The mask holds one byte per pixel, row after row, so (3, 2) is at 2 * 7 + 3 = 17.
            // Zero marks a pixel that ColorBitmap may change, 255 one it must keep.
            EXPECT_EQ(swatch.GetMask()[y * 7 + x], inside ? 0 : 255);
        }
}

TEST(MvwxRgbaBitmap, FromFileWithKeyAndTransparency)
{
    wxImage source(3, 1);
    source.SetRGB(0, 0, 9, 9, 9);
    source.SetRGB(1, 0, 3, 3, 3);
    source.SetRGB(2, 0, 40, 50, 60);
    // All pixels become opaque and only the first is then made translucent, so the three pixels
    // stand for three cases: transparent, key colour and ordinary.
    source.InitAlpha();
    source.SetAlpha(0, 0, 100);
    const wxString path = wxFileName::CreateTempFileName("mvrgba") + ".png";
    ASSERT_TRUE(source.SaveFile(path, wxBITMAP_TYPE_PNG));
    // The last colour is the key. A pixel equal to it turns into the first colour, and a
    // translucent pixel turns into the second, so the ordinary third pixel comes through
    // unchanged.
    MvwxRgbaBitmap bitmap(path, wxColour(0, 255, 0), *wxBLACK, wxColour(3, 3, 3));
    ASSERT_EQ(bitmap.GetWidth(), 3);
    // Three bytes per pixel, so pixel 1 starts at p[3]. The pointer is read again after
    // ColorBitmap, which must therefore write into the same buffer and not replace it.
    const uint8_t* p = bitmap.GetPixels();
    EXPECT_EQ(wxColour(p[0], p[1], p[2]), *wxBLACK);
    EXPECT_EQ(wxColour(p[3], p[4], p[5]), wxColour(0, 255, 0));
    EXPECT_EQ(wxColour(p[6], p[7], p[8]), wxColour(40, 50, 60));
    // Transparency in the file decides the mask: the translucent pixel can be recoloured, while
    // the key-coloured one is replaced once on loading and then kept.
    EXPECT_EQ(bitmap.GetMask()[0], 0);
    EXPECT_EQ(bitmap.GetMask()[1], 255);
    bitmap.ColorBitmap(wxColour(1, 2, 3));
    EXPECT_EQ(wxColour(p[0], p[1], p[2]), wxColour(1, 2, 3));

    // A failed load must leave the earlier picture in place. For a new object the same failure
    // gives an empty bitmap and no exception, unlike a bad size.
    bitmap.CreateFromFile("/nonexistent/none.png", wxNullColour, wxNullColour, wxNullColour);
    EXPECT_EQ(bitmap.GetWidth(), 3); // kept
    MvwxRgbaBitmap missing("/nonexistent/none.png");
    EXPECT_FALSE(missing.GetBitmap().IsOk());
    wxRemoveFile(path);
}

TEST_F(MvwxButtons, ColorButtonRecoloursItsTemplates)
{
    wxImage source(22, 22);
    source.SetRGB(wxRect(0, 0, 22, 22), 3, 3, 3);
    source.InitAlpha();
    // The template is an opaque frame 4 pixels wide around a transparent middle of 14 by 14, x and
    // y from 4 to 17. Pixel (10, 10) below stands for the middle, (1, 1) and (0, 0) for the frame.
    for (int y = 4; y < 18; ++y)
        for (int x = 4; x < 18; ++x)
            source.SetAlpha(x, y, 0);
    const wxString path = wxFileName::CreateTempFileName("mvorder") + ".png";
    ASSERT_TRUE(source.SaveFile(path, wxBITMAP_TYPE_PNG));
    auto* button = new MvwxColorButton(panel, 201, wxSize(22, 22), path, wxColour(3, 3, 3));
    // The chosen colour goes into the transparent middle of every template. The key-coloured frame
    // tells the states apart: as it is in the file for normal, the system's highlight colour for
    // hover and its inactive border colour for disabled.
    button->SetColour(wxColour(10, 120, 230));
    const wxImage normal = button->GetBitmapNormal().ConvertToImage();
    EXPECT_EQ(MvwxPixel(normal, 10, 10), wxColour(10, 120, 230));
    EXPECT_EQ(MvwxPixel(normal, 1, 1), wxColour(3, 3, 3));
    const wxImage hover = button->GetBitmapHover().ConvertToImage();
    const wxColour selection = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    // The colour is rebuilt from its three parts because comparing wxColour values includes alpha,
    // which a system colour may carry.
    EXPECT_EQ(MvwxPixel(hover, 1, 1), wxColour(selection.Red(), selection.Green(), selection.Blue()));
    EXPECT_EQ(MvwxPixel(hover, 10, 10), wxColour(10, 120, 230));
    const wxImage disabled = button->GetBitmapDisabled().ConvertToImage();
    const wxColour border = wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER);
    EXPECT_EQ(MvwxPixel(disabled, 0, 0), wxColour(border.Red(), border.Green(), border.Blue()));
    EXPECT_EQ(MvwxPixel(disabled, 10, 10), wxColour(10, 120, 230));
    EXPECT_FALSE(button->GetBitmapPressed().IsOk());

    // Without its file the button can still be made; it just has no pictures.
    auto* none = new MvwxColorButton(panel, 201, wxSize(22, 22), "/nonexistent/PrintOrder.png", wxColour(3, 3, 3));
    EXPECT_FALSE(none->GetBitmapNormal().IsOk());
    wxRemoveFile(path);
}

} // namespace
