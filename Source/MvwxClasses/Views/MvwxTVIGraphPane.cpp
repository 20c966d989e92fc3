/*
 * Turns a whitespace-separated curve text into the base pane's drawing commands: axes, curves with
 * dots at their support points, and a message line. Rebuild is the centre: it clears the commands
 * and replays everything from the stored texts, so a setter that does not call it takes effect at
 * the next rebuild. The drawing methods share one Reader by reference, so each must consume
 * exactly its own words. DrawAxes leaves pixel-sized units behind, and SetRange must switch to
 * data units before a curve is drawn. ReadSupport fills the lists that the following DrawCurve
 * calls look up.
 */
#include "MvwxClasses/Views/MvwxTVIGraphPane.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"

namespace {
// The axes leave this many pixels on every side of the plot.
constexpr int kMargin = 30;
constexpr int kTickLength = 2;

// The key is also the default, so without a language object the key itself is shown.
MvString Text(const char* key)
{
    MvLanguage* language = MvLanguage::Get();
    return language ? language->GetString(key, key) : MvString(key);
}

MvString Text(const MvString& key)
{
    MvLanguage* language = MvLanguage::Get();
    return language ? language->GetString(key, key) : key;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Copies the word because a view into the text has no terminator. The first comma becomes a point:
// "12,5" reads as 12.5.
double WordToReal(std::string_view w)
{
    std::string s(w);
    const size_t comma = s.find(',');
    if (comma != std::string::npos)
        s[comma] = '.';
    return ParseDouble(s.c_str());
}

// Takes an optional sign and the leading digits and stops at the first other character: "12abc"
// gives 12, "Cyan" and an empty word give 0. Results outside int are clamped to its limits.
int WordToInt(std::string_view w)
{
    size_t i = 0;
    bool negative = false;
    if (i < w.size() && (w[i] == '+' || w[i] == '-'))
        negative = w[i++] == '-';
    int64_t value = 0;
    // Digits stop adding up once the value has passed INT32_MAX + 1, so a long run of them cannot
    // overflow the 64 bits before the clamp below.
    for (; i < w.size() && w[i] >= '0' && w[i] <= '9'; ++i)
        if (value <= int64_t(INT32_MAX) + 1)
            value = value * 10 + (w[i] - '0');
    if (negative)
        value = -value;
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int(value);
}

// Colours as "red green blue" texts, used when the language has no colour string for a channel.
struct FallbackColours {
    const char* channel;
    const char* plot;
    const char* curve;
};
constexpr FallbackColours kFallbacks[] = {
    {"Cyan", "231 255 255", "0 255 255"},
    {"Magenta", "255 231 255", "255 0 255"},
    {"Yellow", "255 255 231", "255 255 0"},
};
constexpr FallbackColours kOtherChannel = {"", "232 232 232", "0 0 0"};

// Components start at 0, so whatever the scan does not fill stays 0. Larger numbers wrap: 256
// becomes 0.
wxColour ThreeIntegers(const MvString& text)
{
    int v[3] = {0, 0, 0};
    ScanFormatted(text.c_str(), "%d %d %d", &v[0], &v[1], &v[2]);
    return wxColour(v[0] & 255, v[1] & 255, v[2] & 255, 255);
}
}  // namespace

// The curve data text, word by word.
struct MvwxTVIGraphPane::Reader {
    // Not owned: the string behind it must stay unchanged while the reader, or a word taken from
    // it, is in use.
    const char* text;
    size_t length;
    size_t pos = 0;

