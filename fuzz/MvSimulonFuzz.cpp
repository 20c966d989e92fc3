// The simulated instrument over arbitrary host requests: keyed queries with their data
// and answer buffers of any length, modes, patches of any dimension and colour type, and
// the data read back. Each request ends in an answer that fits its buffer or an MvError.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvSimulon.h"
#include "MvFuzzReplies.h"
#include "MvMath/MvVector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    MvFuzzReplies requests(data + 1, size - 1);
    MvSimulon device(data[0] & 0x3F);
    static const char* const kKeys[] = {"Name", "SupportsMode", "Lumimeter", "SerialNumber",
        "SupportsMeasurementConditions", "SetMeasurementCondition", "GetMeasurementCondition",
        "GetMeasurementConditionNames", "Instrumentation", "SetInstrumentation", "DataSets", "LastError", "Other"};
    static const int32_t kTypes[] = {MvColorType::None, MvColorType::RGB, MvColorType::CMYK, MvColorType::Lab, MvColorType::XYZ,
        MvColorType::Reflectance, MvColorType::Emission};
    try {
        device.Open();
    } catch (const MvError&) {
    }
    for (int step = 0; step < 64 && !requests.Empty(); ++step) {
        try {
            switch (requests.Byte() % 4) {
            case 0: {
                const char* key = kKeys[requests.Byte() % (sizeof kKeys / sizeof kKeys[0])];
                const std::string text = requests.Line();
                const int outLen = requests.Byte() % 80;
                std::vector<char> out(size_t(outLen) + 16, '\x7f');
                device.GetInfo(key, requests.Byte() % 8 ? text.c_str() : nullptr, outLen ? out.data() : nullptr,
                    outLen);
                // Nothing is written past the buffer the host gave.
                for (size_t i = size_t(outLen); i < out.size(); ++i)
                    if (out[i] != '\x7f')
                        std::abort();
                break;
            }
            case 1:
                device.SetMode(requests.Byte() % 7);
                break;
            case 2: {
                const int dim = requests.Byte() % 40;
                MvVector patch(dim, kTypes[requests.Byte() % (sizeof kTypes / sizeof kTypes[0])]);
                for (int i = 0; i < dim; ++i)
                    patch[i] = requests.Value<float>();
                device.Measure(patch);
                break;
            }
            default: {
                MvVector out;
                device.GetData(out);
                break;
            }
            }
        } catch (const MvError&) {
        }
    }
    return 0;
}
