// CGATS text written by the chart writer, read back by Little CMS 2's IT8 reader: the
// independent reference of what other programs take from the files. lcms2 is linked into
// the MvICCLcms test binary only.

#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Charts/MvIT8Format.h"
#include "MvColor/Science/MvColors.h"
#include "MvTestSupport.h"

namespace {

struct LcmsIT8 {
    explicit LcmsIT8(const std::string& path) : owner(cmsIT8LoadFromFile(nullptr, path.c_str()), cmsIT8Free) {}
    std::unique_ptr<void, void (*)(cmsHANDLE)> owner;
    cmsHANDLE Get() const { return owner.get(); }
};

// The fields written as text columns, with the names the writer gives them.
std::vector<std::pair<std::string, int>> TextColumnsOf(const MvColorChartInfo& info)
{
    std::vector<std::pair<std::string, int>> columns;
    for (int code : {int(MvPatchField::SampleId), int(MvPatchField::SampleName), int(MvPatchField::SampleLoc)})
        columns.emplace_back(MvColorChartInfo::PatchFieldName(code).c_str(), code);
    for (int k = 0; info.HasValue(MvColorChartInfo::OtherFieldKey(k)); ++k)
        columns.emplace_back(info.GetValue(MvColorChartInfo::OtherFieldKey(k)).c_str(), kMvOtherFieldFirst + k);
    return columns;
}

}  // namespace

// argyll-ref's charts whose SAMPLE_LOC values begin with a digit ("2A1") and a generated
// one with blanks, a comment sign and a structure word in its texts: lcms2 gives every
// text value back as it was, and every number as the chart holds it. (lcms2 knows no
// escapes, so texts holding a double quote or a backslash are left out here.)
TEST(MvIT8FormatLcms, WrittenTextsReadBackByLittleCMS)
{
    MvTempDir dir;
    std::vector<MvColorChart> charts;
    for (const char* name : {"CMP_Digital_Target-4.ti2", "CMP_Digital_Target-4.cie", "ECI2002R.ti2"}) {
        const std::string path = std::string("/usr/share/color/argyll/ref/") + name;
        if (std::filesystem::exists(path))
            charts.emplace_back(MvFileSpec(MvString(path.c_str())));
    }
    MvColorChart generated;
    MvMatrix lab(3, 5, MvColorType::Lab);
    const char* names[] = {"2A1", "two words", "END_DATA", "007", "#7"};
    for (int p = 0; p < 5; ++p) {
        lab.GetValueRef(0, p) = 20.0 * p + 0.125;
        generated.SetPatchField(MvPatchField::SampleName, p, names[p]);
        generated.SetPatchField(MvPatchField::SampleLoc, p, MvString::Format("%dB", p + 1));
    }
    generated.AddDataSet(lab, 0);
    charts.push_back(generated);

    for (size_t i = 0; i < charts.size(); ++i) {
        SCOPED_TRACE(charts[i].GetFileSpec().GetPath().c_str());
        const std::string path = dir.File("chart" + std::to_string(i) + ".ti3");
        charts[i].WriteFile(MvFileSpec(MvString(path.c_str())));
        const LcmsIT8 it8(path);
        ASSERT_NE(it8.Get(), nullptr);
        const MvColorChart& chart = charts[i];
        const MvMatrix data = chart.GetDataSet(0);
        ASSERT_EQ(int(cmsIT8GetPropertyDbl(it8.Get(), "NUMBER_OF_SETS")), data.GetCols());
        int texts = 0;
        for (const auto& [field, code] : TextColumnsOf(chart.GetInfo())) {
            const int column = cmsIT8FindDataFormat(it8.Get(), field.c_str());
            if (column < 0)
                continue;
            for (int p = 0; p < data.GetCols(); ++p) {
                // An empty sample field is written as the patch index.
                const std::string ours = chart.GetPatchField(code, p, MvString::Format("%d", p)).c_str();
                const char* theirs = cmsIT8GetDataRowCol(it8.Get(), p, column);
                ASSERT_NE(theirs, nullptr) << field << " " << p;
                // lcms2 prints numbers its own way ("007" as "7"): those compare as numbers.
                char* end = nullptr;
                const double number = std::strtod(ours.c_str(), &end);
                if (!ours.empty() && *end == 0 && ours.find_first_of("eEnNxX") == std::string::npos) {
                    EXPECT_EQ(std::strtod(theirs, nullptr), number) << field << " " << p;
                } else {
                    EXPECT_EQ(std::string(theirs), ours) << field << " " << p;
                    ++texts;
                }
            }
        }
        EXPECT_GT(texts, 0);
        MvString fieldName;
        for (int r = 0; r < data.GetRows(); ++r) {
            const int column = cmsIT8FindDataFormat(it8.Get(), IT8FieldName(fieldName, data.GetColorType(), r, 0).c_str());
            ASSERT_GE(column, 0) << r;
            for (int p = 0; p < data.GetCols(); ++p)
                ASSERT_NEAR(cmsIT8GetDataRowColDbl(it8.Get(), p, column), data.GetValue(r, p), 5e-4) << r << " " << p;
        }
    }
}
