// The 3D colour pane on the toolkit's GL canvas under the virtual X server, with Mesa's
// software renderer.
#include "MvwxClasses/GL/Mvwx3DColorPane.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "MvCore/MvError.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/GL/GLCamera.h"
#include "MvwxClasses/GL/GLLegacyHelper.h"
#include "MvwxClasses/GL/GLShaderHelper.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvTestSupport.h"
#include "MvwxGLRecorder.h"
#include "MvwxTestSupport.h"

namespace {
class PaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "3D", wxDefaultPosition, wxSize(240, 200));
        pane = Mvwx3DColorPane::Create(frame, wxID_ANY, wxSize(200, 160), 777);
    }
    void TearDown() override { frame->Destroy(); MvwxPump(50); }
    void ShowAndWait()
    {
        frame->Show();
        ASSERT_TRUE(MvwxWaitFor([&] { return pane->GetBackEnd() != nullptr; }));
    }
    void Send(int32_t id, uint64_t param, const std::string& text = {})
    {
        pane->HandleMessage(MvAppMessage(id, 777, param, MvString(text.c_str()), 0));
    }
    wxFrame* frame = nullptr;
    Mvwx3DColorPane* pane = nullptr;
};

bool FixedFunctionOnly()
{
    const char* v = std::getenv("MESA_GL_VERSION_OVERRIDE");
    return v && std::strcmp(v, "2.1") == 0;
}

bool Near(const wxColour& c, int r, int g, int b, int tolerance = 3)
{
    return std::abs(c.Red() - r) <= tolerance && std::abs(c.Green() - g) <= tolerance &&
           std::abs(c.Blue() - b) <= tolerance;
}
}  // namespace

TEST_F(PaneTest, PendingStateReachesTheBackEndAtTheFirstPaint)
{
    EXPECT_EQ(pane->CommId, 777u);
    pane->SetMaxPointSize(10);
    pane->SetPointSize(4);
    pane->SetZoomPercent(20);
    Send(MvColorSetData, 0, MvwxPointHex({{255, 0, 0, 0.5f, 0.5f, 0.5f}, {0, 0, 255, 0.9f, 0.9f, 0.9f}}));
    Send(MvColor3DHide, 0, "1");
    EXPECT_EQ(pane->GetBackEnd(), nullptr);
    EXPECT_EQ(pane->GetPointSize(), 4.0f);
    EXPECT_EQ(pane->GetZoomPercent(), 20.0f);
    ShowAndWait();
    GLHelper* h = pane->GetBackEnd();
    // llvmpipe gives a core context; with the version held at 2.1 the core context fails
    // and the same canvas gets the fixed-function back end.
    if (FixedFunctionOnly())
        ASSERT_NE(dynamic_cast<GLLegacyHelper*>(h), nullptr);
    else
        ASSERT_NE(dynamic_cast<GLShaderHelper*>(h), nullptr);
    EXPECT_EQ(h->GetPointCount(), 2);
    EXPECT_TRUE(h->IsHidden(1));
    EXPECT_EQ(pane->GetPointSize(), 4.0f);
    EXPECT_NEAR(pane->GetZoomPercent(), 20.0f, 1e-4);
    EXPECT_EQ(pane->CommId, 777u);
}

TEST_F(PaneTest, KnownCloudIsDrawnAndPicked)
{
    ShowAndWait();
    pane->SetMaxPointSize(10);
    Send(MvColorSetData, 0, MvwxPointHex({{255, 0, 0, 0.5f, 0.5f, 0.5f}}));
    pane->SetPointSize(10);
    Send(MvView3DColorMode, 2);  // colours without lighting
    Send(MvView3DToggleOption, kGLFlagGrid);
    const wxImage frameImage = pane->CaptureFrame();
    ASSERT_TRUE(frameImage.IsOk());
    MvwxSaveArtefact(frameImage, "Mvwx3DColorPane-cloud.png");
    const int w = frameImage.GetWidth(), hgt = frameImage.GetHeight();
    // The background grey 192 in the corner, the point's colour where the centre of the
    // cube projects: the middle of the viewport.
    EXPECT_TRUE(Near(MvwxPixel(frameImage, 1, 1), 192, 192, 192));
    EXPECT_TRUE(Near(MvwxPixel(frameImage, w / 2, hgt / 2), 255, 0, 0))
        << MvwxPixel(frameImage, w / 2, hgt / 2).GetAsString().ToStdString();

    // The index-colour pick finds the point at the centre, nothing on the background.
    GLHelper* h = pane->GetBackEnd();
    EXPECT_EQ(h->PickByColour(w / 2, hgt / 2), 0);
    EXPECT_EQ(h->PickByColour(2, 2), -1);

    // A hidden point is neither drawn nor picked.
    Send(MvColor3DHide, 0, "0");
    const wxImage hidden = pane->CaptureFrame();
    EXPECT_FALSE(Near(MvwxPixel(hidden, w / 2, hgt / 2), 255, 0, 0));
    EXPECT_EQ(h->PickByColour(w / 2, hgt / 2), -1);
}

