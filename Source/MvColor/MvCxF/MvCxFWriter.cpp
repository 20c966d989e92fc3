// The CxF writer: one chart as a CxF3 document. ColorSpecifications come from the chart's
// CGATS keywords, one object per patch carries a colour value per data set, and spot-ink
// charts add the CxF/X-4 spot-ink characterisation as a custom resource.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <tinyxml.h>
#include <vector>

#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvCore/MvError.h"
#include "MvSystem/MvFileSystem.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDate.h"
#include "MvTools/MvDebug.h"
#include "MvTools/MvGlobalSettings.h"

namespace {

using W = MvTinyXMLWriter;

// Namespaces of the root: the W3C schema instance, the CxF3 core and, for spot-ink
// charts, the CxF/X-4 spot-ink characterisation of ISO 17972-4.
const char* const kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
// Bound to the cc prefix on the root, which the element names written below rely on.
const char* const kCoreNamespace = "http://colorexchangeformat.com/CxF3-core";
// Bound to the sic prefix only when BuildDocument finds a spot-ink chart. Its test accepts either
// spot-ink patches or a spot-ink count, while WriteCustomResources asks for both, so no sic
// element appears without this declaration.
const char* const kSpotInkNamespace = "http://colorexchangeformat.com/CxF3-SpotInkCharacterisation";
// Used when the CxFCreator setting is absent. It then also starts the description of a chart that
// has none.
const char* const kDefaultCreator = "Morvane GmbH";

// GetFieldName styles: n-colour channels from 0 ("MCH_0"); CIE letters in capitals
// ("L", "A", "B"); short device names ("R", "G", "B").
constexpr int kSpotFieldStyle = kMvFieldCountFromZero | kMvFieldChannelNames;
// The style for CIE and device values whose elements are named after their channels. The names
// returned become element names behind "cc:", so a change here changes the document's structure
// and not just a label.
constexpr int kChannelFieldStyle = kMvFieldCountFromZero | kMvFieldUpperCIE | kMvFieldChannelNames;
constexpr int kRGBFieldStyle = kChannelFieldStyle | kMvFieldShortNames;

// The units of a physical size (quantity to thickness) are the field this far on.
constexpr int kUnitsFieldOffset = 7;

// The chart model's spectral grid: 36 samples from 380 nm in 10 nm steps.
const char* const kGridStart = "380";
// Written only in the WavelengthRange of a ColorSpecification. The spectra themselves carry the
// start wavelength alone, so a reader needs the specification to place the later samples.
const char* const kGridIncrement = "10";

// Matched without regard to case, and the spelling here is the one written. An illuminant taken
// from the measurement source that is not in the list becomes "Custom". The illuminant of the
// weighting function does not pass through this list.
const char* const kIlluminants[] = {"A", "B", "C", "D50", "D55", "D60", "D65", "D75", "E", "F2", "F3", "F7",
    "F9", "F10", "F11", "F12", "9300", "TL84", "TL83", "UL30", "UL35", "UL50"};

bool Has(const MvString& s, const char* part)
{
    // Find gives a position, so 0 is a hit at the very start and only a negative result means
    // absent.
    return s.Find(part) >= 0;
}
bool HasNoCase(const MvString& s, const char* part)
{
    return s.Find(part, 0, true) >= 0;
}

// "2024-05-31T14:07:09": local time, no zone.
MvString Now()
{
    MvDate date = GetLocalDate();
    date.ZoneMark() = 0;
    return date.Format("-", ":");
}

// A date in the form Now gives: six numbers, year-month-dayThour:minute:second.
bool IsCxFDate(const MvString& text)
{
    // An empty text is the normal case of a chart or patch without a date. It is answered here
    // without an exception.
    if (text.IsEmpty())
        return false;
    // The parse serves only as a test: the parsed date is dropped and callers write the original
    // text. An MvError means "not a date", while any other exception passes through to the caller.
    try {
        MvDate date;
        date.SetFromISOString(text);
        return true;
    } catch (const MvError&) {
        return false;
    }
}

// The one text form for single values: device channels, CIE coordinates and spot percentages.
// Spectra go through MvVector::ToString instead.
MvString Number(double v)
{
    MvString s;
    return s.SetDouble(v);
}

// An element the document could not take (memory exhausted) raises MvErr::MemFullErr with
// the writer's own message: that it could not create the element shown, else the message
// given (none for a null one).
TiXmlElement* AddOrRaise(const char* name, TiXmlNode* parent, const char* shown, const char* message = nullptr)
{
    try {
        return W::AddElement(name, parent);
    } catch (const MvError& e) {
        // Only exhausted memory gets a new message. Any other error goes on unchanged, with its
        // own code and text.
        if (e.GetCode() != MvErr::MemFullErr)
            throw;
        if (shown)
            MV_RAISE(MemFullErr, MvString("Could not create XML element ") + MvString(shown).Quote());
        MV_RAISE(MemFullErr, message);
    }
}

// Looks at direct children only and compares the whole name with its prefix, so callers must pass
// "cc:TagCollection" and not "TagCollection".
TiXmlElement* ChildNamed(TiXmlElement* parent, const char* name)
{
    for (TiXmlElement* c = parent->FirstChildElement(); c; c = c->NextSiblingElement())
        if (std::strcmp(c->Value(), name) == 0)
            return c;
    return nullptr;
}

// Lets several writers share one container in an object. Two device data sets of a patch, for
// example, end up in the same cc:DeviceColorValues, and tags from different steps in the same
// cc:TagCollection.
TiXmlElement* ChildOrNew(TiXmlElement* parent, const char* name)
{
    TiXmlElement* c = ChildNamed(parent, name);
    return c ? c : W::AddElement(name, parent);
}

// The first number in the text, or -1.
int FirstNumber(const MvString& text)
{
    const char* s = text.c_str();
    // The cast matters for text with bytes above 127: isdigit is undefined for a negative char.
    while (*s && !std::isdigit(static_cast<unsigned char>(*s)))
        ++s;
    if (!*s)
        return -1;
    // The bound stops the reading before int can overflow. A value of 99999 may still take one
    // digit, so the largest result is 999999. A sign or a decimal part is ignored: "-2.5" gives 2.
    int v = 0;
    while (std::isdigit(static_cast<unsigned char>(*s)) && v < 100000)
        v = v * 10 + (*s++ - '0');
    return v;
}

// The record's device data set: its first one of the device class; empty when none.
MvMatrix DeviceDataSet(const MvColorChartRecord& record)
{
    // MakeChartRecords puts the device data sets last but in chart order, so the first hit here is
    // the chart's own first device set.
    for (const MvMatrix& m : record.dataSets)
        if (m.GetColorType() == MvColorType::DeviceClass
            || MvColors::GetColorClass(m.GetColorType()) == MvColorType::DeviceClass)
            return m;
    // The empty matrix fails the size checks of IsSpotInkData, so callers can pass it on without
    // testing it.
    return MvMatrix();
}

int SpotInkCount(const MvColorChartInfo& header)
{
    // Callers take anything below 1 as a chart without spot inks.
    return header.GetKeyword(MvChartKey::SpotInkCount).ToInt();
}

// A sphere token: d/8, 8/d, d/0, 0/d (diffuse illumination or viewing).
bool IsDiffuseToken(const MvString& token)
{
    // The whole token must match, in either case: "D/8" counts, "d/80" does not. The 45/0 pairs in
    // SetGeometry are searched for inside the token instead.
    for (const char* t : {"d/8", "8/d", "d/0", "0/d"})
        if (token.CompareNoCase(t) == 0)
            return true;
    return false;
}

// The geometry of a chart that names none: unknown, not a 45/0 the chart never said.
void SetUnknownGeometry(MvDataBase& colorSpec)
{
    // Shared by a chart without the geometry keyword and by one whose keyword holds only blanks.
    colorSpec.SetString("MeasurementSpec/GeometryChoice/UnknownGeometry", "Unknown");
}

// Geometry from MEASUREMENT_GEOMETRY; a blank text gives the unknown geometry, and so does
// a token of no known kind, so every text gives some geometry.
void SetGeometry(MvDataBase& colorSpec, const MvString& geometry)
{
    // The slashes make nested levels. WriteColorSpecifications later fetches them as
    // sub-databases, so the paths here and the names there must agree.
    const MvString g = "MeasurementSpec/GeometryChoice/";
    MvArray<MvString> tokens;
    geometry.Tokenize(tokens, " \t\r\n");
    bool any = false;
    // Tokens add up, so a text such as "45/0 sphere" leaves both a single angle and a sphere
    // entry. WriteColorSpecifications then writes just one of them, looking for the single angle
    // first, then the sphere, then the unknown geometry.
    for (const MvString& token : tokens) {
        if (token.IsEmpty())
            continue;
        any = true;
        bool angles = false;
        // The pairs are found anywhere in the token, so "45.0/0.0" matches through "45.0/0" and
        // "0.0/45.0" through "0.0/45".
        for (const char* pair : {"45/0", "0/45", "45.0/0", "0.0/45"})
            angles = angles || Has(token, pair);
        if (angles) {
            colorSpec.SetString(g + "SingleAngle/SingleAngleConfiguration", "Uniplanar");
            // One of the pairs was found, so a slash exists. "45/0" has it at position 2, which
            // gives 45 for the illumination and 0 for the measurement angle.
            const int slash = token.Find('/');
            const MvString before = token.Mid(0, slash);
            const MvString after = token.Mid(slash + 1);
            // The first slash need not be the one of the pair. "/45/0" leaves the part before it
            // empty, and then only the configuration is stored.
            if (!before.IsEmpty() && !after.IsEmpty()) {
                colorSpec.SetString(g + "SingleAngle/IlluminationAngle", before);
                colorSpec.SetString(g + "SingleAngle/MeasurementAngle", after);
            }
        } else if (IsDiffuseToken(token) || HasNoCase(token, "sphere") || HasNoCase(token, "specular")) {
            // Included or excluded specular anywhere in the text qualifies the sphere.
            const char* kind = HasNoCase(geometry, "included") ? "Specular_Included"
                : HasNoCase(geometry, "excluded")              ? "Specular_Excluded"
                                                               : "Diffuse";
            // The qualifier is looked up in the whole text, not in this token. In "d/8 specular
            // included" the token "d/8" already gives Specular_Included, and "specular" gives the
            // same again. If both qualifiers occur, "included" wins.
            colorSpec.SetString(g + "SphereGeometry", kind);
        } else if (!HasNoCase(token, "included") && !HasNoCase(token, "excluded")) {
            // A bare "included" or "excluded" only qualifies a sphere, so it is not stored as a
            // geometry of its own.
            colorSpec.SetString(g + "UnknownGeometry", token);
        }
    }
    if (!any)
        SetUnknownGeometry(colorSpec);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Writer object and chart records

MvCxFWriter::MvCxFWriter(const MvColorChart& chart)
{
    // Only the records are made here. The specifications, the identities and the document itself
    // wait for BuildDocument.
    MvArray<MvColorChart> charts;
    charts.Append(chart);
    mRecords = MakeChartRecords(charts);
}

MvCxFWriter::~MvCxFWriter() = default;

MvArray<MvColorChartRecord> MvCxFWriter::MakeChartRecords(const MvArray<MvColorChart>& charts)
{
    MvArray<MvColorChartRecord> records;
    for (const MvColorChart& chart : charts) {
        MvColorChartRecord record;
        // The measured data set the reader takes first (the last spectral one, else Lab,
        // else the first of the CIE class) leads, then the other measured ones in chart
        // order, then the device data sets: a chart read back keeps its order, and so
        // does the file written from it again.
        const MvArray<MvMatrix>& sets = chart.GetDataSets();
        // With XYZ, Lab, a reflectance and RGB in that order, the lead moves from XYZ to Lab to
        // the reflectance, and RGB is passed over. Among several spectral sets the last one leads.
        // Without a spectral set the last Lab leads, and without a Lab the first CIE set.
        int lead = -1;
        for (int k = 0; k < sets.GetSize(); ++k) {
            const int t = sets[k].GetColorType();
            // Type 0 stands for "no lead yet". It lets the Lab test below run before anything has
            // been chosen.
            const int leadType = lead >= 0 ? sets[lead].GetColorType() : 0;
            if (MvColors::IsDeviceColorType(t))
                continue;
            if ((MvColors::IsCIEColorType(t) && lead < 0) || MvColors::IsSpectralColorType(t) ||
                (!MvColors::IsSpectralColorType(leadType) && t == MvColorType::Lab))
                lead = k;
        }
        // Reached when the chart has no CIE and no spectral set. The first set that is not a
        // device set then leads.
        if (lead < 0)
            for (int k = 0; k < sets.GetSize() && lead < 0; ++k)
                if (!MvColors::IsDeviceColorType(sets[k].GetColorType()))
                    lead = k;
        // A chart of device sets only, or of no sets, still has -1 here. The next loop then
        // compares against an index that matches nothing, and the device loop adds what there is.
        if (lead >= 0)
            record.dataSets.Append(sets[lead]);
        for (int k = 0; k < sets.GetSize(); ++k)
            if (k != lead && !MvColors::IsDeviceColorType(sets[k].GetColorType()))
                record.dataSets.Append(sets[k]);
        for (const MvMatrix& m : sets)
            if (MvColors::IsDeviceColorType(m.GetColorType()))
                record.dataSets.Append(m);
        // Everything written later about keywords and patch fields comes from this header, not
        // from the chart.
        record.header = chart.GetInfo();
        records.Append(record);
    }
    return records;
}

// The widest data set over all records decides. With sets of 24 and 20 patches there are 24
// objects, and WriteObjects leaves the shorter set out of the last four. Without data the count is
// 0 and the object collection stays empty.
int MvCxFWriter::GetObjectCount() const
{
    int n = 0;
    for (const MvColorChartRecord& r : mRecords)
        for (const MvMatrix& m : r.dataSets)
            n = std::max(n, m.GetCols());
    return n;
}

// ---------------------------------------------------------------------------------------
// Document

void MvCxFWriter::WriteFile(const MvFileSpec& file)
{
    // The document is built completely before a file is touched, so an error while building leaves
    // the disk as it was.
    BuildDocument();
    // The target is replaced only by a complete file.
    const MvString target = file.GetPath();
    // The suffix is added to the target's full path, so the temporary file lies in the same
    // directory and the rename need not cross file systems. The UUID keeps two writers of the same
    // target from sharing one temporary file.
    const MvString temp = target + MvString::Format(".%s.tmp", GetUUIDString().c_str());
    try {
        mDocument.SaveFile(temp);
    } catch (...) {
        // Takes away a partly written file. The null pointer ignores a failure to remove, so the
        // caller sees the error of the save itself.
        SysFileRemove(temp, nullptr);
        throw;
    }
    int error = 0;
    if (!SysFileRename(temp, target, &error)) {
        // The target has not been replaced, so only the temporary file goes. The removal gets no
        // error variable, so the code reported below stays that of the rename.
        SysFileRemove(temp, nullptr);
        MV_RAISE(FileWriteFailed,
            MvString::Format("%s: the CxF file cannot replace the target (errno=%d)", target.c_str(), error));
    }
}

void MvCxFWriter::BuildDocument()
{
    // A second build starts from an empty document, never a second root.
    mDocument.Clear();
    // MakeColorSpecifications only appends. Running it again on a second build would double the
    // entries and break the match between specification and record by index.
    if (mSpecifications.IsEmpty())
        MakeColorSpecifications();
    // Must be settled before the header, because both the root's namespaces and the file
    // description depend on it. One matching record is enough for the whole document.
    int spotInkMode = 0;
    for (const MvColorChartRecord& record : mRecords)
        if (IsSpotInkData(record.header.GetPatchFields(), DeviceDataSet(record))
            || SpotInkCount(record.header) > 0)
            spotInkMode = 1;
    // Has to come before WriteObjects and WriteCustomResources: the objects carry these Ids and
    // the spot-ink measurements refer to them through ObjectRef.
    MakeObjectIdentities();
    TiXmlElement* root = WriteHeader(spotInkMode);
    // Objects and specifications share this parent, while the custom resources hang directly under
    // the root beside it.
    TiXmlElement* resources = W::AddElement("cc:Resources", root);
    WriteObjects(resources);
    // The colour values already written refer to these specifications by Id only, so it does no
    // harm that the specifications follow the objects.
    WriteColorSpecifications(resources);
    WriteCustomResources(root);
}

TiXmlElement* MvCxFWriter::WriteHeader(int spotInkMode)
{
    mDocument.AddDeclaration("1.0", "UTF-8", MvString());
    TiXmlElement* root = mDocument.CreateRootElement("cc:CxF");
    W::SetAttribute("xmlns:xsi", kXsiNamespace, root);
    W::SetAttribute("xmlns:cc", kCoreNamespace, root);
    if (spotInkMode == 1)
        W::SetAttribute("xmlns:sic", kSpotInkNamespace, root);
    WriteFileInformation(root, spotInkMode);
    return root;
}

void MvCxFWriter::WriteFileInformation(TiXmlElement* root, int spotInkMode)
{
    const MvString creator = GetGlobalString("CxFCreator", kDefaultCreator, false);
    // The first record alone describes the file. Without records the header is empty, and the file
    // gets the creator's default description and the present time.
    MvColorChartInfo header;
    if (!mRecords.IsEmpty())
        header = mRecords[0].header;
    const MvString description = header.GetKeyword(MvChartKey::FileDescriptor);
    const MvString printOrder = header.GetKeyword(MvChartKey::PrintOrder);
    const MvString profile = header.GetKeyword(MvChartKey::ReferenceProfile);
    const MvString tags = header.GetKeyword(MvChartKey::FileInfoTags);
    // A creation date in the CxF form is the file's own, read from it and kept; another
    // text stays in its tag and the file is dated now.
    const MvString chartCreated = header.GetKeyword(MvChartKey::Created);
    const bool isoCreated = IsCxFDate(chartCreated);
    const MvString created = isoCreated ? chartCreated : Now();

    TiXmlElement* info = W::AddElement("cc:FileInformation", root);
    W::AddTextElement("cc:Creator", creator, info);
    W::AddTextElement("cc:CreationDate", created, info);
    MvString text;
    // "Test chart" becomes "Test chart (CxF/X ISO17972-1)", or names CxF/X-4 for a spot-ink chart.
    // A description that already mentions CxF/X is kept as it is, so reading and writing a chart
    // repeatedly does not pile up suffixes.
    if (description.IsEmpty())
        text = creator + " CxF/X file (ISO17972-1)";
    else if (Has(description, "CxF/X"))
        text = description;
    else
        text = description + (spotInkMode == 1 ? " (CxF/X-4 ISO17972-4)" : " (CxF/X ISO17972-1)");
    W::AddTextElement("cc:Description", text, info);
    // Each call adds its tag at once, so the order of the calls below is the order of the tags in
    // the document.
    const auto tag = [info](const MvString& name, const MvString& value) {
        TiXmlElement* t = AddOrRaise("cc:Tag", info, nullptr, "Could not allocate memory for CxF element 'Tag'");
        W::SetAttribute("Name", name, t);
        W::SetAttribute("Value", value, t);
    };
    // The chart's keywords as tags the reader takes back: all but those the document
    // carries itself (the description, creator and date where they are the chart's,
    // channel names, the print order and reference profile with their declarations), the
    // table counts, which a CxF file has no table for, and names without a value (the
    // identifier of a CGATS file), which a chart read from CxF does not take. They come
    // before the print order's tag, whose reading declares it again after the
    // declarations read here.
    const auto keyword = [](int code) { return MvColorChartInfo::KeywordName(code); };
    const MvDictionary<MvString>& keywords = header.GetKeywords();
    for (int i = 0; i < keywords.keys.GetSize(); ++i) {
        const MvString& key = keywords.keys[i];
        const MvString& value = keywords.values[i];
        // The test for SPOT_ID at position 0 drops every key that begins with it, numbered ones
        // included. The channel names go out with the colour values instead.
        if (value.IsEmpty() || !MvIsCxFKeywordTagName(key) || key.Find("SPOT_ID") == 0 ||
            key == "NUMBER_OF_FIELDS" || key == "NUMBER_OF_SETS")
            continue;
        // The descriptor is dropped only if it equals the text written above. "Test chart" went
        // out with a suffix, so the original stays as a tag. A descriptor that already names CxF/X
        // was written unchanged and needs none.
        if ((key == keyword(MvChartKey::FileDescriptor) && value == text) ||
            (key == keyword(MvChartKey::Originator) && value == creator) ||
            (key == keyword(MvChartKey::Created) && isoCreated))
            continue;
        // True for an entry whose value is the name of the print order or reference profile
        // keyword, provided that keyword has a value and so gets its own tag below. Such an entry
        // is left out if its key is a keyword declaration.
        const bool ownTag = (value == keyword(MvChartKey::PrintOrder) && !printOrder.IsEmpty()) ||
                            (value == keyword(MvChartKey::ReferenceProfile) && !profile.IsEmpty());
        if ((key == keyword(MvChartKey::PrintOrder) && !printOrder.IsEmpty()) ||
            (key == keyword(MvChartKey::ReferenceProfile) && !profile.IsEmpty()) ||
            (key.Find(keyword(MvChartKey::Keyword) + "/") == 0 && ownTag))
            continue;
        tag(key, value);
    }
    if (!printOrder.IsEmpty())
        tag("PrintOrder", printOrder);
    if (!profile.IsEmpty())
        tag("ReferenceProfile", profile);
    // This keyword holds a small database in text form. Each of its entries becomes one tag, in
    // stored order.
    if (!tags.IsEmpty()) {
        MvDataBase db;
        db.Parse(tags);
        for (int i = 0; i < db.GetCount(); ++i)
            tag(db.GetKeyAt(i), db.GetValueAt(i));
    }
}

// ---------------------------------------------------------------------------------------
// ColorSpecifications

void MvCxFWriter::MakeColorSpecifications()
{
    // Appends one specification per record, in record order. WriteObjects and
    // WriteColorSpecifications pair the two arrays by index, so a record must not be skipped here.
    for (const MvColorChartRecord& record : mRecords) {
        const MvColorChartInfo& h = record.header;
        MvDataBase colorSpec;

        const MvString weighting = h.GetKeyword(MvChartKey::WeightingFunction);
        // Without a weighting function no illuminant or observer is assumed at this point. The D50
        // and 2 degree defaults fill in only what a stated function leaves open.
        if (!weighting.IsEmpty()) {
            MvString illuminant;
            MvString observer;
            MvArray<MvString> parts;
            // "ILLUMINANT, D50;OBSERVER, 2 degree" splits in two: the first part gives D50 and the
            // second gives 2_Degree.
            weighting.Split(parts, ';');
            for (const MvString& part : parts) {
                // "OBSERVER, 10 degree" as CGATS writes it, "10_Degree" or "Custom_CMF" as
                // the CxF reader gives it back.
                if (HasNoCase(part, "obs") || HasNoCase(part, "_degree") || HasNoCase(part, "_cmf")) {
                    // The observer's angle as a number: "10 degree 2012" is 10.
                    const int angle = FirstNumber(part);
                    // A part without a number gives -1 from FirstNumber and so Custom_CMF, which
                    // is also how "Custom_CMF" keeps its meaning on the way through.
                    observer = angle == 2 ? "2_Degree" : angle == 10 ? "10_Degree" : "Custom_CMF";
                } else if (HasNoCase(part, "illu")) {
                    if (HasNoCase(part, "d50")) {
                        illuminant = "D50";
                    } else if (HasNoCase(part, "d65")) {
                        illuminant = "D65";
                    } else {
                        // For other illuminants the text after the first comma is taken:
                        // "ILLUMINANT, F11" gives F11. Without a comma the illuminant stays empty
                        // and the default below applies.
                        MvArray<MvString> pieces;
                        part.Split(pieces, ',');
                        if (pieces.GetSize() >= 2)
                            illuminant = pieces[1].Trim(" \t");
                    }
                }
            }
            colorSpec.SetString("TristimulusSpec/Illuminant", illuminant.IsEmpty() ? MvString("D50") : illuminant);
            colorSpec.SetString("TristimulusSpec/Observer", observer.IsEmpty() ? MvString("2_Degree") : observer);
            colorSpec.SetString("TristimulusSpec/Method", "unknown");
        }

        bool spectral = false;
        // One spectral data set among several is enough to make the measurement a spectral one.
        for (const MvMatrix& m : record.dataSets)
            spectral = spectral || MvColors::IsSpectralColorType(m.GetColorType());
        colorSpec.SetString("MeasurementSpec/MeasurementType",
            spectral ? "Spectrum_Reflectance" : "Colorimetric_Reflectance");

        const MvString geometry = h.GetKeyword(MvChartKey::MeasurementGeometry);
        if (geometry.IsEmpty())
            SetUnknownGeometry(colorSpec);
        else
            SetGeometry(colorSpec, geometry);

        // Only the starting value: a Filter field inside the measurement source replaces it
        // further down. The same holds for the observer angle.
        MvString filter = h.GetKeyword(MvChartKey::Filter);
        const MvString source = h.GetKeyword(MvChartKey::MeasurementSource);
        const MvString polarization = h.GetKeyword(MvChartKey::Polarization);
        // False both for a missing and for a negative statement. The two differ in the output,
        // which is why the text itself is tested for emptiness as well.
        const bool polarized = polarization.ToBool();
        MvString observerAngle = h.GetKeyword(MvChartKey::ObserverAngle);
        MvString illuminant;
        int condition = -1; // M0 to M3, -1 none
        // A chart that names neither its source nor its polarization is given the M0 id
        // but no device illumination: the file says no more than the chart.
        const bool unstated = source.IsEmpty() && polarization.IsEmpty();
        // A chart that states only that it is not polarized matches neither case and keeps -1. It
        // then ends with the Id "Custom", the M0 illumination and DevicePolarization "false".
        if (source.IsEmpty()) {
            if (unstated)
                condition = 0;
            else if (polarized)
                condition = 3;
        } else {
            if (source.GetTokenCount() > 1) {
                // The source may hold tab-separated fields. "ObserverAngle=10" gives the value 10,
                // and a field without an equals sign is its own value. What is found here takes
                // the place of the chart's separate filter and observer keywords.
                MvArray<MvString> parts;
                source.Split(parts, '\t');
                for (const MvString& part : parts) {
                    const int eq = part.Find('=');
                    const MvString value = eq >= 0 ? part.Mid(eq + 1) : part;
                    if (HasNoCase(part, "Illumination"))
                        illuminant = value;
                    else if (HasNoCase(part, "ObserverAngle"))
                        observerAngle = value;
                    else if (HasNoCase(part, "Filter"))
                        filter = value;
                }
            }
            // These tests search the whole source text, fields included, and the first match
            // decides. "Daylight D50" stops at daylight and sets no illuminant, while "D50" alone
            // sets M1 and the illuminant D50 as well.
            if (HasNoCase(source, "incandescent") || Has(source, "M0")) {
                condition = 0;
            } else if (source == "A") {
                // Compared as the whole text, since a single letter would be found inside words
                // such as "daylight".
                condition = 0;
                illuminant = "A";
            } else if (HasNoCase(source, "daylight") || HasNoCase(source, "M1")) {
                condition = 1;
            } else if (HasNoCase(source, "D50")) {
                condition = 1;
                illuminant = "D50";
            } else if ((HasNoCase(source, "uv") && HasNoCase(source, "exclude")) || HasNoCase(source, "M2")
                || (HasNoCase(source, "UV") && HasNoCase(source, "Cut"))) {
                condition = 2;
            } else if (HasNoCase(source, "polar")) {
                condition = 3;
            }
            if (!illuminant.IsEmpty() || !observerAngle.IsEmpty()) {
                // Only the leading digits of the angle count: "10 degree" becomes "10", and a text
                // that starts with a letter becomes empty and so gives Custom_CMF.
                int digits = 0;
                while (digits < observerAngle.GetLength()
                    && std::isdigit(static_cast<unsigned char>(observerAngle.c_str()[digits])))
                    ++digits;
                observerAngle = observerAngle.Mid(0, digits);
                // An observer angle alone is enough to get here, so the illuminant may still be
                // missing. "Custom" fills it and also passes through the name check further down.
                if (illuminant.IsEmpty())
                    illuminant = "Custom";
                // Written after the weighting function, so what the measurement source says about
                // illuminant and observer takes precedence.
                colorSpec.SetString("TristimulusSpec/Illuminant", illuminant);
                if (observerAngle == "2") {
                    colorSpec.SetString("TristimulusSpec/Observer", "2_Degree");
                } else if (observerAngle == "10") {
                    colorSpec.SetString("TristimulusSpec/Observer", "10_Degree");
                } else {
                    colorSpec.SetString("TristimulusSpec/Observer", "Custom_CMF");
                    if (observerAngle.ToInt() != 0)
                        colorSpec.SetString("TristimulusSpec/Observer/Angle", observerAngle);
                }
                colorSpec.SetString("TristimulusSpec/Method", "unknown");
            }
            // The source named no known condition, so a stated polarization decides. A condition
            // already recognised from the source is not changed by it.
            if (condition < 0 && polarized)
                condition = 3;
        }
        // Indexed by the condition together with the Ids below, so both lists must keep the order
        // M0 to M3.
        static const char* const kIllumination[]
            = {"M0_Incandescent", "M1_Daylight", "M2_UVExcluded", "M3_Polarized"};
        static const char* const kIds[] = {"M0", "M1", "M2", "M3"};
        MvString deviceIllumination;
        MvString id;
        if (condition >= 0) {
            deviceIllumination = kIllumination[condition];
            id = kIds[condition];
        } else if (HasNoCase(source, "target")) {
            // The illumination text stays empty here, so no DeviceIllumination is stored for such
            // a source.
            id = "Target";
        } else {
            deviceIllumination = "M0_Incandescent";
            id = "Custom";
        }
        // The tests run from top to bottom. "no" is compared whole because those two letters turn
        // up in other words, while the other names may stand anywhere in the text. A chart without
        // a filter gets no DeviceFilter at all.
        if (!filter.IsEmpty()) {
            // "uv" is the reader's own keyword for the UV-excluded filter.
            const char* f = filter == "no" || HasNoCase(filter, "none") ? "Filter_None"
                : HasNoCase(filter, "uvexcl") || filter == "uv"         ? "Filter_UVExcluded"
                : HasNoCase(filter, "d65")                              ? "Filter_UVD65"
                                                                        : "Filter_Custom";
            colorSpec.SetString("MeasurementSpec/Device/DeviceFilter", f);
        }
        if (!illuminant.IsEmpty()) {
            // Replaces the raw text stored above by a listed name: "d65" becomes "D65", and an
            // unlisted text becomes "Custom". If the source gave no illuminant, the one from the
            // weighting function stays.
            MvString name = "Custom";
            for (const char* known : kIlluminants)
                if (illuminant.CompareNoCase(known) == 0)
                    name = known;
            colorSpec.SetString("TristimulusSpec/Illuminant", name);
        }
        if (!deviceIllumination.IsEmpty() && !unstated)
            colorSpec.SetString("MeasurementSpec/Device/DeviceIllumination", deviceIllumination);
        // A stated polarization either way, so that "none" reads back as none.
        if (!polarization.IsEmpty())
            colorSpec.SetString("MeasurementSpec/Device/DevicePolarization", polarized ? "true" : "false");
        // WriteColorValue puts this Id into the ColorSpecification attribute of each colour value
        // of the record. It must match the Id written for the specification.
        colorSpec.SetString("Id", id);
        mSpecifications.Append(colorSpec);
    }
}

void MvCxFWriter::WriteColorSpecifications(TiXmlElement* resources)
{
    TiXmlElement* collection = W::AddElement("cc:ColorSpecificationCollection", resources);
    for (int i = 0; i < mSpecifications.GetSize(); ++i) {
        const MvDataBase& colorSpec = mSpecifications[i];
        TiXmlElement* e = W::AddElement("cc:ColorSpecification", collection);
        W::SetAttribute("Id", colorSpec.GetString("Id", MvString()), e);
        // Keys become element names and values their text, in the order in which the entries were
        // stored. The order of the SetString calls in MakeColorSpecifications is therefore visible
        // in the file.
        const auto writeLevel = [](const MvDataBase* level, TiXmlElement* parent) {
            for (int k = 0; k < level->GetCount(); ++k)
                W::AddTextElement(MvString("cc:") + level->GetKeyAt(k), level->GetValueAt(k), parent);
        };
        // Left out when neither the weighting function nor the measurement source said anything
        // about illuminant or observer. The MeasurementSpec below is written in either case.
        if (const MvDataBase* tri = colorSpec.GetSubDataBase("TristimulusSpec"))
            writeLevel(tri, AddOrRaise("cc:TristimulusSpec", e, "TristimulusSpec"));
        TiXmlElement* m = AddOrRaise("cc:MeasurementSpec", e, "MeasurementSpec");
        W::AddTextElement(
            "cc:MeasurementType", colorSpec.GetString("MeasurementSpec/MeasurementType", MvString()), m);
        TiXmlElement* choice = AddOrRaise("cc:GeometryChoice", m, "GeometryChoice");
        const MvDataBase* geometry = colorSpec.GetSubDataBase("MeasurementSpec/GeometryChoice");
        // Exactly one kind of geometry goes into the choice, even if several were stored. The null
        // tests cover a specification without any geometry entry, which gets an empty
        // UnknownGeometry.
        if (const MvDataBase* single = geometry ? geometry->GetSubDataBase("SingleAngle") : nullptr)
            writeLevel(single, AddOrRaise("cc:SingleAngle", choice, "SingleAngle"));
        else if (geometry && geometry->Exists("SphereGeometry"))
            W::AddTextElement("cc:SphereGeometry", geometry->GetString("SphereGeometry", MvString()), choice);
        else
            W::AddTextElement("cc:UnknownGeometry",
                geometry ? geometry->GetString("UnknownGeometry", MvString()) : MvString(), choice);
        // Worked out again from the record with the same index. The bounds test is there because
        // specifications and records are separate arrays.
        bool spectral = false;
        if (i < mRecords.GetSize())
            for (const MvMatrix& d : mRecords[i].dataSets)
                spectral = spectral || MvColors::IsSpectralColorType(d.GetColorType());
        if (spectral) {
            // The range of the values written: the chart model's grid.
            TiXmlElement* range = W::AddElement("cc:WavelengthRange", m);
            W::SetAttribute("StartWL", kGridStart, range);
            W::SetAttribute("Increment", kGridIncrement, range);
        }
        // A chart that states no source, polarization or filter has no device entries, and then
        // the element is left out.
        if (const MvDataBase* device = colorSpec.GetSubDataBase("MeasurementSpec/Device"))
            writeLevel(device, AddOrRaise("cc:Device", m, "Device"));
    }
}

// ---------------------------------------------------------------------------------------
// Objects

void MvCxFWriter::MakeObjectIdentities()
{
    const int n = GetObjectCount();
    // Both arrays start afresh at length 0, so the Appends below put patch i at index i.
    // WriteObjects and ObjectRef depend on that position.
    mObjectNames = MvArray<MvString>();
    mObjectIds = MvArray<MvString>();
    mObjectNames.SetSize(0, n);
    mObjectIds.SetSize(0, n);
    MvColorChartInfo header;
    // Names and Ids come from the first record only, since all records share the same objects.
    if (!mRecords.IsEmpty())
        header = mRecords[0].header;
    // Lives for one run only. A second build starts with no Ids taken and so arrives at the same
    // ones.
    MvCxFIdSet ids;
    for (int i = 0; i < n; ++i) {
        MvString id = header.GetPatchField(i, MvPatchField::SampleId);
        MvString name = header.GetPatchField(i, MvPatchField::SampleName);
        // A patch with neither gets both from its position: the first one is named "1" with the Id
        // "C1", because an XML name cannot start with a digit. If only one of the two is given, it
        // supplies the other.
        if (name.IsEmpty() && id.IsEmpty()) {
            name = MvString::Format("%d", i + 1);
            id = MvString("C") + name;
        } else if (name.IsEmpty()) {
            name = id;
            id = MakeValidName(id);
        } else {
            id = MakeValidName(id.IsEmpty() ? name : id);
        }
        mObjectNames.Append(name);
        // Ids must differ within an XML document, while names may repeat. That is why only the Id
        // passes through the set.
        mObjectIds.Append(ids.Unique(id));
    }
}

// An Id must be an XML name and a Name must be given, and CxF has no sample location:
// where the chart's sample id, name or location is not what the object carries, tags keep
// it for the reader.
void MvCxFWriter::WriteSampleIdentity(TiXmlElement* object, const MvColorChartInfo& header, int patch)
{
    TiXmlElement* tags = nullptr;
    for (const MvCxFFieldTag& kept : kMvCxFFieldTags) {
        // A sample id that was already a valid and unused XML name equals the object's Id and
        // needs no tag. If it had to be altered, the tag keeps the original spelling. A location
        // has no other place in the object, so any that is not empty gets a tag.
        const MvString text = header.GetPatchField(patch, kept.field);
        // A patch without a sample id gets an Id all the same; its tag keeps the id empty.
        const bool carried = kept.field == MvPatchField::SampleId     ? text == mObjectIds[patch]
                             : kept.field == MvPatchField::SampleName ? text == mObjectNames[patch]
                                                                      : text.IsEmpty();
        if (carried)
            continue;
        // Made at the first tag that is needed, so an object that carries everything itself gets
        // no empty collection.
        if (!tags)
            tags = ChildOrNew(object, "cc:TagCollection");
        TiXmlElement* t = W::AddElement("cc:Tag", tags);
        W::SetAttribute("Name", kept.tag, t);
        W::SetAttribute("Value", text, t);
    }
}

void MvCxFWriter::WriteObjects(TiXmlElement* resources)
{
    TiXmlElement* collection = W::AddElement("cc:ObjectCollection", resources);
    const int n = GetObjectCount();
    // Covers a call before the identities exist or after the count has changed. In a build through
    // BuildDocument they are ready already.
    if (mObjectIds.GetSize() != n)
        MakeObjectIdentities();
    MvColorChartInfo header;
    if (!mRecords.IsEmpty())
        header = mRecords[0].header;
    for (int i = 0; i < n; ++i) {
        TiXmlElement* object = W::AddElement("cc:Object", collection);
        MvString type = header.GetPatchField(i, MvPatchField::ObjectType);
        const MvString guid = header.GetPatchField(i, MvPatchField::Guid);
        if (type.IsEmpty())
            type = "Standard";
        W::SetAttribute("ObjectType", type, object);
        W::SetAttribute("Name", mObjectNames[i], object);
        W::SetAttribute("Id", mObjectIds[i], object);
        if (!guid.IsEmpty())
            W::SetAttribute("GUID", guid, object);
        // The patch's creation date, when it has one; none is invented.
        const MvString created = header.GetPatchField(i, MvPatchField::CreationDate);
        if (!created.IsEmpty())
            W::AddTextElement("cc:CreationDate", created, object);
        // Every record adds its values for patch i to the same object, each with the Id of its own
        // specification.
        for (int j = 0; j < mRecords.GetSize(); ++j) {
            const MvColorChartRecord& record = mRecords[j];
            // With no specification at this index an empty database takes its place, and the
            // reference is then written with an empty Id.
            const MvDataBase& colorSpec = mSpecifications.GetAt(j, MvDataBase());
            bool density = false;
            for (const MvMatrix& d : record.dataSets) {
                // This data set has fewer patches than the widest one. The object simply lacks
                // this value, and GetColumn is not asked for a column that does not exist.
                if (i >= d.GetCols())
                    continue;
                WriteColorValue(object, d, record.header, colorSpec, i);
                // Gathered over the data sets so that a record with several density sets still
                // gives one status tag.
                density = density || d.GetColorType() == MvColorType::Density;
            }
            if (density) {
                TiXmlElement* tags = W::AddElement("cc:TagCollection", object);
                TiXmlElement* tag = W::AddElement("cc:Tag", tags);
                W::SetAttribute("Name", "Density Status", tag);
                W::SetAttribute("Value", GetDensityStatusName(-1), tag);
            }
            const MvString objectTags = header.GetPatchField(i, MvPatchField::ObjectTags);
            if (!objectTags.IsEmpty()) {
                MvDataBase db;
                db.Parse(objectTags);
                if (db.GetCount() > 0) {
                    TiXmlElement* tags = ChildOrNew(object, "cc:TagCollection");
                    // The first entry is not a tag: its value names the collection. The loop
                    // therefore starts at 1.
                    W::SetAttribute("Name", db.GetValueAt(0), tags);
                    for (int k = 1; k < db.GetCount(); ++k) {
                        TiXmlElement* tag = W::AddElement("cc:Tag", tags);
                        W::SetAttribute("Name", db.GetKeyAt(k), tag);
                        W::SetAttribute("Value", db.GetValueAt(k), tag);
                    }
                }
            }
            const MvString recipeText = header.GetPatchField(i, MvPatchField::ColorRecipe);
            if (!recipeText.IsEmpty()) {
                MvDataBase db;
                // The recipe is a nested database. Keys starting with "@" become attributes, "Tag"
                // and "Colorant" hold entries of their own, and any other key becomes an element
                // with text.
                db.Parse(recipeText);
                if (db.GetCount() > 0) {
                    TiXmlElement* recipe = ChildOrNew(object, "cc:ColorRecipe");
                    for (int k = 0; k < db.GetCount(); ++k) {
                        const MvString key = db.GetKeyAt(k);
                        const MvDataBase* sub = db.GetSubDataBaseAt(k);
                        if (key.c_str()[0] == '@') {
                            W::SetAttribute(key.Trim("@"), db.GetValueAt(k), recipe);
                        } else if (key == "Tag") {
                            // The sub-database is null when the key holds a plain value. The loop
                            // then does not run and nothing is written for it.
                            for (int t = 0; sub && t < sub->GetCount(); ++t) {
                                TiXmlElement* tag = W::AddElement("cc:Tag", recipe);
                                W::SetAttribute("Name", sub->GetKeyAt(t), tag);
                                W::SetAttribute("Value", sub->GetValueAt(t), tag);
                            }
                        } else if (key == "Colorant") {
                            for (int c = 0; sub && c < sub->GetCount(); ++c) {
                                const MvDataBase* colorant = sub->GetSubDataBaseAt(c);
                                // An entry without contents is skipped, so no empty Colorant
                                // element appears.
                                if (!colorant || colorant->GetCount() == 0)
                                    continue;
                                TiXmlElement* e = W::AddElement("cc:Colorant", recipe);
                                for (int a = 0; a < colorant->GetCount(); ++a) {
                                    const MvString ck = colorant->GetKeyAt(a);
                                    if (ck.c_str()[0] == '@')
                                        W::SetAttribute(ck.Trim("@"), colorant->GetValueAt(a), e);
                                    else
                                        W::AddTextElement(ck, colorant->GetValueAt(a), e);
                                }
                            }
                        } else {
                            W::AddTextElement(MvString("cc:") + key, db.GetValueAt(k), recipe);
                        }
                    }
                }
            }
            // Physical attributes under their names without the leading dot: valid
            // element names that the reader reads back, the sizes with their units.
            for (int code = MvPatchField::TargetType; code <= MvPatchField::Opacity; ++code) {
                // The loop relies on the field codes from TargetType to Opacity being consecutive.
                // A new code placed between them would be written as a physical attribute.
                const MvString text = header.GetPatchField(i, code);
                if (text.IsEmpty())
                    continue;
                TiXmlElement* physical = ChildOrNew(object, "cc:PhysicalAttributes");
                TiXmlElement* e = W::AddTextElement(
                    MvString("cc:") + MvColorChartInfo::PatchFieldName(code).Trim(".", true, false), text,
                    physical);
                // Only the sizes have units. They sit at a fixed distance from their quantity, so
                // the size fields and the unit fields must keep the same order. An empty unit
                // leaves the attribute out.
                if (code >= MvPatchField::Quantity && code <= MvPatchField::Thickness) {
                    const MvString units = header.GetPatchField(i, code + kUnitsFieldOffset);
                    if (!units.IsEmpty())
                        W::SetAttribute("Units", units, e);
                }
            }
        }
        // Comes after all records, so its tags join a collection that the density status or the
        // object tags may already have opened.
        WriteSampleIdentity(object, header, i);
    }
}

MvString MvCxFWriter::GetColorElementName(int colorType, const MvColorChartInfo& header)
{
    // Exact types are looked up before the wider classes below are tried. The names carry no
    // prefix; WriteColorValue adds it and then chooses the layout by the resulting name.
    static const struct {
        int type;
        const char* name;
    } kNames[] = {
        {MvColorType::CMYK, "ColorCMYK"},
        // Lab values used as device values: the CIELab element, among the device values.
        {MvColorType::DLab, "ColorCIELab"},
        {MvColorType::LCh, "ColorCIELCh"}, // the CxF3 schema's spelling, which the reader knows
        {MvColorType::Lab, "ColorCIELab"},
        {MvColorType::Luv, "ColorCIELuv"},
        {MvColorType::RGB, "ColorRGB"},
        {MvColorType::XYZ, "ColorCIEXYZ"},
        {MvColorType::Emission, "EmissiveSpectrum"},
        {MvColorType::Reflectance, "ReflectanceSpectrum"},
        {MvColorType::Transmission, "TransmittanceSpectrum"},
    };
    for (const auto& n : kNames)
        if (n.type == colorType)
            return n.name;
    if (MvColors::IsCIEColorType(colorType))
        return "CustomColorSpace";
    // Only an n-colour set whose first four channels are named Cyan, Magenta, Yellow and Black, in
    // this order and spelling, counts as CMYK plus spots. Six channels that go on with Orange and
    // Green qualify. The same set without channel names becomes ColorCustom.
    if (MvColors::IsNColorType(colorType)) {
        const char* process[] = {"Cyan", "Magenta", "Yellow", "Black"};
        bool cmyk = true;
        for (int k = 0; k < 4; ++k)
            cmyk = cmyk && header.GetIndexedKeyword(MvChartKey::SpotId, k) == process[k];
        if (cmyk)
            return "ColorCMYKPlusN";
    }
    return "ColorCustom";
}

void MvCxFWriter::WriteColorValue(TiXmlElement* object, const MvMatrix& data, const MvColorChartInfo& header,
    const MvDataBase& colorSpec, int patch)
{
    // All three conditions must hold for the skip: an n-colour type, a positive ink count, and ink
    // names for the printed patches. The object itself is still written, so that the
    // characterisation can refer to it.
    const int type = data.GetColorType();
    // Spot-ink device values go to the spot-ink characterisation instead.
    if (MvColors::IsNColorType(type) && SpotInkCount(header) >= 1
        && IsSpotInkData(header.GetPatchFields(), data))
        return;
    // The patch number is the column. The caller has already checked it against this data set's
    // width.
    const MvVector v = data.GetColumn(patch);
    const MvString name = MvString("cc:") + GetColorElementName(type, header);
    const char* containerName = MvColors::IsCIEColorType(type) ? "cc:ColorValues" : "cc:DeviceColorValues";
    const MvString specId = colorSpec.GetString("Id", MvString());
    // Shared by the patch's data sets of the same kind, so each container occurs once in an
    // object.
    TiXmlElement* container = ChildOrNew(object, containerName);
    TiXmlElement* e = nullptr;
    if (MvColors::IsSpectralColorType(type)) {
        // A spectrum is one element with all samples as its text. Other values get an element for
        // each channel.
        e = W::AddTextElement(name, v.ToString(), container);
        W::SetAttribute("StartWL", kGridStart, e);
        // The patch's measurement date; none is invented, and one that is no ISO date is
        // left out rather than replaced.
        const MvString date = header.GetPatchField(patch, MvPatchField::MeasurementDate);
        if (IsCxFDate(date))
            W::SetAttribute("MeasureDate", date, e);
        else if (!date.IsEmpty())
            DebugPrintf(3, "CxF writer: measurement date \"%s\" of patch %d is no ISO date, left out", date.c_str(),
                patch);
    } else {
        e = W::AddElement(name, container);
        if (name == "cc:ColorCMYKPlusN" || name == "cc:ColorCustom") {
            const bool plusN = name == "cc:ColorCMYKPlusN";
            // A channel without a name in the chart gets a generic one counted from zero, such as
            // MCH_0.
            for (int c = 0; c < v.GetDim(); ++c) {
                MvString channel = header.GetIndexedKeyword(MvChartKey::SpotId, c);
                if (channel.IsEmpty())
                    channel = MvColors::GetFieldName(type, c, kSpotFieldStyle);
                // In a CMYK plus Orange set, Cyan at 100 becomes a cc:Cyan element with the text
                // 100. Orange becomes a SpotColor with its name and percentage. In a ColorCustom
                // set, even a channel called Cyan is written as a SpotColor.
                if (plusN
                    && (channel == "Cyan" || channel == "Magenta" || channel == "Yellow"
                        || channel == "Black")) {
                    W::AddTextElement(MvString("cc:") + channel, Number(v[c]), e);
                } else {
                    TiXmlElement* spot = AddOrRaise("cc:SpotColor", e, "SpotColor");
                    W::AddTextElement("cc:Name", channel, spot);
                    W::AddTextElement("cc:Percentage", Number(v[c]), spot);
                }
            }
            // A custom colour carries a name of its own: the sample name, else the sample id, else
            // one from the position, so patch index 4 gives "Custom Color #5".
            if (!plusN) {
                MvString label = header.GetPatchField(patch, MvPatchField::SampleName);
                if (label.IsEmpty())
                    label = header.GetPatchField(patch, MvPatchField::SampleId);
                if (label.IsEmpty())
                    label = MvString::Format("Custom Color #%d", patch + 1);
                W::SetAttribute("Name", label, e);
            }
        } else if (name != "cc:CustomColorSpace") {
            // RGB uses the short style so that its elements are called R, G and B.
            const int style = type == MvColorType::RGB ? kRGBFieldStyle : kChannelFieldStyle;
            for (int c = 0; c < v.GetDim(); ++c)
                W::AddTextElement(MvString("cc:") + MvColors::GetFieldName(type, c, style), Number(v[c]), e);
        } else {
            for (int c = 0; c < v.GetDim(); ++c) {
                TiXmlElement* value = W::AddTextElement("Value", Number(v[c]), e);
                MvString label = header.GetIndexedKeyword(MvChartKey::SpotId, c);
                if (label.IsEmpty())
                    label = MvColors::GetFieldName(type, c, kSpotFieldStyle);
                W::SetAttribute("Label", label, value);
            }
        }
    }
    // Each branch above has set the element by now. The attribute ties the value to the conditions
    // under which it was measured.
    W::SetAttribute("ColorSpecification", specId, e);
}

// ---------------------------------------------------------------------------------------
// Spot-ink characterisation

bool MvCxFWriter::IsSpotInkData(const MvArray<MvArray<MvString>>& patchFields, const MvMatrix& device)
{
    const int n = patchFields.GetSize();
    // The loop below uses one index for both patch fields and columns, so the counts must agree. A
    // set without rows has no maximum to test.
    if (n == 0 || device.GetCols() != n || device.GetRows() == 0)
        return false;
    for (int p = 0; p < n; ++p) {
        // A patch's field list may be shorter than the code asked for. The default then counts as
        // no ink name.
        const MvString ink = patchFields[p].GetAt(MvPatchField::SpotInkName, MvString());
        // A patch without an ink name passes only if it is bare substrate, with all channels at 0.
        // A single unnamed patch with some ink, say 20 in one channel, makes the whole set
        // ordinary device data.
        if (ink.IsEmpty() && device.GetColumn(p).Max() > 0)
            return false;
    }
    return true;
}

void MvCxFWriter::WriteCustomResources(TiXmlElement* root)
{
    // Made for the first spot-ink record, so a chart without one leaves no empty CustomResources.
    TiXmlElement* custom = nullptr;
    MvArray<TiXmlElement*> substrate;
    MvArray<TiXmlElement*> solidBlack;
    if (mObjectIds.GetSize() != GetObjectCount())
        MakeObjectIdentities();
    for (const MvColorChartRecord& record : mRecords) {
        const MvColorChartInfo& h = record.header;
        const MvMatrix device = DeviceDataSet(record);
        const int n = SpotInkCount(h);
        if (!IsSpotInkData(h.GetPatchFields(), device) || n < 1)
            break;
        if (!custom)
            custom = AddOrRaise("cc:CustomResources", root, nullptr);
        // The first channel whose name contains "Black", with that capital letter, or -1. It
        // decides which patches count as solid black below.
        int black = -1;
        for (int k = 0; k < n && black < 0; ++k)
            if (Has(h.GetIndexedKeyword(MvChartKey::SpotId, k), "Black"))
                black = k;
        // The index is used on the device columns further down. A chart that names more inks than
        // it has channels must be stopped here. With no black ink the -1 passes.
        if (black >= device.GetRows())
            MV_RAISE(IndexError,
                MvString::Format(
                    "CxF spot ink %d (Black) beyond the %d device channels", black, device.GetRows()));
        // The record's new characterisations, linked after the walk in the order of the
        // inks' channels, the bare substrate's (and those of inks of no channel) after
        // them: the reader takes the channels in document order.
        struct Pending {
            int order;
            std::unique_ptr<TiXmlElement> element;
        };
        // The elements belong to this list until they are linked. If a later step raises, they are
        // freed with it.
        std::vector<Pending> pending;
        // Every patch, with the Id its object has.
        for (int p = 0; p < h.GetPatchCount() && p < device.GetCols(); ++p) {
            const MvString ink = h.GetPatchField(p, MvPatchField::SpotInkName);
            const MvString tint = h.GetPatchField(p, MvPatchField::SpotInkTintLevel);
            const MvString background = h.GetPatchField(p, MvPatchField::SpotInkBackground);
            const MvVector v = device.GetColumn(p);
            // Stays -1 for the bare substrate and for an ink that is no channel of the chart.
            int k = -1;
            for (int i = 0; i < n && k < 0; ++i)
                if (h.GetIndexedKeyword(MvChartKey::SpotId, i) == ink)
                    k = i;
            // Patches of one ink share a characterisation. It may already be linked, from an
            // earlier record, or still be waiting in this record's list, so both places are
            // searched.
            TiXmlElement* si = nullptr;
            for (TiXmlElement* c = custom->FirstChildElement("sic:SpotInkCharacterisation"); c && !si;
                 c = c->NextSiblingElement("sic:SpotInkCharacterisation"))
                if (W::GetAttribute(c, "SpotInkName") == ink)
                    si = c;
            for (size_t i = 0; i < pending.size() && !si; ++i)
                if (W::GetAttribute(pending[i].element.get(), "SpotInkName") == ink)
                    si = pending[i].element.get();
            if (!si) {
                // With three inks, one on channel 1 sorts as 1 however late it appears. A bare
                // substrate met as the third new entry gets 3 + 2 = 5 and so falls behind all the
                // channels.
                pending.push_back({k >= 0 ? k : n + int(pending.size()),
                    std::unique_ptr<TiXmlElement>(W::AddElement("sic:SpotInkCharacterisation", nullptr))});
                si = pending.back().element.get();
            }
            const auto keyword = [&h, k](int code) { return h.GetIndexedKeyword(code, k); };
            if (!keyword(MvChartKey::SpotId).IsEmpty())
                W::SetAttribute("SpotInkName", keyword(MvChartKey::SpotId), si);
            const MvString substrateName = keyword(MvChartKey::SpotInkSubstrateName);
            const MvString substrateType = keyword(MvChartKey::SpotInkSubstrateType);
            W::SetAttribute(
                "SubstrateName", substrateName.IsEmpty() ? MvString("Generic") : substrateName, si);
            W::SetAttribute(
                "SubstrateType", substrateType.IsEmpty() ? MvString("Coated Paper") : substrateType, si);
            const struct {
                const char* name;
                int code;
            } optional[] = {{"InventoryID", MvChartKey::SpotInkInventoryId},
                {"PrintProcess", MvChartKey::SpotInkPrintProcess},
                {"SurfaceFinish", MvChartKey::SpotInkSurfaceFinish}};
            for (const auto& o : optional)
                if (!keyword(o.code).IsEmpty())
                    W::SetAttribute(o.name, keyword(o.code), si);
            // A characterisation has one measurement set for each background. An ink printed on
            // the bare substrate and over black has two, and each patch joins the set of its own
            // background.
            TiXmlElement* set = nullptr;
            for (TiXmlElement* c = si->FirstChildElement("sic:MeasurementSet"); c && !set;
                 c = c->NextSiblingElement("sic:MeasurementSet"))
                if (W::GetAttribute(c, "Background") == background)
                    set = c;
            if (!set) {
                set = W::AddElement("sic:MeasurementSet", si);
                W::SetAttribute("Background", background, set);
            }
            TiXmlElement* m = AddOrRaise("sic:Measurement", set, nullptr);
            W::SetAttribute("TintLevel", tint, m);
            // The colour itself is not repeated here. The measurement points to the patch's
            // object, which holds the measured values.
            W::SetAttribute("ObjectRef", ObjectId(p), m);
            const double max = v.Max();
            // These pointers stay valid while the list grows and is sorted, because only the
            // owning pointers move and not the elements. The completion at the end copies from
            // them.
            if (max <= 0)
                substrate.Append(m);
            // Solid black: black at 100 % and no other ink.
            bool otherInk = false;
            for (int c = 0; c < v.GetDim(); ++c)
                otherInk = otherInk || (c != black && v[c] > 0);
            // With black on channel 3, a patch of 0, 0, 0, 100 counts. One with 10 in a further
            // channel does not, and neither does black at 90. Without a black channel the first
            // test ends the check before the index is used.
            if (black >= 0 && v[black] >= 100 && max <= 100 && !otherInk)
                solidBlack.Append(m);
        }
        std::stable_sort(
            pending.begin(), pending.end(), [](const Pending& a, const Pending& b) { return a.order < b.order; });
        // The document takes over each element as it is linked, hence the release. From here on
        // the element is found among the children of custom.
        for (Pending& entry : pending)
            custom->LinkEndChild(entry.element.release());
    }
    if (!custom)
        return;
    // A copy goes only into a set that does not yet measure its object.
    const auto measures = [](const TiXmlElement* set, const TiXmlElement* m) {
        // Two measurements are the same if they refer to the same object. Their tint levels may
        // differ, since copies get a new one.
        const MvString ref = W::GetAttribute(m, "ObjectRef");
        for (const TiXmlElement* c = set->FirstChildElement(); c; c = c->NextSiblingElement())
            if (W::GetAttribute(c, "ObjectRef") == ref)
                return true;
        return false;
    };
    // Completion: a substrate set without its 0 % step gets the bare substrate, a set
    // over black without its 0 % gets the solid black, and the ink Black its solid.
    for (TiXmlElement* si = custom->FirstChildElement("sic:SpotInkCharacterisation"); si;
         si = si->NextSiblingElement("sic:SpotInkCharacterisation")) {
        // Looks at the first set only, so the substrate's measurements must come first to be
        // completed.
        TiXmlElement* first = si->FirstChildElement();
        if (first && W::GetAttribute(first, "Background") == "Substrate") {
            TiXmlElement* m = first->FirstChildElement();
            if (m && W::GetAttribute(m, "TintLevel").ToDouble() > 0)
                for (TiXmlElement* s : substrate)
                    if (!measures(first, s))
                        first->InsertBeforeChild(m, *s);
        }
        // The set over black is looked for at the end, as the substrate's is at the beginning.
        TiXmlNode* lastNode = si->LastChild();
        TiXmlElement* last = lastNode ? lastNode->ToElement() : nullptr;
        if (!last || W::GetAttribute(last, "Background") != "Process_Black")
            last = nullptr;
        if (last) {
            TiXmlElement* m = last->FirstChildElement();
            if (m && W::GetAttribute(m, "TintLevel").ToDouble() > 0) {
                for (TiXmlElement* s : solidBlack) {
                    if (measures(last, s))
                        continue;
                    // The solid black is the starting point of an overprint, so its copy gets a
                    // tint of 0 while the original keeps its own value in the set of the black
                    // ink.
                    TiXmlElement copy(*s);
                    copy.SetAttribute("TintLevel", "0");
                    last->InsertBeforeChild(m, copy);
                }
            }
        } else if (Has(W::GetAttribute(si, "SpotInkName"), "Black") && lastNode && lastNode->ToElement()) {
            TiXmlElement* set = lastNode->ToElement();
            // Reached for a black ink whose last set is not over black. The solid goes behind the
            // last step as its 100 % end. If the set already refers to that patch, nothing is
            // added.
            TiXmlNode* r = set->LastChild();
            if (r && r->ToElement()) {
                for (TiXmlElement* s : solidBlack) {
                    if (measures(set, s))
                        continue;
                    TiXmlElement copy(*s);
                    copy.SetAttribute("TintLevel", "100");
                    set->InsertAfterChild(r, copy);
                }
            }
        }
    }
}
