#pragma once

#include <vector>

#include "MvwxClasses/Views/MvwxGraphPane.h"

class MvDataBase;

// Tone-value-increase curves per ink channel over the ink value, with their support
// points, rebuilt from the curve data text into drawing commands.
class MV_EXPORT MvwxTVIGraphPane : public MvwxGraphPane {
public:
    struct ChannelColour {
        int index = 0;
        MvString name;
        wxColour colour;
    };

    MvwxTVIGraphPane(wxWindow* parent, wxWindowID id, const wxSize& size, uint64_t commId);
    ~MvwxTVIGraphPane() override;

    void SetData(const MvString& text);
    // A second curve text in the multi-curve form (the tone value dialogs' reference
    // curves), drawn beneath the first set, so that the measured curves keep their inks'
    // colours where both run alike; kept until replaced.
    void SetSecondCurveData(const MvString& text);
    const MvString& GetSecondCurveData() const { return mSecondData; }
    void SetMessage(const MvString& text, double x, double y);
    void SetYAxisTitle(const MvString& title);
    // Equal values give 0 to 30; shown at the next rebuild.
    void SetYRange(int minimum, int maximum);
    int GetYMin() const { return mYMin; }
    int GetYMax() const { return mYMax; }
    void SetMultiCurveMode(bool on) { mMultiCurve = on; }
    void SetDifferenceMode(int on) { mDifferenceMode = on; }
    // Raises MvErr::UnexpectedErr for a colour text that is not RGB or RGBA.
    void SetChannelColours(const MvDataBase& record);

    const std::vector<ChannelColour>& GetChannelColours() const { return mChannelColours; }
    const MvString& GetMessage() const { return mMessage; }
    int GetMissingCount() const { return mMissingCount; }
    void Rebuild();

private:
    struct Reader;
    void DrawAxes(const wxColour& plot);
    void ReadSupport(Reader& r);
    void DrawCurve(Reader& r, const wxColour& colour);
    void ReportMissing(const MvString& channel);
    void DrawSections(Reader& r, bool reportMissing);
    void OnTVISize(wxSizeEvent& event);

    MvString mData;
    MvString mSecondData;
    MvString mYAxisTitle;
    int mXMax = 100;
    int mYMin = -50, mYMax = 50;
    int mMissingCount = 0;
    int mDifferenceMode = 0;
    bool mMultiCurve = false;
    std::vector<ChannelColour> mChannelColours;
    MvString mMessage;
    double mMessageX = 0, mMessageY = 0;
    std::vector<double> mSupportX, mSupportY;

    wxDECLARE_EVENT_TABLE();
};

// A colour text of three or four integers (red, green, blue, opacity), each modulo 256.
MV_EXPORT wxColour MvTVIParseColour(const MvString& text);
