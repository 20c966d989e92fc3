// GLEW must come before the toolkit's GL headers.
#include <GL/glew.h>

#include "MvwxClasses/GL/Mvwx3DColorPane.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "MvwxClasses/GL/GLLegacyHelper.h"
#include "MvCore/MvError.h"
#include "MvwxClasses/GL/GLShaderHelper.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"

namespace {
// A button released more than 150 ms after the last drag step counts as a view held still, which
// does not go on turning.
constexpr uint32_t kSpinAfterDragMs = 150;
// About 20 steps a second.
constexpr int kSpinIntervalMs = 50;
// Counted from the last drag, not from the start of the timer.
constexpr uint32_t kSpinLifetimeMs = 60000;
// Pixels the last step of a drag must move for the view to go on turning.
constexpr int kMinSpinStep = 3;
// After a coarse picture the full one follows once the view has rested this long, in
// parts of about this duration with the event loop running between them.
constexpr int kRefineDelayMs = 250;
// RefineStep sizes each part from the time the previous one took, to come near this.
constexpr double kPartMs = 40.0;
// Limits the loops that empty GL's error flags: without a usable context glGetError can report an
// error on each call and would never end them.
constexpr int kMaxDrainedErrors = 10;

// The milliseconds are cut to 32 bits and wrap after about 49 days. Callers subtract unsigned
// values, which stays right across the wrap: 5 minus 4294967291 gives 10.
uint32_t SteadyClock()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Shared by all panes and used for the turning of the view; the parts of a refined picture are
// timed with steady_clock directly.
Mvwx3DColorPane::Clock gClock = SteadyClock;

// Asks for 8 bits of alpha first and settles for a format without it when the display does not
// support that.
wxGLAttributes CanvasAttributes()
{
    wxGLAttributes withAlpha;
    withAlpha.PlatformDefaults().RGBA().MinRGBA(8, 8, 8, 8).Depth(8).DoubleBuffer().EndList();
    if (wxGLCanvas::IsDisplaySupported(withAlpha))
        return withAlpha;
    // Some X visuals carry no alpha; the views never read it back.
    wxGLAttributes plain;
    plain.PlatformDefaults().RGBA().MinRGBA(8, 8, 8, 0).Depth(8).DoubleBuffer().EndList();
    return plain;
}
}  // namespace

// Returns the clock in use before, so a caller can put it back; null restores SteadyClock.
Mvwx3DColorPane::Clock Mvwx3DColorPane::SetClock(Clock clock)
{
    const Clock old = gClock;
    gClock = clock ? clock : SteadyClock;
    return old;
}

Mvwx3DColorPane* Mvwx3DColorPane::Create(wxWindow* parent, wxWindowID id, const wxSize& size, uint64_t commId)
{
    // As a child window the pane is destroyed by its parent, so callers do not delete it.
    return new Mvwx3DColorPane(parent, id, size, commId);
}

// Makes no GL context: that waits until the pane is on screen, and settings made before then
// collect in mPending.
Mvwx3DColorPane::Mvwx3DColorPane(wxWindow* parent, wxWindowID id, const wxSize& size, uint64_t commId) :
    wxGLCanvas(parent, CanvasAttributes(), id, wxDefaultPosition, size, wxFULL_REPAINT_ON_RESIZE | wxSUNKEN_BORDER,
               "GLCanvas"),
    MvCommObject(commId, true)
{
    MvwxSetLastGLError(0);
    // Both timers report to this pane, and OnTimer tells them apart by address.
    mSpinTimer.SetOwner(this);
    mRefineTimer.SetOwner(this);
    Bind(wxEVT_PAINT, &Mvwx3DColorPane::OnPaint, this);
    Bind(wxEVT_SIZE, &Mvwx3DColorPane::OnSize, this);
    Bind(wxEVT_ERASE_BACKGROUND, &Mvwx3DColorPane::OnEraseBackground, this);
    Bind(wxEVT_ACTIVATE, &Mvwx3DColorPane::OnActivate, this);
    Bind(wxEVT_KEY_DOWN, &Mvwx3DColorPane::OnKeyDown, this);
    Bind(wxEVT_TIMER, &Mvwx3DColorPane::OnTimer, this);
    // Every button, motion, wheel and enter or leave event ends in OnMouse, so those that are not
    // motions lead to a pick too.
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                             wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK,
                             wxEVT_AUX1_DOWN, wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK, wxEVT_AUX2_DOWN, wxEVT_AUX2_UP,
                             wxEVT_AUX2_DCLICK, wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,
                             wxEVT_MOUSEWHEEL, wxEVT_MAGNIFY})
        Bind(type, &Mvwx3DColorPane::OnMouse, this);
}

