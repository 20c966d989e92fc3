/*
 * Draws the proof label: logo, title, job information, result table, verdict and signature bar.
 * SetResults turns the result text into summary rows and five column widths, while SetJobInfo and
 * SetProofType supply the rest. OnPaint then has Draw lay everything out from top to bottom, and
 * the table is left out until the widths exist. Draw also sets the fonts and the line height that
 * the cell and mark helpers read, so those helpers depend on Draw having prepared them. A summary
 * row is one string of space-separated fields, written by SetResults and split again while
 * drawing.
 */
#include "Projects/MvDorvik/Printing/MvwxLabelPreviewPanel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/settings.h>

#include "MvColor/Charts/MvColorChartInfo.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "Projects/MvDorvik/Common/MvDorvikText.h"

namespace {

// Categories of a result record that can reach the label.
constexpr int kCategoryCount = 24;
constexpr int kMarkColumnWidth = 20;
constexpr int kNameColumnMax = 160;
constexpr int kMarkSize = 32;        // the verdict's and the PSD grade's mark
constexpr int kLogoSize = 48;
constexpr int kLargeGradePoints = 35; // 110 % of 32 points
constexpr int kGradePoints = 10;
// Both bits together mean centred; DrawCell tests for the pair, and any other alignment puts the
// text at the top left.
constexpr int kCentred = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;

const wxColour kHeaderFill(192, 192, 192);
const wxColour kNoValueColour(192, 192, 0);
// Grades A, B and C in lightening greens.
const wxColour kGradeColours[3] = {wxColour(0, 128, 0), wxColour(0, 160, 0), wxColour(0, 192, 0)};
const char* const kGradeLetters[3] = {"A", "B", "C"};

// The keys of the report that the label does not show.
const char* const kReportKeys[] = {"ReportPath", "ReportFormat", "ProofReference", "ProofMethod"};

// Without a default text the key itself serves as the default.
wxString Loc(const MvString& key, const MvString& defaultText = MvString())
{
    return MvDorvikText(key, defaultText.IsEmpty() ? key : defaultText, true);
}

// Types 6 and 7 are graded with the letters A to C, the others with a tick or a cross. Type 7 also
// gets the absolute table above the relative one.
bool IsPsdType(int type)
{
    return type == 6 || type == 7;
}

bool Contains(const MvString& text, const char* part)
{
    return text.Find(part) >= 0;
}

// A whole text as a number; fallback when it is none (the first comma is a decimal point).
bool ReadNumber(const MvString& text, double* value)
{
    std::string s(text.c_str(), text.GetLength());
    const size_t start = s.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return false;
    const size_t end = s.find_last_not_of(" \t\r\n") + 1;
    s = s.substr(start, end - start);
    // "0,5" becomes "0.5". Only the first comma changes, so "1,234.5" turns into "1.234.5", which
    // is refused below because the parser stops at the second point.
    if (const size_t comma = s.find(','); comma != std::string::npos)
        s[comma] = '.';
    const char* first = s.data();
    // std::from_chars accepts a minus sign but no plus sign, so the plus is stepped over here.
    if (*first == '+')
        ++first;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), v);
    // The whole text has to be consumed: "12 %" is no number, although its start would parse.
    if (ec != std::errc() || ptr != s.data() + s.size())
        return false;
    *value = v;
    return true;
}

double NumberOr(const MvString& text, double fallback)
{
    double value = fallback;
    return ReadNumber(text, &value) ? value : fallback;
}

// An integer reading truncates a number; fallback for no number.
int IntegerOr(const MvString& text, int fallback)
{
    double value = 0;
    // std::from_chars also reads "inf" and "nan", and converting those or a value beyond the int
    // range is undefined. The bound of 2e9 lies just inside that range. Within it 2.7 gives 2 and
    // -1.9 gives -1.
    if (!ReadNumber(text, &value) || !std::isfinite(value) || std::fabs(value) > 2e9)
        return fallback;
    return static_cast<int>(value);
}