TEST_F(PaneTest, SceneQuadAndLongPointRunReachTheScreen)
{
    ShowAndWait();
    Send(MvView3DToggleOption, kGLFlagGrid);  // no frame over the centre
    // A face-on quad, unculled: as the triangles (A, B, C) and (A, C, D) it fills its
    // bounding box; a wrong split would leave a triangle of background inside.
    Send(MvView3DGraphCmds, 0,
         "glDisable CULL_FACE o 255 q 255 0 255 0.1 0.1 0.5 255 0 255 0.9 0.1 0.5 255 0 255 0.9 0.9 0.5 "
         "255 0 255 0.1 0.9 0.5");
    const wxImage quad = pane->CaptureFrame();
    ASSERT_TRUE(quad.IsOk());
    MvwxSaveArtefact(quad, "Mvwx3DColorPane-quad");
    const int w = quad.GetWidth(), hgt = quad.GetHeight();
    int x0 = w, x1 = -1, y0 = hgt, y1 = -1;
    for (int y = 0; y < hgt; ++y)
        for (int x = 0; x < w; ++x)
            if (Near(MvwxPixel(quad, x, y), 255, 0, 255))
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_GT(x1 - x0, 10);
    ASSERT_GT(y1 - y0, 10);
    int holes = 0;
    for (int y = y0 + 2; y <= y1 - 2; ++y)
        for (int x = x0 + 2; x <= x1 - 2; ++x)
            holes += !Near(MvwxPixel(quad, x, y), 255, 0, 255);
    EXPECT_EQ(holes, 0);

    // 70,000 points in one run: the last one, at the centre, lies past the first batch.
    Send(MvView3DGraphCmds, 0, "");
    std::string run = "ps 2 c 0 0 255 ";
    run.reserve(70000 * 20);
    for (int i = 0; i < 69999; ++i)
        run += "p 0.3 0.3 0.3 ";
    run += "c 0 255 0 p 0 0 0";
    Send(MvView3DGraphCmds, 0, run);
    const wxImage points = pane->CaptureFrame();
    MvwxSaveArtefact(points, "Mvwx3DColorPane-run");
    int green = 0;
    for (int y = hgt / 2 - 3; y <= hgt / 2 + 3; ++y)
        for (int x = w / 2 - 3; x <= w / 2 + 3; ++x)
            green += Near(MvwxPixel(points, x, y), 0, 255, 0, 40);
    EXPECT_GT(green, 0);
    if (auto* shader = dynamic_cast<GLShaderHelper*>(pane->GetBackEnd())) {
        EXPECT_EQ(shader->GetSceneBatches().GetSize(), 2);
    }
}

namespace {
uint32_t gNow = 1000;
uint32_t TestClock() { return gNow; }

std::string gShotPath;
int gShotWidth = 0;
bool gShotOneColour = true;
void CatchShot(const MvString& path, int width, int height, const uint8_t* rgb)
{
    gShotPath = path.c_str();
    gShotWidth = width;
    gShotOneColour = true;
    for (int i = 3; i < width * height * 3; ++i)
        if (rgb[i] != rgb[i % 3])
            gShotOneColour = false;
}

void Mouse(Mvwx3DColorPane* pane, wxEventType type, int x, int y, bool left)
{
    wxMouseEvent e(type);
    e.SetEventObject(pane);
    e.m_x = x;
    e.m_y = y;
    e.m_leftDown = left;
    e.SetAltDown(true);  // no hover pick: the pointer of the X server is elsewhere
    pane->ProcessWindowEvent(e);
}
}  // namespace