Mvwx3DColorPane::~Mvwx3DColorPane()
{
    // No timer may fire into a pane that is being taken down.
    mSpinTimer.Stop();
    mRefineTimer.Stop();
    // The back end's GL objects go in their own context.
    if (mContext && mBackEnd && IsShownOnScreen())
        SetCurrent(*mContext);
    // Released here in the body, while mContext surely still exists, instead of leaving it to the
    // order in which members are destroyed.
    mBackEnd.Set(nullptr);
}

// Runs a step and keeps its exceptions from passing through the toolkit's event code. Results are
// handed out through captured variables, so a caller presets them to the failure value, such as
// index = -1. With repaint set, a failure also asks for a new picture.
template <typename F> void Mvwx3DColorPane::Guarded(F&& f, bool repaint)
{
    try {
        f();
    } catch (...) {
        // A failing back-end step ends in the application's handler; the view goes on.
        if (wxTheApp) {
            try {
                // Must be called inside the catch block, because an override can rethrow the
                // current exception to inspect it. A false result asks to leave the main loop.
                if (!wxTheApp->OnExceptionInMainLoop())
                    wxTheApp->ExitMainLoop();
            } catch (const std::exception& e) {
                // The handler may throw as well; that ends here and goes to the debug log.
                wxLogDebug("3D view: %s", e.what());
            } catch (...) {
                wxLogDebug("3D view: unknown error");
            }
        }
        if (repaint)
            Refresh();
    }
}

// Makes the back end at most once. A pane not yet on screen does not use up the attempt, but after
// a failed one later calls return false without trying again.
bool Mvwx3DColorPane::EnsureBackEnd()
{
    if (mTriedBackEnd)
        return bool(mBackEnd);
    if (!IsShownOnScreen())
        return false;
    // Set before the work starts, so a failure or exception is not repeated at each paint.
    mTriedBackEnd = true;
    MvwxSetLastGLError(0);
    if (TryShaderBackEnd())
        return true;
    // The fixed-function pipeline on a compatibility context of the same canvas.
    mContext = std::make_unique<wxGLContext>(this);
    if (!mContext->IsOK() || !SetCurrent(*mContext)) {
        mContext.reset();
        return false;
    }
    // The loader runs again because entry points found for the core context need not hold for this
    // one.
    MvwxGlewApi::InitLoader();
    for (int i = 0; i < kMaxDrainedErrors && glGetError() != GL_NO_ERROR; ++i) {
    }
    InstallBackEnd(new GLLegacyHelper(mGL));
    return bool(mBackEnd);
}