    // At the end of the text it returns an empty view however often it is called, which reads as
    // the count 0 and as the name that ends the sections.
    std::string_view Word()
    {
        while (pos < length && IsSeparator(text[pos]))
            ++pos;
        const size_t start = pos;
        while (pos < length && !IsSeparator(text[pos]))
            ++pos;
        return std::string_view(text + start, pos - start);
    }
    // A word that may be quoted; quotes and escaping backslashes go.
    MvString Name()
    {
        while (pos < length && IsSeparator(text[pos]))
            ++pos;
        if (pos >= length || text[pos] != '"')
            { const std::string_view w = Word(); return MvString(w.data(), int(w.size())); }
        ++pos;
        std::string name;
        while (pos < length && text[pos] != '"') {
            // The character after a backslash is taken as it is, so \" does not end the name. A
            // backslash that is the last character of the text stays.
            if (text[pos] == '\\' && pos + 1 < length)
                ++pos;
            name += text[pos++];
        }
        // Steps over the closing quote; a name without one runs to the end of the text.
        if (pos < length)
            ++pos;
        return MvString(name.data(), int(name.size()));
    }
    double Real() { return WordToReal(Word()); }
    int Integer() { return WordToInt(Word()); }
    // A count capped at the words left, so a huge one ends with the text.
    int Count(int perItem)
    {
        const int n = Integer();
        if (n <= 0)
            return n;
        int64_t words = 0;
        size_t p = pos;
        // 64 bits, since a large count times perItem may not fit an int. The scan moves only the
        // copy p, so the items are still there to be read.
        const int64_t limit = int64_t(n) * perItem;
        while (words < limit) {
            while (p < length && IsSeparator(text[p]))
                ++p;
            if (p >= length)
                break;
            while (p < length && !IsSeparator(text[p]))
                ++p;
            ++words;
        }
        // Rounds up, so a cut-off last item still counts: a count of 1000 with perItem 2 and five
        // words left gives (5 + 1) / 2 = 3.
        return int((words + perItem - 1) / perItem);
    }
};

wxColour MvTVIParseColour(const MvString& text)
{
    std::vector<int> parts;
    const char* p = text.c_str();
    while (*p) {
        while (*p == ' ')
            ++p;
        if (!*p)
            break;
        const char* start = p;
        while (*p && *p != ' ')
            ++p;
        parts.push_back(WordToInt(std::string_view(start, size_t(p - start))));
    }
    // An empty text has no parts and raises too, so a record entry that has a name needs a colour.
    if (parts.size() < 3)
        MV_RAISE(UnexpectedErr, "Curve colors for TVI were not RGB");
    if (parts.size() > 4)
        MV_RAISE(UnexpectedErr, "Curve colors for TVI were not RGBA");
    return wxColour(parts[0] & 255, parts[1] & 255, parts[2] & 255, parts.size() == 4 ? parts[3] & 255 : 255);
}

wxBEGIN_EVENT_TABLE(MvwxTVIGraphPane, MvwxGraphPane)
    EVT_SIZE(MvwxTVIGraphPane::OnTVISize)
wxEND_EVENT_TABLE()

MvwxTVIGraphPane::MvwxTVIGraphPane(wxWindow* parent, wxWindowID id, const wxSize& size, uint64_t commId) :
    MvwxGraphPane(parent, id, size, commId)
{
    SetDoubleBuffered(true);
    // DrawAxes draws its own grid lines.
    GetState().grid = false;
}

MvwxTVIGraphPane::~MvwxTVIGraphPane() = default;

// Drops the message before rebuilding, so a text for the empty pane has to be set after this call.
void MvwxTVIGraphPane::SetData(const MvString& text)
{
    mMessage = MvString();
    mData = text;
    Rebuild();
}

void MvwxTVIGraphPane::SetSecondCurveData(const MvString& text)
{
    mSecondData = text;
    Rebuild();
}

// Rebuild draws this text only while the first curve text is empty; channels reported missing
// overwrite it.
void MvwxTVIGraphPane::SetMessage(const MvString& text, double x, double y)
{
    mMessage = text;
    mMessageX = x;
    mMessageY = y;
    Rebuild();
}

void MvwxTVIGraphPane::SetYAxisTitle(const MvString& title)
{
    mYAxisTitle = title;
    Rebuild();
}

void MvwxTVIGraphPane::SetYRange(int minimum, int maximum)
{
    // Equal ends would make the span zero, by which DrawAxes divides.
    if (minimum == maximum) {
        minimum = 0;
        maximum = 30;
    }
    mYMin = minimum;
    mYMax = maximum;
    Refresh(true);
}

// Reads the numbered entries 0 to count - 1, each with an optional second colour under Reference
// or, failing that, Original. It does not rebuild, so curves already drawn keep their colours
// until then.
void MvwxTVIGraphPane::SetChannelColours(const MvDataBase& record)
{
    mChannelColours.clear();
    for (int i = 0; i < record.GetCount(); ++i) {
        const MvString prefix = MvString::Format("%d/", i);
        const MvString name = record.GetString(prefix + "Name", MvString());
        if (!name.IsEmpty())
            mChannelColours.push_back({i, name, MvTVIParseColour(record.GetString(prefix + "Color", MvString()))});
        const char* kind = record.Exists(prefix + "Reference") ? "Reference"
                           : record.Exists(prefix + "Original") ? "Original"
                                                                : nullptr;
        if (!kind)
            continue;
        MvString refName = record.GetString(prefix + kind + "/Name", MvString());
        // Sections find their colour by name, so the second one must differ from the first: "Cyan"
        // under Reference is stored as "CyanReference".
        if (!std::strstr(refName.c_str(), kind))
            refName += kind;
        mChannelColours.push_back(
            {i, refName, MvTVIParseColour(record.GetString(prefix + kind + "/Color", MvString()))});
    }
}

void MvwxTVIGraphPane::DrawAxes(const wxColour& plot)
{
    const wxSize size = GetClientSize();
    const int w = size.x, h = size.y;
    // Domain and range span the same number of pixels, so one unit is one pixel, with y counted
    // upwards from the bottom.
    SetDomain(kMargin, h - kMargin, w - kMargin, kMargin, 2);
    SetRange(kMargin, kMargin, w - kMargin, h - kMargin);
    SetBackgroundColour(242, 242, 242, 255);
    SetColour(plot.Red(), plot.Green(), plot.Blue());
    FillRect(kMargin, kMargin, w - kMargin, h - kMargin);
    SetLineWidth(1);

    const int top = h - kMargin, right = w - kMargin;
    const double ySpan = double(mYMax) - mYMin;
    // With -50 to 50 and a height of 300, the value 0 lands at 30 + 50 / 100 * 240 = 150.
    auto rowOf = [&](double v) { return kMargin + (v - mYMin) / ySpan * (h - 2 * kMargin); };
    auto columnOf = [&](int i) { return kMargin + i * 10.0 / mXMax * (w - 2 * kMargin); };
    SetColour(220, 220, 220);
    for (int i = 0; i <= mXMax / 10; ++i) {
        MoveTo(columnOf(i), kMargin);
        LineTo(columnOf(i), top);
    }
    // The default range of -50 to 50 gets steps of 10, a range of 0 to 30 steps of 5.
    const int step = mYMin >= -45 && mYMax <= 45 ? 5 : 10;
    for (int v = mYMin; v < mYMax; ++v)
        if (v % step == 0) {
            MoveTo(kMargin, rowOf(v));
            LineTo(right, rowOf(v));
        }
    SetColour(0, 0, 0);
    MoveTo(kMargin, rowOf(0));
    LineTo(right, rowOf(0));

    SetTextAlignment(2, 4);
    for (int i = 0; i <= mXMax / 10; ++i) {
        MoveTo(columnOf(i), kMargin);
        LineTo(columnOf(i), kMargin - kTickLength);
        DrawText(MvString::Format("%d", i * 10), columnOf(i), kMargin - 5);
    }
    SetTextAlignment(1, 2);
    // The 64-bit counter cannot overflow when the maximum lies near the int limit.
    for (int64_t v = mYMin; v <= mYMax; v += step) {
        MoveTo(kMargin, rowOf(double(v)));
        LineTo(kMargin - kTickLength, rowOf(double(v)));
        DrawText(MvString::Format("%d", int(v)), kMargin - 3, rowOf(double(v)));
    }
    MoveTo(kMargin, kMargin);
    LineTo(kMargin, top);
    LineTo(right, top);
    LineTo(right, kMargin);
    LineTo(kMargin, kMargin);

    SetTextAlignment(2, 4);
    DrawText(Text("Ink Value (%)"), (w - 2 * kMargin) / 2 + kMargin, 16);
    SetTextAlignment(2, 3);
    SetTextRotation(90);
    const MvString title = !mYAxisTitle.IsEmpty() ? mYAxisTitle
                           : mDifferenceMode     ? Text("Ink Value Difference (%)")
                                                 : Text("Tone Value Increase");
    DrawText(title, 16, (h - 2 * kMargin) / 2 + kMargin);
    // The rotation is pane state and would turn all later text.
    SetTextRotation(0);
}

// Each word is "x/y" or just "x": "40/12,5" stores 40 and 12.5. Points at 0 and at mXMax are
// dropped, so the ends of a curve get no dot.
void MvwxTVIGraphPane::ReadSupport(Reader& r)
{
    mSupportX.clear();
    mSupportY.clear();
    const int n = r.Count(1);
    for (int i = 0; i < n; ++i) {
        const std::string_view word = r.Word();
        const size_t slash = word.find('/');
        const double x = WordToReal(word.substr(0, slash));
        if (x == 0 || x == mXMax)
            continue;
        mSupportX.push_back(x);
        if (slash != std::string_view::npos)
            mSupportY.push_back(WordToReal(word.substr(slash + 1)));
    }
}

// Reads a count and that many x y pairs. A count of 0 draws nothing, but its word is still
// consumed.
void MvwxTVIGraphPane::DrawCurve(Reader& r, const wxColour& colour)
{
    SetColour(colour.Red(), colour.Green(), colour.Blue());
    const int m = r.Count(2);
    for (int i = 0; i < m; ++i) {
        // Declarators are evaluated left to right, so x is read before y.
        const double x = r.Real(), y = r.Real();
        if (i == 0)
            MoveTo(x, y);
        else
            LineTo(x, y);
        for (size_t j = 0; j < mSupportX.size(); ++j)
            if (mSupportX[j] == x) {
                // Past the end of the y list the curve's own y stands in.
                const double dotY = j < mSupportY.size() ? mSupportY[j] : y;
                MoveTo(x, dotY);
                DrawPoint(x, dotY);
                // Takes the pen back from the dot to the curve; otherwise the next line would
                // start at the dot.
                MoveTo(x, y);
                break;
            }
    }
}

// The first missing channel starts the message and later ones are appended, as in "...: Cyan,
// Magenta". The whole text is drawn again each time at the same place, 32 pixels from the left and
// bottom edges, converted because data units are in force here.
void MvwxTVIGraphPane::ReportMissing(const MvString& channel)
{
    if (mMissingCount++ == 0)
        mMessage = Text("Could not find data for channel:") + " " + Text(channel);
    else
        mMessage += ", " + Text(channel);
    const wxSize size = GetClientSize();
    mMessageX = PixelToGraphX(32);
    mMessageY = PixelToGraphY(size.y - 32);
    SetTextAlignment(0, 3);
    SetFontSize(14);
    SetFontWeight(700);
    SetColour(0, 0, 0);
    DrawText(mMessage, mMessageX, mMessageY);
}

// A section is a name, two skipped words, the support points and then either a curve or a flag. An
// empty name ends the loop, whether from "" or the end of the text. Names without a channel colour
// are drawn in black.
void MvwxTVIGraphPane::DrawSections(Reader& r, bool reportMissing)
{
    for (;;) {
        const MvString name = r.Name();
        if (name.IsEmpty())
            break;
        wxColour colour(0, 0, 0);
        for (const ChannelColour& c : mChannelColours)
            if (c.name == name) {
                colour = c.colour;
                break;
            }
        r.Word();
        r.Word();
        SetRange(0, mYMin, mXMax, mYMax);
        // A copy looks ahead at the support count; r stays in front of it for ReadSupport.
        Reader counter = r;
        const bool held = counter.Integer() > 0;
        ReadSupport(r);
        if (held) {
            Clip(0, mYMin, mXMax, mYMax);
            DrawCurve(r, colour);
            Unclip();
        } else {
            // Without support points a flag stands in place of the curve: "Cyan 0 0 0 true"
            // reports Cyan. The word must be read even when nothing is reported, or the next name
            // would be misread.
            const std::string_view flag = r.Word();
            if (reportMissing && (CompareNoCase(std::string(flag).c_str(), "true") == 0 || WordToInt(flag) != 0))
                ReportMissing(name);
        }
    }
}

void MvwxTVIGraphPane::Rebuild()
{
    Clear();
    mMissingCount = 0;
    Reader r{mData.c_str(), size_t(mData.GetLength())};
    const wxColour white(255, 255, 255);
    // The second set (reference curves, the multi-curve form whose first word only counts
    // sections) lies beneath the measured curves: where both run alike the inks' colours
    // stay visible.
    auto drawSecond = [this] {
        if (mSecondData.IsEmpty())
            return;
        Reader second{mSecondData.c_str(), size_t(mSecondData.GetLength())};
        second.Word();
        DrawSections(second, false);
    };
    if (mData.IsEmpty()) {
        DrawAxes(white);
        drawSecond();
        if (!mMessage.IsEmpty()) {
            SetColour(255, 0, 0);
            SetFontSize(12);
            SetFontWeight(700);
            SetTextAlignment(0, 3);
            DrawText(mMessage, mMessageX, mMessageY);
            SetColour(0, 0, 0);
            SetFontSize(0);
            SetFontWeight(400);
        }
    } else {
        // Looks at the first word without consuming it. A word that reads as 0, such as "Cyan", is
        // the channel name of the single-channel form; otherwise it counts the sections.
        Reader probe = r;
        const int first = WordToInt(probe.Word());
        if (!mMultiCurve && first == 0) {
            const std::string_view channelWord = r.Word();
            const MvString channel(channelWord.data(), int(channelWord.size()));
            MvString plotText = Text(channel + "BgColor"), curveText = Text(channel + "CurveColor");
            const FallbackColours* fallback = &kOtherChannel;
            for (const FallbackColours& f : kFallbacks)
                if (channel == f.channel)
                    fallback = &f;
            // A key that is missing comes back as itself: no colour string.
            if (plotText.IsEmpty() || plotText == channel + "BgColor")
                plotText = fallback->plot;
            if (curveText.IsEmpty() || curveText == channel + "CurveColor")
                curveText = fallback->curve;
            DrawAxes(ThreeIntegers(plotText));
            drawSecond();
            SetRange(0, mYMin, mXMax, mYMax);
            r.Word();
            r.Word();
            ReadSupport(r);
            Clip(0, mYMin, mXMax, mYMax);
            DrawCurve(r, ThreeIntegers(curveText));
            // Up to three more curves in grey. Past the end of the text the count reads 0 and
            // nothing is drawn.
            for (int i = 0; i < 3; ++i)
                DrawCurve(r, wxColour(192, 192, 192));
            Unclip();
        } else {
            r.Word();
            if (mMultiCurve || first > 1)
                DrawAxes(white);
            drawSecond();
            DrawSections(r, true);
        }
    }
    Redraw();
}

// Positions in the commands depend on the client size, so a new size needs a full rebuild, not
// just a repaint.
void MvwxTVIGraphPane::OnTVISize(wxSizeEvent& event)
{
    OnSize(event);
    Rebuild();
}