TEST_F(PaneTest, SpinStartsOnlyOnAQuickReleaseAfterADrag)
{
    ShowAndWait();
    const Mvwx3DColorPane::Clock old = Mvwx3DColorPane::SetClock(TestClock);
    Send(MvColorSetData, 0, MvwxPointHex({{255, 0, 0, 0.5f, 0.5f, 0.5f}}));
    struct Case {
        const char* what;
        int dragPixels;
        uint32_t waitMs;
        bool spins;
    };
    const Case cases[] = {{"quick release after a drag", 12, 100, true},
                          {"release 150 ms after the last motion", 12, 150, false},
                          {"click without motion", 0, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mouse(pane, wxEVT_LEFT_DOWN, 100, 80, true);
        EXPECT_FALSE(pane->IsSpinTimerRunning());
        if (c.dragPixels) {
            Mouse(pane, wxEVT_MOTION, 100 + c.dragPixels / 2, 80, true);
            Mouse(pane, wxEVT_MOTION, 100 + c.dragPixels, 82, true);
        }
        gNow += c.waitMs;
        Mouse(pane, wxEVT_LEFT_UP, 100 + c.dragPixels, 82, false);
        EXPECT_EQ(pane->IsSpinTimerRunning(), c.spins);
        gNow += 1000;
    }
    // A drag whose last step crept by a pixel is over with the release: nothing turns on.
    Mouse(pane, wxEVT_LEFT_DOWN, 100, 80, true);
    Mouse(pane, wxEVT_MOTION, 112, 80, true);
    Mouse(pane, wxEVT_MOTION, 113, 80, true);
    gNow += 20;
    Mouse(pane, wxEVT_LEFT_UP, 113, 80, false);
    EXPECT_FALSE(pane->IsSpinTimerRunning());
    gNow += 1000;
    // The next press stops the spin.
    Mouse(pane, wxEVT_LEFT_DOWN, 100, 80, true);
    Mouse(pane, wxEVT_MOTION, 110, 80, true);
    gNow += 20;
    Mouse(pane, wxEVT_LEFT_UP, 110, 80, false);
    ASSERT_TRUE(pane->IsSpinTimerRunning());
    // While spinning no hover pick is made.
    EXPECT_EQ(pane->PickAtMouse(), -1);
    Mouse(pane, wxEVT_LEFT_DOWN, 110, 80, true);
    EXPECT_FALSE(pane->IsSpinTimerRunning());
    Mouse(pane, wxEVT_LEFT_UP, 110, 80, false);

    // The spin turns the view by the last drag step each tick and stops a minute after
    // the last drag; the tick after 60 s still turns.
    Mouse(pane, wxEVT_LEFT_DOWN, 100, 80, true);
    Mouse(pane, wxEVT_MOTION, 110, 80, true);
    const uint32_t dragged = gNow;
    gNow += 20;
    Mouse(pane, wxEVT_LEFT_UP, 110, 80, false);
    ASSERT_TRUE(pane->IsSpinTimerRunning());
    wxTimer other;
    wxTimerEvent tick(other);
    const float* rotation = pane->GetBackEnd()->Camera().GetRotation();
    const std::vector<float> before(rotation, rotation + 4);
    gNow = dragged + 60000;
    pane->ProcessWindowEvent(tick);
    EXPECT_TRUE(pane->IsSpinTimerRunning());
    gNow = dragged + 60001;
    pane->ProcessWindowEvent(tick);
    EXPECT_FALSE(pane->IsSpinTimerRunning());
    EXPECT_NE(std::vector<float>(rotation, rotation + 4), before);
    Mvwx3DColorPane::SetClock(old);
}

// A cloud too large to draw in one go shows a coarse picture at once and the full one
// once the view rests, drawn in parts; a change meanwhile starts over with a coarse one;
// when the full picture stands the pane draws nothing more.
TEST_F(PaneTest, LargeCloudsShowACoarsePictureFirstAndThenRest)
{
    ShowAndWait();
    auto* shader = dynamic_cast<GLShaderHelper*>(pane->GetBackEnd());
    if (!shader)
        GTEST_SKIP() << "the fixed-function back end draws every frame whole";
    std::vector<GLPointRecord> points;
    for (int i = 0; i < 4000; ++i)
        points.push_back({float(i % 256), 128, 64, float(i % 17) / 16, float(i % 13) / 12, float(i % 11) / 10});
    Send(MvColorSetData, 0, MvwxPointHex(points));
    ASSERT_TRUE(shader->IsDrawnInParts());
    pane->Refresh();
    pane->Update();
    const unsigned frames = pane->GetFrameCount(), full = pane->GetFullFrameCount();
    EXPECT_GE(frames, 1u);
    // A change before the full picture is done: coarse again, the full one later.
    pane->Refresh();
    pane->Update();
    EXPECT_EQ(pane->GetFullFrameCount(), full);
    ASSERT_TRUE(MvwxWaitFor([&] { return pane->GetFullFrameCount() > full; }, 30000));
    // Resting: no more pictures.
    const unsigned rested = pane->GetFrameCount();
    MvwxPump(1000);
    EXPECT_EQ(pane->GetFrameCount(), rested);
    // The full picture shows the points' colour, the grey background around them.
    const wxImage frame = pane->CaptureFrame();
    bool coloured = false;
    for (int y = 0; y < frame.GetHeight() && !coloured; ++y)
        for (int x = 0; x < frame.GetWidth() && !coloured; ++x)
            coloured = !Near(MvwxPixel(frame, x, y), 192, 192, 192, 8);
    EXPECT_TRUE(coloured);
}

TEST_F(PaneTest, CtrlSWritesTheFrameAsScreenshot)
{
    ShowAndWait();
    Send(MvColorSetData, 0, MvwxPointHex({{255, 0, 0, 0.5f, 0.5f, 0.5f}}));
    pane->CaptureFrame();
    const GLHelper::ScreenshotWriter old = GLHelper::SetScreenshotWriter(CatchShot);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'S';
    key.SetControlDown(true);
    key.SetEventObject(pane);
    gShotPath.clear();
    pane->ProcessWindowEvent(key);
    GLHelper::SetScreenshotWriter(old);
    EXPECT_NE(gShotPath.find("View3D-Screenshot-"), std::string::npos) << gShotPath;
    EXPECT_EQ(gShotWidth, pane->GetClientSize().x);
    EXPECT_FALSE(gShotOneColour);

    // The real writer: a PNG of the frame in the documents folder, here one of the test's.
    MvTempDir home;
    const char* oldDocuments = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string keptDocuments = oldDocuments ? oldDocuments : "";
    setenv("XDG_DOCUMENTS_DIR", home.Path().c_str(), 1);
    const std::filesystem::path documents =
        std::filesystem::path(MvFileSpec(MvString("x"), MvFolder::Documents).GetPath().c_str()).parent_path();
    EXPECT_EQ(documents, home.Path());
    const auto shots = [&] {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(documents))
            if (entry.path().filename().string().rfind("View3D-Screenshot-", 0) == 0)
                found.push_back(entry.path());
        return found;
    };
    pane->ProcessWindowEvent(key);
    if (oldDocuments)
        setenv("XDG_DOCUMENTS_DIR", keptDocuments.c_str(), 1);
    else
        unsetenv("XDG_DOCUMENTS_DIR");
    const std::vector<std::filesystem::path> written = shots();
    ASSERT_EQ(written.size(), 1u) << documents;
    EXPECT_EQ(written[0].extension(), ".png");
    wxImage png;
    ASSERT_TRUE(png.LoadFile(written[0].string(), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(png.GetSize(), pane->GetClientSize() * pane->GetContentScaleFactor());
}

// Frame times of the fixed-function back end; run by hand with
// --gtest_also_run_disabled_tests, the figures go to the test's output.
TEST_F(PaneTest, DISABLED_FrameTimes)
{
    ShowAndWait();
    pane->SetMaxPointSize(10);
    for (int count : {1000, 5000}) {
        std::vector<GLPointRecord> points;
        for (int i = 0; i < count; ++i)
            points.push_back({float(i % 256), float(i * 7 % 256), float(i * 13 % 256), float(i % 17) / 17,
                              float(i % 19) / 19, float(i % 23) / 23});
        Send(MvColorSetData, 0, MvwxPointHex(points));
        for (int mode : {3, 1, 2}) {  // points, cubes, spheres
            Send(MvView3DMode, uint64_t(mode));
            pane->CaptureFrame();  // compiles the list
            const auto start = std::chrono::steady_clock::now();
            const int frames = 10;
            for (int f = 0; f < frames; ++f)
                pane->CaptureFrame();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
            const auto pickStart = std::chrono::steady_clock::now();
            for (int f = 0; f < frames; ++f)
                pane->GetBackEnd()->PickByColour(100, 80);
            const double pickMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pickStart).count() / frames;
            std::printf("points %d mode %d: frame %.2f ms, colour pick %.2f ms\n", count, mode, ms, pickMs);
        }
    }
}

namespace {
// A pane that keeps what it sends to the library.
class SendingPane : public Mvwx3DColorPane {
public:
    using Mvwx3DColorPane::Mvwx3DColorPane;
    uint32_t SendToApp(const MvAppMessage& message) override
    {
        sent.push_back(message);
        return 0;
    }
    std::vector<MvAppMessage> sent;
};
}  // namespace

TEST(Mvwx3DColorPane, OneSelectionReportPerMouseEventWithoutAlt)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "3D", wxDefaultPosition, wxSize(240, 200));
    auto* pane = new SendingPane(frame, wxID_ANY, wxSize(200, 160), 4242);
    // Without a back end the events are swallowed.
    wxMouseEvent early(wxEVT_MOTION);
    pane->ProcessWindowEvent(early);
    EXPECT_TRUE(pane->sent.empty());
    frame->Show();
    ASSERT_TRUE(MvwxWaitFor([&] { return pane->GetBackEnd() != nullptr; }));
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        pane->sent.clear();
        for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOUSEWHEEL}) {
            wxMouseEvent e(type);
            e.m_x = 50;
            e.m_y = 40;
            e.SetAltDown(alt);
            pane->ProcessWindowEvent(e);
        }
        if (alt) {
            EXPECT_TRUE(pane->sent.empty());
            continue;
        }
        ASSERT_EQ(pane->sent.size(), 4u);
        for (const MvAppMessage& m : pane->sent) {
            EXPECT_EQ(m.Id, MvColorSelection);
            EXPECT_EQ(m.Target, 4242u);
            EXPECT_EQ(m.Param, uint64_t(-1));  // no points: nothing under the pointer
            EXPECT_EQ(m.Param2, 0u);
        }
    }
    frame->Destroy();
    MvwxPump(50);
}