// Tries a core 3.3 context with the shader back end. On false, mContext is empty and the last GL
// error is cleared, ready for the compatibility context.
bool Mvwx3DColorPane::TryShaderBackEnd()
{
    wxGLContextAttrs attrs;
    attrs.PlatformDefaults().CoreProfile().OGLVersion(3, 3).EndList();
    // Held locally until the entry points are known to be there; an early return destroys it.
    auto context = std::make_unique<wxGLContext>(this, nullptr, &attrs);
    if (!context->IsOK() || !SetCurrent(*context))
        return false;
    if (!MvwxGlewApi::InitLoader() || !MvwxGlewApi::HasShaderEntryPoints())
        return false;
    for (int i = 0; i < kMaxDrainedErrors && glGetError() != GL_NO_ERROR; ++i) {
    }
    // The context must outlive the helper built below, so it moves to the member first and is
    // reset only after the helper is gone.
    mContext = std::move(context);
    try {
        MvObjectPtr<GLHelper> helper;
        helper.Adopt(new GLShaderHelper(mGL));
        // The helper's constructor does not throw when a program fails to build, so GL's error
        // flag and the stored last error both have to be clean.
        if (glGetError() == GL_NO_ERROR && MvwxGetLastGLError() == 0) {
            // Detach gives up the local pointer's ownership and InstallBackEnd adopts it;
            // otherwise the helper would be released at the end of this block.
            InstallBackEnd(helper.Detach());
            return true;
        }
    } catch (const MvError& e) {
        wxLogDebug("3D view: shader back end: %s", e.GetMessage() ? e.GetMessage() : "failed");
    }
    // The helper went with the core context current; the compatibility context follows.
    for (int i = 0; i < kMaxDrainedErrors && glGetError() != GL_NO_ERROR; ++i) {
    }
    mContext.reset();
    MvwxSetLastGLError(0);
    return false;
}

// Takes ownership of the helper and brings it up to date: stored settings first, then the size,
// then what callers asked for before it existed.
void Mvwx3DColorPane::InstallBackEnd(GLHelper* helper)
{
    mBackEnd.Adopt(helper);
    mLastDrag = 0;
    mBackEnd->LoadTrackingSetting();
    mBackEnd->LoadPolygonModeSetting();
    mBackEnd->LoadSphereSlicesSetting();
    // The client size times the scale factor: 400 x 300 at scale 2 resizes the back end to 800 x
    // 600.
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    mBackEnd->Resize(size.x, size.y);
    ApplyPending();
}

void Mvwx3DColorPane::ApplyPending()
{
    // The values are moved out and the store is reset before the first is applied, so none is
    // applied twice if a step throws.
    Pending p = std::move(mPending);
    mPending = Pending();
    GLHelper& h = *mBackEnd;
    if (p.hasZoomLimited)
        h.SetZoomLimited(p.zoomLimited);
    // Replayed one by one in the order of the calls, each with its own field of view.
    for (const auto& [bits, fov] : p.flags)
        h.AddFlags(bits, fov);
    // The maximum goes in before the size it bounds. A negative size or zoom below counts as not
    // set.
    if (p.maxPointSize > 0.0f)
        h.SetMaxPointSize(p.maxPointSize);
    if (p.hasPointData)
        h.SetPointData(p.pointData);
    if (p.pointSize >= 0.0f)
        h.SetPointSize(p.pointSize);
    if (p.hasHidden)
        h.SetHiddenPoints(p.hidden);
    if (p.hasScene)
        h.SetScene(p.scene);
    if (p.zoomPercent >= 0.0f)
        h.SetZoomPercent(p.zoomPercent);
}

// IsShown looks at the pane's own flag, not at its parents as IsShownOnScreen does, so a pane on a
// hidden page can still pass.
bool Mvwx3DColorPane::MakeCurrentIfShown()
{
    if (!mContext || !IsShown())
        return false;
    SetCurrent(*mContext);
    return true;
}

bool Mvwx3DColorPane::Accepts(const MvAppMessage& message)
{
    // A pane fed by its host refuses these messages. Hiding points and scene scripts are not in
    // the list and still go through the base class's test.
    if (mFedByHost) {
        switch (message.Id) {
        case MvColorSetData:
        case MvView3DBiggerPoints:
        case MvView3DSmallerPoints:
        case MvView3DColorMode:
        case MvView3DToggleOption:
        case MvView3DMode:
            return false;
        default:
            break;
        }
    }
    return MvCommObject::Accepts(message);
}

