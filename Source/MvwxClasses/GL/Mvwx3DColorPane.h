#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/glcanvas.h>
#include <wx/image.h>
#include <wx/timer.h>

#include "MvwxClasses/Foundation/MvCommObject.h"
#include "MvwxClasses/GL/GLHelper.h"
#include "MvwxClasses/GL/MvwxGlewApi.h"

// The OpenGL window of the 3D colour view and its endpoint on the message bus. The GL
// context and the drawing back end are made at the first paint, when the canvas is
// realised; until then the pane keeps what its host and the library give it and hands it
// on once a back end exists.
class MV_EXPORT Mvwx3DColorPane : public wxGLCanvas, public MvCommObject {
public:
    // A pane that asks for a core context with the shader back end at its first paint and
    // falls back to a compatibility context with the fixed-function back end.
    static Mvwx3DColorPane* Create(wxWindow* parent, wxWindowID id, const wxSize& size, uint64_t commId);

    Mvwx3DColorPane(wxWindow* parent, wxWindowID id, const wxSize& size, uint64_t commId);
    ~Mvwx3DColorPane() override;

    // A pane fed by its host leaves 3011, 4440 to 4443 and 4447 on the bus: the host hands
    // them on itself, so each acts once.
    bool Accepts(const MvAppMessage& message) override;
    void HandleMessage(const MvAppMessage& message) override;
    void SetFedByHost(bool fed) { mFedByHost = fed; }
    bool IsFedByHost() const { return mFedByHost; }

    void SetPointData(const MvString& hex);
    void SetScene(const MvString& script);
    void SetZoomLimited(bool limited);
    void AddFlags(uint32_t bits, double fieldOfView);
    void SetMaxPointSize(float maximum);
    void SetPointSize(float size);
    float GetPointSize() const;
    void SetZoomPercent(float percent);
    float GetZoomPercent() const;
    int PickAtMouse();
    void ReloadTrackingSetting();
    void ReloadPolygonModeSetting();
    void ReloadSphereSlicesSetting();
    void OnKeyDown(wxKeyEvent& event);

    // The back end, null before the first paint or when none could be made.
    GLHelper* GetBackEnd() const { return mBackEnd.Get(); }
    bool IsSpinTimerRunning() const { return mSpinTimer.IsRunning(); }
    // Hover picks made so far: motions before one paint share one.
    unsigned GetHoverPickCount() const { return mHoverPicks; }
    // Pictures shown so far, coarse ones included.
    unsigned GetFrameCount() const { return mFrames; }
    // Full pictures shown so far.
    unsigned GetFullFrameCount() const { return mFullFrames; }
    // With the context current: draws a frame and reads it back (top row first). Empty
    // without a back end.
    wxImage CaptureFrame();

    // The millisecond clock of the spin rules; tests install their own. Returns the one
    // installed before.
    using Clock = uint32_t (*)();
    static Clock SetClock(Clock clock);

private:
    // The pending state of the host and the library, kept until a back end exists.
    struct Pending {
        bool zoomLimited = false;
        bool hasZoomLimited = false;
        std::vector<std::pair<uint32_t, double>> flags;
        float maxPointSize = -1.0f;
        float pointSize = -1.0f;
        float zoomPercent = -1.0f;
        bool hasPointData = false;
        MvString pointData;
        bool hasHidden = false;
        MvString hidden;
        bool hasScene = false;
        MvString scene;
    };

    bool EnsureBackEnd();
    // A core 3.3 context with the shader back end; false leaves no context.
    bool TryShaderBackEnd();
    // Adopts the helper, loads its settings, sizes it and hands it the pending state.
    void InstallBackEnd(GLHelper* helper);
    void ApplyPending();
    bool MakeCurrentIfShown();
    int HoverPick(bool refresh = true);
    // Sends the reports of the waiting motions, picking first when the paint has not.
    void SendHoverReports();
    // Runs a back-end step; an error goes to the application's exception handler and,
    // with repaint, the pane repaints.
    template <typename F> void Guarded(F&& f, bool repaint = true);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    // The refine timer's tick: the full picture starts unless the view turns.
    void StartRefine();
    // Draws the next part of the full picture behind a coarse one; the last part shows it.
    // A chain whose generation is not the current one has been replaced.
    void RefineStep(unsigned generation);

    std::unique_ptr<wxGLContext> mContext;
    MvwxGlewApi mGL;
    wxTimer mSpinTimer;
    // A picture drawn coarse is drawn in full this long after the last change.
    wxTimer mRefineTimer;
    bool mRefining = false;  // a full picture is being drawn in parts
    int mRefinePoints = 0;   // points the next part draws, adapted to take kPartMs
    unsigned mRefineGeneration = 0;
    uint32_t mLastDrag = 0;
    int mLastDragStep = 0;  // pixels of the drag's last step
    wxPoint mLastMouse;
    MvObjectPtr<GLHelper> mBackEnd;
    bool mTriedBackEnd = false;
    bool mFedByHost = false;
    Pending mPending;
    // Motions since the last report wait for the next paint, which picks once for all.
    int mWaitingReports = 0;
    bool mReportPicked = false;
    int mReportIndex = -1;
    unsigned mHoverPicks = 0;
    unsigned mFrames = 0;
    unsigned mFullFrames = 0;
};