namespace {
void Motion(Mvwx3DColorPane* pane, wxEventType type, int x, int y)
{
    wxMouseEvent e(type);
    e.SetEventObject(pane);
    e.m_x = x;
    e.m_y = y;
    e.m_leftDown = type == wxEVT_LEFT_DOWN;
    pane->ProcessWindowEvent(e);
}
}  // namespace

TEST(Mvwx3DColorPane, MotionsBeforeAPaintShareOnePick)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "3D", wxDefaultPosition, wxSize(240, 200));
    auto* pane = new SendingPane(frame, wxID_ANY, wxSize(200, 160), 4243);
    int paints = 0;
    auto countPaint = [&paints](wxPaintEvent& e) {
        ++paints;
        e.Skip();
    };
    pane->Bind(wxEVT_PAINT, countPaint);
    frame->Show();
    ASSERT_TRUE(MvwxWaitFor([&] { return pane->GetBackEnd() != nullptr; }));
    pane->SetMaxPointSize(10);
    pane->SetPointData(MvwxPointHex({{255, 0, 0, 0.5f, 0.5f, 0.5f}}).c_str());
    pane->SetPointSize(10);
    // The pointer of the X server over the point in the middle.
    const wxSize size = pane->GetClientSize();
    pane->WarpPointer(size.x / 2, size.y / 2);
    ASSERT_TRUE(MvwxWaitFor([&] { return pane->PickAtMouse() == 0; }));
    MvwxPump(100);

    pane->sent.clear();
    paints = 0;
    const unsigned picks = pane->GetHoverPickCount();
    for (int i = 0; i < 5; ++i)
        Motion(pane, wxEVT_MOTION, 90 + i, 80);
    EXPECT_EQ(pane->GetHoverPickCount(), picks);
    EXPECT_TRUE(pane->sent.empty());
    ASSERT_TRUE(MvwxWaitFor([&] { return pane->sent.size() == 5; }));
    MvwxPump(100);
    EXPECT_EQ(pane->GetHoverPickCount(), picks + 1);
    EXPECT_EQ(paints, 1);
    for (const MvAppMessage& m : pane->sent) {
        EXPECT_EQ(m.Id, MvColorSelection);
        EXPECT_EQ(m.Param, 0u);  // the point under the pointer
    }
    EXPECT_EQ(pane->GetBackEnd()->GetPickedIndex(), 0);

    // Another event first sends the reports of the waiting motions, in order.
    pane->sent.clear();
    Motion(pane, wxEVT_MOTION, 95, 80);
    Motion(pane, wxEVT_MOTION, 96, 80);
    Motion(pane, wxEVT_LEFT_DOWN, 96, 80);
    EXPECT_EQ(pane->sent.size(), 3u);
    EXPECT_EQ(pane->GetHoverPickCount(), picks + 3);
    Motion(pane, wxEVT_LEFT_UP, 96, 80);
    EXPECT_EQ(pane->sent.size(), 4u);
    MvwxPump(100);
    EXPECT_EQ(pane->sent.size(), 4u);

    pane->Unbind(wxEVT_PAINT, countPaint);
    frame->Destroy();
    MvwxPump(50);
}