void Mvwx3DColorPane::HandleMessage(const MvAppMessage& message)
{
    const int32_t id = message.GetId();
    // Three kinds of message are kept for later, the newest of each replacing the one before; the
    // others have no effect yet.
    if (!mBackEnd) {
        // Before the first paint the data waits for the back end.
        if (id == MvColorSetData)
            SetPointData(message.Text);
        else if (id == MvColor3DHide)
            mPending.hasHidden = true, mPending.hidden = message.Text;
        else if (id == MvView3DGraphCmds)
            SetScene(message.Text);
        return;
    }
    GLHelper& h = *mBackEnd;
    switch (id) {
    case MvColorSetData:
        SetPointData(message.Text);
        break;
    case MvColor3DHide:
        h.SetHiddenPoints(message.Text);
        Refresh();
        // Update paints at once instead of waiting for the event loop.
        Update();
        break;
    case MvView3DBiggerPoints:
        h.MultiplyPointSize(1.5f);
        Refresh();
        break;
    case MvView3DSmallerPoints:
        h.DividePointSize(1.5f);
        Refresh();
        break;
    case MvView3DColorMode:
        // The shader back end keeps GL objects for lighting, modes and flags, so its context is
        // made current before such a change.
        MakeCurrentIfShown();
        h.SetLightingMode(message.GetParamInt());
        Refresh();
        break;
    case MvView3DToggleOption:
        MakeCurrentIfShown();
        h.ToggleFlags(uint32_t(message.GetParamInt()));
        Refresh();
        break;
    case MvView3DGraphCmds:
        SetScene(message.Text);
        break;
    case MvView3DMode:
        MakeCurrentIfShown();
        h.SetPointMode(message.GetParamInt());
        Refresh();
        break;
    default:
        break;
    }
}

void Mvwx3DColorPane::SetPointData(const MvString& hex)
{
    if (!mBackEnd) {
        mPending.hasPointData = true;
        mPending.pointData = hex;
        return;
    }
    MakeCurrentIfShown();
    mBackEnd->SetPointData(hex);
    // A pane not on screen takes the data without painting.
    if (IsShownOnScreen()) {
        Refresh();
        Update();
    }
}

void Mvwx3DColorPane::SetScene(const MvString& script)
{
    if (!mBackEnd) {
        mPending.hasScene = true;
        mPending.scene = script;
        return;
    }
    MakeCurrentIfShown();
    mBackEnd->SetScene(script);
    Refresh();
    Update();
}

void Mvwx3DColorPane::SetZoomLimited(bool limited)
{
    if (!mBackEnd) {
        mPending.hasZoomLimited = true;
        mPending.zoomLimited = limited;
        return;
    }
    mBackEnd->SetZoomLimited(limited);
}

void Mvwx3DColorPane::AddFlags(uint32_t bits, double fieldOfView)
{
    if (!mBackEnd) {
        // Each call is queued, since flags add up; the other waiting settings keep just their last
        // value.
        mPending.flags.emplace_back(bits, fieldOfView);
        return;
    }
    mBackEnd->AddFlags(bits, fieldOfView);
    Refresh();
}

void Mvwx3DColorPane::SetMaxPointSize(float maximum)
{
    if (!mBackEnd) {
        mPending.maxPointSize = maximum;
        // Keeps a waiting size within the new maximum: size 8 with maximum 5 becomes 5.
        if (maximum > 0.0f && mPending.pointSize > maximum)
            mPending.pointSize = maximum;
        return;
    }
    mBackEnd->SetMaxPointSize(maximum);
    Refresh();
}

void Mvwx3DColorPane::SetPointSize(float size)
{
    if (!mBackEnd) {
        // Before the back end exists a size is taken only within a known maximum. With maximum 5,
        // a size of 6 is ignored, not cut to 5.
        if (mPending.maxPointSize > 0.0f && size <= mPending.maxPointSize)
            mPending.pointSize = size;
        return;
    }
    mBackEnd->SetPointSize(size);
    Refresh();
}