// The whitespace-separated words of a summary row's value.
std::vector<MvString> Words(const MvString& value)
{
    std::vector<MvString> words;
    const char* p = value.c_str();
    const char* end = p + value.GetLength();
    while (p < end) {
        // Runs of whitespace count as one separator, so no empty word is ever produced: "3  2.4"
        // gives "3" and "2.4".
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        const char* start = p;
        while (p < end && !(*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        if (p > start)
            words.emplace_back(start, static_cast<int>(p - start));
    }
    return words;
}

MvString Field(const std::vector<MvString>& words, size_t index)
{
    // An index past the end gives an empty text, so callers can ask for a field without checking
    // how many words the row has.
    return index < words.size() ? words[index] : MvString();
}

// A 32 x 32 picture on white: a green tick or a red cross, white as mask colour.
wxImage BuiltInMark(bool tick)
{
    wxImage image(kMarkSize, kMarkSize);
    image.SetRGB(wxRect(0, 0, kMarkSize, kMarkSize), 255, 255, 255);
    // Paints a square of 5 x 5 pixels around the point, which gives the one-pixel paths below
    // their thickness. Pixels outside the picture are left out.
    auto dot = [&image](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (x + dx >= 0 && x + dx < kMarkSize && y + dy >= 0 && y + dy < kMarkSize)
                    image.SetRGB(x + dx, y + dy, r, g, b);
    };
    // The tick runs from (5, 16) down to (12, 23) and then up to (27, 8). The cross uses both
    // diagonals from 6 to 25, mirrored by 31 - i.
    if (tick) {
        for (int x = 5; x <= 12; ++x)
            dot(x, 16 + (x - 5), 0, 160, 0);
        for (int x = 12; x <= 27; ++x)
            dot(x, 23 - (x - 12), 0, 160, 0);
    } else {
        for (int i = 6; i <= 25; ++i) {
            dot(i, i, 208, 0, 0);
            dot(i, 31 - i, 208, 0, 0);
        }
    }
    image.SetMaskColour(255, 255, 255);
    return image;
}

// A relative name is a file of the program's folder.
wxString ProgramFile(const MvString& path)
{
    return MvwxToWxString(IsAbsolutePath(path) ? path : MvFileSpec(path, MvFolder::Program).GetPath());
}

wxImage LoadImageFile(const MvString& path, wxBitmapType type = wxBITMAP_TYPE_ANY)
{
    // Keeps the toolkit from reporting a missing or unreadable file. The failure shows only in the
    // returned image, which is then not valid, so callers have to test IsOk.
    wxLogNull quiet;
    wxImage image;
    image.LoadFile(ProgramFile(path), type);
    return image;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxLabelPreviewPanel, wxPanel)
    EVT_PAINT(MvwxLabelPreviewPanel::OnPaint)
wxEND_EVENT_TABLE()
// clang-format on

MvwxLabelPreviewPanel::MvwxLabelPreviewPanel(wxWindow* parent, wxWindowID id) :
    wxPanel(parent, id, wxDefaultPosition, wxSize(kWidth, kHeight), wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
    mOkImage(BuiltInMark(true)), mNotOkImage(BuiltInMark(false))
{
    SetMinSize(wxSize(kWidth, kHeight));
    if (parent)
        CentreOnParent();
}

void MvwxLabelPreviewPanel::SetResults(const MvString& resultText)
{
    MvDataBase record;
    record.Parse(resultText);
    // Rows and widths are replaced together, so that the columns match the rows they were measured
    // for.
    mSummaryRows.RemoveAll();
    mColumnWidths.RemoveAll();

    wxClientDC dc(this);
    dc.SetFont(GetFont());
    auto width = [&dc](const wxString& text) { return dc.GetTextExtent(text).x; };
    // Each of the first three columns starts at the width of its header. The fourth starts at 0
    // and gets the widest unit below; the fifth has a fixed width for the mark.
    int widths[5] = {width(Loc("ProofCategory")), width(Loc("ProofDelta")), width(Loc("ProofLimitShort")), 0,
        kMarkColumnWidth};

    for (int n = 0; n < kCategoryCount; ++n) {
        const MvString prefix = MvString::Format("%d/", n);
        const MvString name = record.GetString(prefix + "Name", MvString());
        const MvString limit = record.GetString(prefix + "Limit", MvString());
        const MvString result = record.GetString(prefix + "Result", MvString());
        const MvString quality = record.GetString(prefix + "Quality", MvString());
        const MvString score = record.GetString(prefix + "Score", MvString());
        const MvString psd = record.GetString(prefix + "PSDQuality", MvString());
        const MvString key = "Proof" + name;
        // These scores are not on the label and widen nothing.
        if (Contains(key, "MvScore") || Contains(key, "UGRA-Score"))
            continue;
        const wxString label = Loc(key);
        // The kind of key decides what is stored. A "Passed" row keeps its score alone, and the
        // PSD score becomes a whole number, with -1 for an unreadable one. Other rows need a name
        // and a limit of at least 0, and are stored as limit, result, quality, score and PSD
        // grade. Drawing reads these back by position 0 to 4, so the order here and the indices
        // there must change together.
        if (Contains(key, "Passed"))
            mSummaryRows.SetString(key, score);
        else if (Contains(key, "PSD Quality Score"))
            mSummaryRows.SetString("PSDQuality", MvString::Format("%d", IntegerOr(result, -1)));
        else if (!name.IsEmpty() && NumberOr(limit, -1) >= 0)
            mSummaryRows.SetString(key, limit + " " + result + " " + quality + " " + score + " " + psd);
        // The cap applies last: a label 210 wide still gives a column of 160, and DrawRowCells
        // shortens the name to fit.
        widths[0] = std::min(std::max(widths[0], width(label)), kNameColumnMax);
        widths[1] = std::max(widths[1], width(MvwxToWxString(result)));
        widths[2] = std::max(widths[2], width(MvwxToWxString(limit)));
    }
    for (const char* unit : {"dH", "dCh", "dE", "dE00"})
        widths[3] = std::max(widths[3], width(unit));
    // Appends exactly five widths, the number Draw requires before it indexes them.
    for (int w : widths)
        mColumnWidths.Append(w);
    Update();
}

void MvwxLabelPreviewPanel::SetJobInfo(const MvDataBase& settings)
{
    // The former entries are dropped first. The order of the new ones matters, because Draw fills
    // its left and right columns alternately from it.
    mJobInfo.RemoveAll();
    for (int i = 0; i < settings.GetCount(); ++i) {
        const MvString key = settings.GetKeyAt(i);
        bool reportKey = false;
        for (const char* skipped : kReportKeys)
            reportKey = reportKey || key == skipped;
        if (!reportKey)
            mJobInfo.SetString(key, settings.GetValueAt(i));
    }
    Update();
}

void MvwxLabelPreviewPanel::SetProofType(int type)
{
    mProofType = type;
    Update();
}

void MvwxLabelPreviewPanel::SetOkImage(const MvString& path)
{
    // An empty path brings back the built-in tick. A file that cannot be loaded leaves an invalid
    // image; Draw then skips the mark, and for the verdict its text too.
    mOkImage = path.IsEmpty() ? BuiltInMark(true) : LoadImageFile(path);
}

void MvwxLabelPreviewPanel::SetNotOkImage(const MvString& path)
{
    mNotOkImage = path.IsEmpty() ? BuiltInMark(false) : LoadImageFile(path);
}

int MvwxLabelPreviewPanel::GetDrawSize(int* width, int* height)
{
    // Either pointer may be null when only one measure is wanted.
    const wxSize size = GetClientSize();
    if (width)
        *width = size.x;
    if (height)
        *height = size.y;
    return 0;
}

// Draws one bordered cell and returns its bottom right corner; the row helpers use the x of that
// as the left edge of the next cell. An invalid colour means no fill, so the background shows
// through.
wxPoint MvwxLabelPreviewPanel::DrawCell(wxDC& dc, const wxString& text, int width, int height, int x, int y,
    int alignment, const wxColour& fill)
{
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(fill.IsOk() ? wxBrush(fill, wxBRUSHSTYLE_SOLID) : *wxTRANSPARENT_BRUSH);
    const wxPoint outline[5] = {{0, 0}, {width, 0}, {width, height}, {0, height}, {0, 0}};
    dc.DrawPolygon(5, outline, x, y, wxODDEVEN_RULE);
    const wxSize extent = dc.GetTextExtent(text);
    const wxPoint padding = GetCellPadding();
    // Centring takes the padding off as well: a text 30 wide in a cell of 60 with a padding of 2
    // starts at (60 - 30 - 2) / 2 = 14.
    if ((alignment & kCentred) == kCentred)
        dc.DrawText(text, x + (width - extent.x - padding.x) / 2, y + (height - extent.y - padding.y) / 2);
    else
        dc.DrawText(text, x + padding.x, y + padding.y);
    return wxPoint(x + width, y + height);
}

wxPoint MvwxLabelPreviewPanel::DrawCellCopy(wxDC& dc, const wxString& text, int width, int height, int x, int y,
    int alignment, wxColour fill)
{
    return DrawCell(dc, text, width, height, x, y, alignment, fill);
}

wxPoint MvwxLabelPreviewPanel::DrawTextLines(wxDC& dc, const wxString& text, int x, int y)
{
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const wxString line = text.substr(start, end == wxString::npos ? wxString::npos : end - start);
        dc.DrawText(line, x, y);
        // An empty line has no text to measure, so it advances by the height of "A" and a blank
        // line keeps its space.
        y += dc.GetTextExtent(line.empty() ? wxString("A") : line).y;
        // The test comes after drawing, so a text without a line break is still drawn once, and
        // the returned y lies below the last line.
        if (end == wxString::npos)
            break;
        start = end + 1;
    }
    return wxPoint(x, y);
}

wxString MvwxLabelPreviewPanel::FitText(wxDC& dc, const wxString& text, int maxWidth, int mode)
{
    // A width of 0 or less leaves no room to fit into, and the text comes back uncut.
    if (text.empty() || maxWidth <= 0)
        return text;
    // In mode 4 a closing colon survives the cut: the loop asks for one character less and puts
    // ":" back at the end.
    const bool keepColon = mode == 4 && text.EndsWith(":");
    // Each step cuts the given text one byte shorter, so mode 2 keeps one "..." only.
    const MvString original = MvwxToMvString(text);
    MvString fitted = original;
    // The text has to be narrower than maxWidth, as an equal width is still cut. n starts one
    // below the full length and falls with each round, which together with the break bounds the
    // loop.
    for (int n = original.GetLength() - 1; dc.GetTextExtent(MvwxToWxString(fitted)).x >= maxWidth; --n) {
        // Ends where the text cannot get shorter: one character, or ":" alone.
        if (n < 1 || fitted.GetLength() <= 1 || (keepColon && fitted == ":"))
            break;
        fitted = keepColon ? MvAbbreviate(original, n - 1, mode) + ":" : MvAbbreviate(original, n, mode);
    }
    return MvwxToWxString(fitted);
}

void MvwxLabelPreviewPanel::DrawMark(wxDC& dc, const wxImage& image, int size, int x, int y)
{
    if (!image.IsOk())
        return;
    wxImage scaled = image.Scale(size, size, wxIMAGE_QUALITY_NORMAL);
    if (!scaled.IsOk())
        return;
    // An image from a file may come without a mask colour, so white is set here for any source.
    // Pure white pixels then let the background through.
    scaled.SetMaskColour(255, 255, 255);
    dc.DrawBitmap(wxBitmap(scaled), x, y, true);
}

void MvwxLabelPreviewPanel::DrawNoValueMark(wxDC& dc, int x, int y)
{
    // The previous font and black text are put back at the end, because the cells drawn next set
    // neither of them. The same holds for DrawGradeMark.
    const wxFont previous = dc.GetFont();
    dc.SetFont(mGradeFont);
    dc.SetTextForeground(kNoValueColour);
    dc.DrawText("--", x, y);
    dc.SetTextForeground(*wxBLACK);
    dc.SetFont(previous);
}

void MvwxLabelPreviewPanel::DrawGradeMark(wxDC& dc, const MvString& grade, int x, int y)
{
    const int value = IntegerOr(grade, 0); // an empty grade reads as 0
    // 0, 1 and 2 select A, B and C with their greens; another number, such as 3 or -1, gets the
    // failure mark at about text height.
    if (value >= 0 && value <= 2) {
        const wxFont previous = dc.GetFont();
        dc.SetFont(mGradeFont);
        dc.SetTextForeground(kGradeColours[value]);
        dc.DrawText(kGradeLetters[value], x, y - 2);
        dc.SetTextForeground(*wxBLACK);
        dc.SetFont(previous);
    } else {
        DrawMark(dc, mNotOkImage, mFontSize + 2, x, y);
    }
}

int MvwxLabelPreviewPanel::DrawHeader(wxDC& dc, const wxString (&texts)[3], int y)
{
    // The last two header cells, above unit and mark, are filled but have no text. With widths of
    // 160, 40, 40, 40 and 20 the row runs from x = 5 to 305.
    int x = 5;
    for (int c = 0; c < 5; ++c)
        x = DrawCell(dc, c < 3 ? texts[c] : wxString(), mColumnWidths[c], mLineHeight, x, y,
            c == 0 ? wxALIGN_LEFT : kCentred, kHeaderFill)
                .x;
    return x;
}

int MvwxLabelPreviewPanel::DrawRowCells(wxDC& dc, const wxString& name, const MvString& value,
    const wxString& unit, int y)
{
    const std::vector<MvString> fields = Words(value);
    // The row shows the result before the limit, while the stored value has the limit first; hence
    // index 1 comes before index 0.
    const wxString cells[4] = {FitText(dc, name, mColumnWidths[0] - 4, 2), MvwxToWxString(Field(fields, 1)),
        MvwxToWxString(Field(fields, 0)), unit};
    int x = 5;
    for (int c = 0; c < 4; ++c)
        x = DrawCell(dc, cells[c], mColumnWidths[c], mLineHeight, x, y, c == 0 ? wxALIGN_LEFT : kCentred,
            wxColour())
                .x;
    // The mark's cell is drawn empty, and x stays at its left edge. That edge is returned so that
    // the caller can place a mark or grade inside the cell.
    DrawCell(dc, wxString(), mColumnWidths[4], mLineHeight, x, y, kCentred, wxColour());
    return x;
}

void MvwxLabelPreviewPanel::Draw(wxDC& dc, int /*page*/)
{
    mLeftMargin = 5;
    mTopMargin = 5;
    mBottomMargin = 10;
    dc.SetTextForeground(*wxBLACK);
    dc.Clear();

    const wxFont base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    wxFont titleFont = base;
    titleFont.SetWeight(wxFONTWEIGHT_BOLD);
    titleFont.SetPointSize(mFontSize);
    wxFont verdictFont = titleFont;
    verdictFont.SetPointSize(mFontSize + 1);
    mTextFont = base;
    mTextFont.SetWeight(wxFONTWEIGHT_NORMAL);
    mTextFont.SetPointSize(mFontSize);
    mGradeFont = wxFont(kGradePoints, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD,
        base.GetUnderlined(), wxString());
    wxFont largeGradeFont(kLargeGradePoints, wxFONTFAMILY_DEFAULT, base.GetStyle(), wxFONTWEIGHT_BOLD,
        base.GetUnderlined());
    dc.SetFont(mTextFont);
    // Measured after the text font is set, since rows, headers and the signature are all spaced by
    // this height.
    mLineHeight = dc.GetTextExtent("ABChij").y;
    const int lh = mLineHeight;

    // Logo: the preference's file, else the program's "ReportLogo.tif", at 48 x 48.
    MvString logoPath = MvwxPrefs().GetString("ReportLogoPath", MvString());
    if (logoPath.IsEmpty())
        logoPath = "ReportLogo.tif";
    // Stays 0 when no logo could be loaded, which moves the title and the columns to the left.
    int logoWidth = 0;
    if (const wxImage logo = LoadImageFile(logoPath, wxBITMAP_TYPE_TIFF); logo.IsOk()) {
        const wxBitmap bitmap(logo.Scale(kLogoSize, kLogoSize, wxIMAGE_QUALITY_NORMAL));
        logoWidth = bitmap.GetWidth();
        dc.DrawBitmap(bitmap, 5, 5, false);
    }

    // With a logo of 48 and a scale of 1 the columns start at 58, 98, 198 and 238: label and value
    // on the left, then label and value on the right.
    const int x1 = 5 + 5 + logoWidth;
    const int x2 = x1 + static_cast<int>(40 * mColumnScale);
    const int x3 = x1 + static_cast<int>(140 * mColumnScale);
    const int x4 = x1 + static_cast<int>(180 * mColumnScale);

    MvString title = MvwxPrefs().GetString("ProofEvalTitle", MvString());
    wxString titleText = MvwxToWxString(title);
    if (title.IsEmpty())
        titleText = Loc("AppName") + " " + Loc("ProofEvalTitle");
    dc.SetFont(titleFont);
    dc.DrawText(titleText, logoWidth > 0 ? x1 : 5, 5);
    int y = 5 + lh;
    dc.SetFont(mTextFont);

    // Job information in two alternating columns.
    bool left = true;
    const int contextWidth = dc.GetSize().x;
    for (int i = 0; i < mJobInfo.GetCount(); ++i) {
        const wxString label = Loc(mJobInfo.GetKeyAt(i) + "Short");
        if (label.Find("ProofReference") != wxNOT_FOUND)
            continue;
        const wxString value = MvwxToWxString(mJobInfo.GetValueAt(i));
        // Only the right half moves y on, so two entries share a line. An entry skipped above does
        // not flip the side and therefore leaves no gap.
        if (left) {
            dc.DrawText(FitText(dc, label, x2 - x1, 4), x1, y);
            dc.DrawText(FitText(dc, value, x3 - x2, 4), x2, y);
        } else {
            dc.DrawText(FitText(dc, label, x4 - x3, 4), x3, y);
            dc.DrawText(FitText(dc, value, contextWidth - x4, 4), x4, y);
            y += lh;
        }
        left = !left;
    }
    // After an odd number of entries the last line has only its left half and y has not moved yet.
    // With three entries y advances once after the second and once here.
    if (!left)
        y += lh;

    const int y0 = y;
    const int top = y0 + 5;
    // Starts at 10: the table's left edge of 5 plus a gap of 5. Columns adding up to 300 end at
    // 305, and the verdict and signature are placed from 310.
    int tableRight = 10;
    for (int i = 0; i < mColumnWidths.GetSize(); ++i)
        tableRight += mColumnWidths[i];
    const int s = tableRight;

    // The table needs the widths of the first results.
    if (mColumnWidths.GetSize() == 5) {
        const bool absolute = mProofType == 7;
        if (absolute) {
            const wxString header[3] = {Loc("ProofCategoryAbsShort"), Loc("ProofDelta"), Loc("ProofLimitShort")};
            DrawHeader(dc, header, top);
        } else {
            const wxString header[3] = {Loc("ProofCategory"), Loc("ProofDelta"),
                FitText(dc, Loc("ProofLimitShort"), mColumnWidths[2] - 4, 4)};
            DrawHeader(dc, header, top);
        }
        // Points at the header line, because the loop below adds a line height before it draws
        // each row.
        int rowY = top;
        if (absolute) {
            // Each pair holds the key of the summary row and then the key of its caption; the two
            // differ for the paper row.
            const char* const rows[2][2] = {{"ProofPaper", "ProofWhitePoint"}, {"ProofDarkestBlack", "ProofDarkestBlack"}};
            for (int r = 0; r < 2; ++r) {
                const int at = top + (r + 1) * lh;
                const bool present = mSummaryRows.IndexOf(rows[r][0]) >= 0;
                const MvString value = mSummaryRows.GetString(rows[r][0], MvString());
                const int xm = DrawRowCells(dc, Loc(rows[r][1]), value, "dE00", at);
                // A row the result lacks has no grade: "--", not the A of an empty field.
                if (present)
                    DrawGradeMark(dc, Field(Words(value), 4), xm + 4, at);
                else
                    DrawNoValueMark(dc, xm + 2, at - 3);
            }
            const wxString relHeader[3] = {Loc("ProofCategoryRel"), Loc("ProofDelta"), Loc("ProofLimitShort")};
            rowY = top + 4 * lh;
            DrawHeader(dc, relHeader, rowY);
        }

        const int rowCount = std::min(mSummaryRows.GetCount(), kMaxRows);
        for (int i = 0; i < rowCount; ++i) {
            const MvString key = mSummaryRows.GetKeyAt(i);
            const MvString value = mSummaryRows.GetValueAt(i);
            // rowY moves on before the kind of row is known. The old position is kept so that a
            // row already shown in the absolute table can give its line back.
            const int remembered = rowY;
            rowY += lh;
            if (IsPsdType(mProofType) && key == "PSDQuality") {
                // SetResults stores -1 for an unreadable score, which falls outside 0 to 2 and so
                // appears as "Failed" with the failure mark.
                const int grade = IntegerOr(value, -1);
                const bool graded = grade >= 0 && grade <= 2;
                if (graded) {
                    const wxFont previous = dc.GetFont();
                    dc.SetFont(largeGradeFont);
                    dc.SetTextForeground(kGradeColours[grade]);
                    dc.DrawText(kGradeLetters[grade], s, y0);
                    dc.SetTextForeground(*wxBLACK);
                    dc.SetFont(previous);
                } else {
                    DrawMark(dc, mNotOkImage, kMarkSize, s, top);
                }
                dc.SetFont(verdictFont);
                DrawTextLines(dc, graded ? "Accepted" : "Failed", s + kMarkSize + 5,
                    top + static_cast<int>((kMarkSize - lh) * 0.5 + 0.5));
                dc.SetFont(mTextFont);
            } else if (!IsPsdType(mProofType) && Contains(key, "Passed")) {
                // A verdict that is no number shows neither text nor mark.
                double score = 0;
                if (!ReadNumber(value, &score))
                    continue;
                // The score is truncated first, so 100.9 counts as 100 and is accepted, while 101
                // is not. A number too large for IntegerOr becomes 999 and is refused.
                const bool accepted = IntegerOr(value, 999) <= 100;
                wxString text;
                if (mProofType == 0)
                    text = accepted ? Loc("PrintIsAcceptable", "Print is acceptable!")
                                    : Loc("PrintNotCertified", "Print not accepted!");
                else
                    text = accepted ? Loc("ProofIsAcceptable", "Proof/Print is acceptable!")
                                    : Loc("ProofNotCertified", "Proof/Print not accepted!");
                const wxImage& mark = accepted ? mOkImage : mNotOkImage;
                if (!mark.IsOk())
                    continue;
                const wxImage scaled = mark.Scale(kMarkSize, kMarkSize, wxIMAGE_QUALITY_NORMAL);
                if (!scaled.IsOk())
                    continue;
                // The text beside the mark is centred on its height: with a line height of 16 it
                // starts (32 - 16) * 0.5 + 0.5, truncated to 8, below the mark's top.
                DrawMark(dc, scaled, kMarkSize, s, top);
                dc.SetFont(verdictFont);
                DrawTextLines(dc, text, s + scaled.GetWidth() + 5,
                    top + static_cast<int>((scaled.GetHeight() - lh) * 0.5 + 0.5));
                dc.SetFont(mTextFont);
            } else if (Contains(key, "Passed") || Contains(key, "PSDQuality")) {
                // Drawn nowhere; the position keeps its advance.
            } else if (mProofType == 7 && (Contains(key, "Paper") || Contains(key, "DarkestBlack"))) {
                rowY = remembered; // in the absolute table
            } else {
                // The first match decides, and dE00 is left for the rest. "DarkestBlack" gets here
                // only for types other than 7, which shows it in the absolute table.
                const wxString unit = Contains(key, "Composite Gray") ? "dCh"
                    : Contains(key, "DarkestBlack")                   ? "dL"
                    : Contains(key, "(Tone)")                         ? "dH"
                                                                      : "dE00";
                const int xm = DrawRowCells(dc, Loc(key), value, unit, rowY);
                const std::vector<MvString> fields = Words(value);
                if (Field(fields, 1) == "-") {
                    DrawNoValueMark(dc, xm + 2, rowY - 3);
                } else if (IsPsdType(mProofType)) {
                    DrawGradeMark(dc, Field(fields, 4), xm + 4, rowY);
                } else {
                    // A row passes when its result does not exceed its limit and its quality is at
                    // most 100. Limit 3, result 2.4 and quality 80 give the tick; a result of 3.5
                    // gives the cross. Missing fields count as 0.
                    const bool ok = NumberOr(Field(fields, 0), 0) >= NumberOr(Field(fields, 1), 0)
                        && NumberOr(Field(fields, 2), 0) <= 100;
                    DrawMark(dc, ok ? mOkImage : mNotOkImage, mFontSize + 2, xm + 4, rowY);
                }
            }
        }
    }

    // Signature bar and text below the table's right end.
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    // The bar is placed from the label's fixed height, not from the table's end. With a line
    // height of 16 it lies at kHeight - 26, and the text starts 2 pixels lower.
    dc.DrawRectangle(s + 4, kHeight - lh - 10, s, 2);
    dc.DrawText(Loc("Signature"), s + 4, kHeight + 2 - lh - 10);
}

void MvwxLabelPreviewPanel::OnPaint(wxPaintEvent& /*event*/)
{
    // A paint handler has to create a wxPaintDC even if it then draws nothing; on Windows the area
    // would otherwise stay invalid and paint events would keep coming.
    wxPaintDC dc(this);
    PrepareDC(dc);
    if (!dc.IsOk())
        return;
    Draw(dc, 1);
    // The frame is the screen's only; the printed label has none.
    const wxSize size = dc.GetSize();
    // The last visible pixel is at size - 1, so a width of 300 puts the right edge at 299. The
    // frame follows Draw because Draw clears the surface, and it uses the black pen Draw leaves
    // set.
    const wxPoint frame[5] = {{0, 0}, {0, size.y - 1}, {size.x - 1, size.y - 1}, {size.x - 1, 0}, {0, 0}};
    dc.DrawLines(5, frame);
}