namespace {
// The application object whose exception handler the pane reaches.
class ExceptionRecorder : public wxApp {
public:
    bool OnExceptionInMainLoop() override
    {
        try {
            throw;
        } catch (const MvError& e) {
            codes.push_back(e.GetCode());
        } catch (...) {
            codes.push_back(-1);
        }
        return true;
    }
    std::vector<int> codes;
};

// Takes the camera out of a back end and puts it back.
struct CameraSwap : GLHelper {
    static void Set(GLHelper& helper, GLCamera* camera) { (helper.*&CameraSwap::SetCamera)(camera); }
};
}  // namespace

TEST_F(PaneTest, BackEndErrorsInHandlersReachTheApplicationAndRepaint)
{
    ShowAndWait();
    Send(MvColorSetData, 0, MvwxPointHex({{255, 0, 0, 0.5f, 0.5f, 0.5f}}));
    GLHelper& h = *pane->GetBackEnd();
    int paints = 0;
    auto countPaint = [&paints](wxPaintEvent& e) {
        ++paints;
        e.Skip();
    };
    pane->Bind(wxEVT_PAINT, countPaint);
    wxAppConsole* const instance = wxApp::GetInstance();
    auto* app = new ExceptionRecorder;
    wxApp::SetInstance(app);
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"drag", [&] {
             wxMouseEvent e(wxEVT_MOTION);
             e.m_leftDown = true;
             e.SetAltDown(true);
             pane->ProcessWindowEvent(e);
         }},
        {"key", [&] {
             wxKeyEvent key(wxEVT_KEY_DOWN);
             key.m_keyCode = '+';  // Ctrl and plus zoom in
             key.SetControlDown(true);
             pane->ProcessWindowEvent(key);
         }},
        {"spin tick", [&] {
             wxTimer other;
             wxTimerEvent tick(other);
             pane->ProcessWindowEvent(tick);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvwxPump(50);
        app->codes.clear();
        paints = 0;
        MvObjectPtr<GLCamera> camera;
        camera.Set(&h.Camera());
        CameraSwap::Set(h, nullptr);
        c.run();
        CameraSwap::Set(h, camera.Detach());
        ASSERT_FALSE(app->codes.empty());
        EXPECT_EQ(app->codes[0], int(MvErr::PtrInvalid));
        EXPECT_TRUE(MvwxWaitFor([&] { return paints > 0; }));
    }
    wxApp::SetInstance(instance);
    delete app;
    wxApp::SetInstance(instance);
    pane->Unbind(wxEVT_PAINT, countPaint);
}