float Mvwx3DColorPane::GetPointSize() const
{
    // A size not set yet reads as 0.
    if (!mBackEnd)
        return mPending.pointSize > 0.0f ? mPending.pointSize : 0.0f;
    return mBackEnd->GetPointSize();
}

void Mvwx3DColorPane::SetZoomPercent(float percent)
{
    if (!mBackEnd) {
        mPending.zoomPercent = percent;
        return;
    }
    mBackEnd->SetZoomPercent(percent);
    Refresh(false);
}

float Mvwx3DColorPane::GetZoomPercent() const
{
    if (!mBackEnd)
        return mPending.zoomPercent > 0.0f ? mPending.zoomPercent : 0.0f;
    return mBackEnd->GetZoomPercent();
}

// Picks the point under the mouse as it is now, not where an event happened. Returns -1 without
// picking while the view turns, is off screen or has no back end. Exceptions pass on to the
// caller.
int Mvwx3DColorPane::HoverPick(bool refresh)
{
    if (!IsShownOnScreen() || !mBackEnd || mSpinTimer.IsRunning())
        return -1;
    // The pick works in the same scaled pixels as Resize.
    const wxPoint at = ScreenToClient(wxGetMousePosition()) * GetContentScaleFactor();
    int index = -1;
    ++mHoverPicks;
    try {
        if (mContext)
            SetCurrent(*mContext);
        index = mBackEnd->Pick(at.x, at.y);
    } catch (...) {
        // Even a failed pick is followed by a repaint before the exception goes on.
        Refresh();
        throw;
    }
    if (refresh)
        Refresh();
    return index;
}

// Answers each waiting motion with its own message, all carrying one pick: five motions before a
// paint give five messages with the same index.
void Mvwx3DColorPane::SendHoverReports()
{
    // The call queued by a paint finds nothing to do when a mouse event has already sent the
    // reports.
    if (mWaitingReports == 0)
        return;
    // No paint has picked for these motions yet, so the pick is made now.
    if (!mReportPicked) {
        int index = -1;
        Guarded([&] { index = HoverPick(); });
        mReportIndex = index;
    }
    // Copied and reset before sending: a receiver may cause new motions, which then start a count
    // of their own.
    const int count = mWaitingReports;
    const int index = mReportIndex;
    mWaitingReports = 0;
    mReportPicked = false;
    // An index of -1 is widened with its sign, so it arrives as a 64-bit value with all bits set.
    for (int i = 0; i < count; ++i)
        SendToApp(MvAppMessage(MvColorSelection, CommId, uint64_t(int64_t(index)), MvString(), 0));
}

int Mvwx3DColorPane::PickAtMouse() { return HoverPick(); }

void Mvwx3DColorPane::ReloadTrackingSetting()
{
    if (mBackEnd)
        mBackEnd->LoadTrackingSetting();
}

void Mvwx3DColorPane::ReloadPolygonModeSetting()
{
    if (mBackEnd && mBackEnd->LoadPolygonModeSetting())
        Refresh();
}

void Mvwx3DColorPane::ReloadSphereSlicesSetting()
{
    if (!mBackEnd)
        return;
    // New sphere slices can mean new meshes, which are GL buffers of this context.
    MakeCurrentIfShown();
    if (mBackEnd->LoadSphereSlicesSetting())
        Refresh();
}

// Draws the full picture in one go, however large, and reads it back without swapping, so the
// window keeps what it shows. Returns an empty image when there is no back end or no area.
wxImage Mvwx3DColorPane::CaptureFrame()
{
    if (!EnsureBackEnd() || !mContext)
        return wxImage();
    SetCurrent(*mContext);
    mBackEnd->Draw();
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    if (size.x <= 0 || size.y <= 0)
        return wxImage();
    std::vector<uint8_t> rows(size_t(size.x) * size_t(size.y) * 3);
    // By default GL pads each row to a multiple of 4 bytes: a width of 5 would take 16 bytes
    // instead of 15 and run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    wxImage image(size.x, size.y, false);
    uint8_t* out = image.GetData();
    const size_t stride = size_t(size.x) * 3;
    // GL's first row is the bottom one and wxImage's the top one, so rows are copied in reverse:
    // at height 3, row 0 comes from row 2.
    for (int y = 0; y < size.y; ++y)
        std::copy_n(rows.data() + size_t(size.y - 1 - y) * stride, stride, out + size_t(y) * stride);
    return image;
}

