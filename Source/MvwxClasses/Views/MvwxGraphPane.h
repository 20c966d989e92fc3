#pragma once

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/window.h>

#include "MvCore/MvString.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "MvwxClasses/Views/MvGraphInterpreter.h"

class wxGraphicsContext;
class wxImage;

// A pane that draws only from its command text, interpreted anew on every paint. Message
// 4331 appends commands; a left click sends 4332 with its graph coordinates.
class MV_EXPORT MvwxGraphPane : public wxWindow, public MvCommObject {
public:
    static constexpr const char* kClassName = "MvwxGraphPane";

    // Notified of clicks and drags in graph coordinates; no owner needs to install one.
    class MouseListener {
    public:
        virtual ~MouseListener() = default;
        virtual void OnClick(double x, double y) = 0;
        virtual void OnDrag(double x, double y, int verticalMove) = 0;
    };

    MvwxGraphPane(wxWindow* parent, wxWindowID id, const wxSize& size, uint64_t commId);
    ~MvwxGraphPane() override;

    void* Cast(const char* className) override;
    const char* GetClassName() const override;
    void HandleMessage(const MvAppMessage& message) override;

    // Recording operations: each appends one command.
    void AddCommand(const MvString& command);
    void Clear();
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void DrawPoint(double x, double y);
    void FillRect(double x0, double y0, double x1, double y1);
    void DrawText(const MvString& text, double x, double y);
    void SetColour(int red, int green, int blue);
    void SetBackgroundColour(int red, int green, int blue, int opacity);
    using wxWindow::SetBackgroundColour;
    void SetLineWidth(int width);
    void SetFontSize(int size);
    void SetFontWeight(int weight);
    void SetTextAlignment(int horizontal, int vertical);
    void SetTextRotation(int degrees);
    void SetRange(double x0, double y0, double x1, double y1);
    void Clip(int x0, int y0, int x1, int y1);
    void Unclip();
    // Mode 0 the whole pane, 1 a fixed rectangle, 2 fixed left and top with fixed
    // distances to the right and bottom edges.
    void SetDomain(int left, int bottom, int right, int top, int mode);

    void Redraw();
    // Raises MvErr::PtrInvalid when the file does not exist.
    void SetBackgroundImage(const MvString& fileName);
    void SetBackgroundImagePosition(double x, double y);
    void SetBackgroundImageSize(int width, int height);

    double PixelToGraphX(int column) const;
    double PixelToGraphY(int row) const;
    int GraphToPixelX(double x) const;
    int GraphToPixelY(double y) const;

    virtual void DrawBackground(wxGraphicsContext* context);
    virtual void DrawGrid(wxGraphicsContext* context);

    // Paints the pane as OnPaint does, into a bitmap of the pane's size.
    wxBitmap PaintToBitmap();
    // The domain as the next paint uses it.
    void RecomputeDomain();

    const MvString& GetCommands() const { return mCommands; }
    const MvGraphState& GetState() const { return mState; }
    MvGraphState& GetState() { return mState; }
    int GetDomainMode() const { return mDomainMode; }
    bool HasBackgroundImage() const;

    MouseListener* mouseListener = nullptr;

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    void OnSize(wxSizeEvent& event);

private:
    struct BackgroundImage {
        wxImage* image = nullptr;
        double x = 0, y = 0;
        int width = 0, height = 0;
    };

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void FreeImage();
    void SyncPaneSize();

    BackgroundImage* mImage = nullptr;
    MvString mCommands;
    MvGraphState mState;
    MvGraphInterpreter mInterpreter;
    int mRightInset = 0, mBottomInset = 0;
    int mDomainMode = 0;
    wxBrush mBrush{wxColour(0, 0, 0, 255), wxBRUSHSTYLE_SOLID};
    wxPen mPen{wxColour(0, 0, 0, 255), 1, wxPENSTYLE_SOLID};
    wxFont mFont;
    int mLastDragX = 0, mLastDragY = 0;

    wxDECLARE_EVENT_TABLE();
};
