// Loading the objects of generated CxF3 documents (every object with a 36-band
// reflectance spectrum and Lab values): parse through the holder and read every Object
// element into the reader's objects. 20,000 objects should cost at most 2.2 times
// 10,000 (no lookup grows with the object count).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "MvColor/MvCxF/MvCxF.h"

namespace {

const MvString& Document(int objects)
{
    static MvString texts[2];
    MvString& text = texts[objects > 10000 ? 1 : 0];
    if (!text.IsEmpty())
        return text;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
                      "<cc:Resources><cc:ObjectCollection>\n";
    char buffer[64];
    for (int k = 0; k < objects; ++k) {
        doc += "<cc:Object ObjectType=\"Target\" Name=\"P" + std::to_string(k) + "\" Id=\"" + std::to_string(k) +
               "\"><cc:ColorValues><cc:ReflectanceSpectrum ColorSpecification=\"CS1\" StartWL=\"380\">";
        for (int w = 0; w < 36; ++w) {
            std::snprintf(buffer, sizeof buffer, "%.4f ", u(random));
            doc += buffer;
        }
        std::snprintf(buffer, sizeof buffer, "<cc:L>%.2f</cc:L><cc:A>%.2f</cc:A><cc:B>%.2f</cc:B>", 100 * u(random),
            100 * u(random) - 50, 100 * u(random) - 50);
        doc += "</cc:ReflectanceSpectrum><cc:ColorCIELab ColorSpecification=\"CS1\">" + std::string(buffer) +
               "</cc:ColorCIELab></cc:ColorValues></cc:Object>\n";
    }
    doc += "</cc:ObjectCollection></cc:Resources></cc:CxF>\n";
    text = MvString(doc.c_str(), int(doc.size()));
    return text;
}

void BM_CxFLoadObjects(benchmark::State& state)
{
    const MvString& text = Document(int(state.range(0)));
    for (auto _ : state) {
        MvCxFReader reader;
        reader.GetDocument().Parse(text);
        reader.GetSpecTable().specRecords.SetSize(1);
        reader.FindSections();
        reader.ReadObjects(nullptr);
        benchmark::DoNotOptimize(reader.GetObjects().GetSize());
    }
}
BENCHMARK(BM_CxFLoadObjects)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