void Mvwx3DColorPane::OnPaint(wxPaintEvent&)
{
    // Made even when nothing is drawn: on some platforms a paint event handled without it keeps
    // coming back.
    wxPaintDC dc(this);
    if (!IsShown())
        return;
    if (mWaitingReports > 0 && !mReportPicked && mBackEnd) {
        // The one pick of the motions before this paint; this frame shows its highlight.
        // The reports leave from the event loop, so no library call runs inside a paint.
        int index = -1;
        // Passing false avoids a request for another paint from inside this one.
        Guarded([&] { index = HoverPick(false); }, false);
        mReportPicked = true;
        mReportIndex = index;
        CallAfter(&Mvwx3DColorPane::SendHoverReports);
    }
    // A failing frame asks for no repaint: the next one would fail the same way.
    Guarded(
        [&] {
            if (!EnsureBackEnd())
                return;
            SetCurrent(*mContext);
            // This picture replaces a full one still being drawn.
            mRefining = false;
            // Steps still queued for the old picture carry the old number, and RefineStep drops
            // them.
            ++mRefineGeneration;
            // A picture too large to draw at once shows coarse first, so the window goes
            // on answering; the full one follows in parts once the view rests.
            const bool whole = !mBackEnd->IsDrawnInParts();
            if (whole)
                mBackEnd->Draw();
            else
                mBackEnd->DrawCoarse();
            SwapBuffers();
            ++mFrames;
            if (whole)
                ++mFullFrames;
            else
                mRefineTimer.StartOnce(kRefineDelayMs);
        },
        false);
}

void Mvwx3DColorPane::StartRefine()
{
    // A turning view stays coarse; its next picture asks again.
    if (!mBackEnd || mSpinTimer.IsRunning() || !MakeCurrentIfShown())
        return;
    Guarded(
        [&] {
            // The back end estimates the first part; later ones follow the measured pace.
            mRefinePoints = mBackEnd->GetFirstPartPoints();
            mBackEnd->StartParts();
            // Reached only if StartParts did not throw.
            mRefining = true;
        },
        false);
    if (mRefining)
        RefineStep(mRefineGeneration);
}

// Draws one part and queues the next. The parts gather in the back buffer and are swapped in
// together after the last, so the coarse picture stays visible until then.
void Mvwx3DColorPane::RefineStep(unsigned generation)
{
    if (generation != mRefineGeneration || !mRefining || !mBackEnd || !MakeCurrentIfShown())
        return;
    // A part that fails ends the full picture; the coarse one stays.
    mRefining = false;
    Guarded(
        [&] {
            const auto start = std::chrono::steady_clock::now();
            const bool done = mBackEnd->DrawNextPart(mRefinePoints);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (done) {
                SwapBuffers();
                ++mFrames;
                ++mFullFrames;
                return;
            }
            // The next part as large as takes kPartMs at this one's pace, growing at most twofold.
            const double scaled = double(mRefinePoints) * kPartMs / std::max(ms, 1.0);
            mRefinePoints = int(std::clamp(scaled, 1.0, 2.0 * mRefinePoints));
            mRefining = true;
        },
        false);
    // Between parts the event loop runs: a click or a key is answered before the next one.
    if (mRefining)
        CallAfter(&Mvwx3DColorPane::RefineStep, generation);
}

void Mvwx3DColorPane::OnSize(wxSizeEvent&)
{
    // A size change before the back end exists is not lost, since InstallBackEnd reads the current
    // size.
    if (!mBackEnd)
        return;
    Guarded([&] {
        const wxSize size = GetClientSize() * GetContentScaleFactor();
        MakeCurrentIfShown();
        mBackEnd->Resize(size.x, size.y);
    });
}

