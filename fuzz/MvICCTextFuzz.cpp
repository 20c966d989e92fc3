// The text forms of ICC profiles over arbitrary text: the header from its dump lines, a
// tag of each type that reads text from it (then written and read back as an element),
// and a data tag from a file. Each ends in a value or an MvError.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvICCTag.h"
#include "MvCore/MvError.h"
#include "MvFuzzInput.h"
#include "Mvio/MvBuffer.h"

namespace {

// The types whose tags read text, and plain bytes.
const uint32_t kTypes[] = {MvICCSig::Desc, MvICCSig::MLUC, MvICCSig::Text, MvICCSig::CSED, MvICCSig::XYZ,
    MvICCSig::NamedColor2, MvICCSig::Lut8, MvICCSig::Lut16, MvICCSig::LutAtoB, MvICCSig::LutBtoA, MvICCSig::Curve,
    MvICCSig::Binary};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 18)
        return 0;
    const MvString text(reinterpret_cast<const char*>(data + 1), int(size - 1));
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    try {
        profile->SetHeaderFromText(text);
    } catch (const MvError&) {
    }
    const uint32_t type = kTypes[data[0] % std::size(kTypes)];
    MvObjectPtr<MvICCTag> tag;
    tag.Adopt(NewICCTag(type, type == MvICCSig::XYZ ? MvICCSig::MediaWhite : MvICCSig::AToB0));
    try {
        tag->SetFromText(text);
        tag->GetText();
        MvBuffer element;
        tag->Write(element);
        element.Seek(0, MvStream::kFromStart);
        MvObjectPtr<MvICCTag> back;
        back.Adopt(NewICCTag(tag->GetType(), tag->GetSignature()));
        back->Read(element);
    } catch (const MvError&) {
    }
    const std::string path = MvFuzzWriteFile("MvICCTextFuzz", "data.bin",
        std::string_view(reinterpret_cast<const char*>(data), size));
    MvFileSpec file;
    file.SetPath(MvString(path.c_str()));
    try {
        profile->SetDataTag(MV_FOURCC('d', 'a', 't', 'a'), file);
    } catch (const MvError&) {
    }
    return 0;
}