// Left empty so the toolkit does not clear the window before each picture, which would flicker.
void Mvwx3DColorPane::OnEraseBackground(wxEraseEvent&) {}

void Mvwx3DColorPane::OnActivate(wxActivateEvent&)
{
    if (mContext)
        SetCurrent(*mContext);
}

void Mvwx3DColorPane::OnKeyDown(wxKeyEvent& event)
{
    if (!mBackEnd)
        return;
    Guarded([&] {
        MakeCurrentIfShown();
        GLKeyEvent key;
        key.keyCode = event.GetKeyCode();
        key.ctrl = event.ControlDown();
        key.alt = event.AltDown();
        // A key the back end does not use is passed on to the toolkit's normal handling.
        if (!mBackEnd->OnKey(key))
            event.Skip();
    });
    Refresh();
}

void Mvwx3DColorPane::OnMouse(wxMouseEvent& event)
{
    if (!mBackEnd)
        return;
    const bool motion = event.GetEventType() == wxEVT_MOTION;
    // The reports keep the order of the events.
    if (!motion || mReportPicked)
        SendHoverReports();
    Guarded([&] {
        GLHelper& h = *mBackEnd;
        const wxSize size = GetClientSize();
        const int x = event.GetX(), y = event.GetY();
        const bool anyDown = event.LeftIsDown() || event.MiddleIsDown() || event.RightIsDown() ||
                             event.Aux1IsDown() || event.Aux2IsDown();
        // Checked first, so Ctrl with any movement zooms, even with no button down.
        if (event.ControlDown() || event.RightIsDown()) {
            h.DragZoom(y, size.y);
            Refresh(false);
        } else if (event.Dragging() || (event.Moving() && anyDown)) {
            mSpinTimer.Stop();
            h.DragRotate(x, size.x, y, size.y);
            Refresh(false);
            mLastDrag = gClock();
            // The larger of the two distances: a move by 2 across and 5 up counts as 5.
            mLastDragStep = std::max(std::abs(x - mLastMouse.x), std::abs(y - mLastMouse.y));
        } else if (event.ButtonDown()) {
            mSpinTimer.Stop();
            h.StopSpin();
        } else if (event.ButtonUp()) {
            // Only a drag let go while it moves goes on turning: one that crept its last
            // step would turn too slowly to see and keep the view drawing for a minute.
            if (h.IsSpinning() && gClock() - mLastDrag < kSpinAfterDragMs && mLastDragStep >= kMinSpinStep)
                mSpinTimer.Start(kSpinIntervalMs, wxTIMER_CONTINUOUS);
        }
        // Stored after the branches above, which measure from the previous position.
        h.SetLastMouse(x, y);
        mLastMouse = wxPoint(x, y);
    });
    // With Alt held the pointer neither picks nor reports.
    if (event.AltDown())
        return;
    if (motion && IsShownOnScreen() && !IsFrozen() && !mSpinTimer.IsRunning()) {
        // Motions before the next paint share the pick that paint makes.
        if (mWaitingReports++ == 0)
            Refresh(false);
        return;
    }
    int index = -1;
    // Clicks, the wheel and motions that cannot wait for a paint are picked and reported at once,
    // with -1 when no pick is made.
    Guarded([&] { index = HoverPick(); });
    SendToApp(MvAppMessage(MvColorSelection, CommId, uint64_t(int64_t(index)), MvString(), 0));
}

void Mvwx3DColorPane::OnTimer(wxTimerEvent& event)
{
    if (&event.GetTimer() == &mRefineTimer) {
        StartRefine();
        return;
    }
    if (!mBackEnd)
        return;
    Guarded([&] {
        // The last step still runs after the timer is stopped.
        if (gClock() - mLastDrag > kSpinLifetimeMs)
            mSpinTimer.Stop();
        MakeCurrentIfShown();
        mBackEnd->SpinStep();
    });
    Refresh(false);
}
