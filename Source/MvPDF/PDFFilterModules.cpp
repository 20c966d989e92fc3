/*
 * Keeps the host's finder and factory in two globals shared by all callers and makes filter
 * modules by name through them. While no factory is set, creation raises CreateObjectErr and the
 * availability checks return false.
 */
#include "MvPDF/PDFFilterModules.h"

#include "MvCore/MvError.h"

namespace {
PDFFindModuleFn gFind = nullptr;
PDFCreateModuleFn gCreate = nullptr;

constexpr const char* kCheckedModules[] = {"FlateDecode", "FlateEncode", "LZWDecode", "DCTDecode", "DCTEncode",
    "PredictorDecode", "JPXDecode", "JPXEncode"};
}  // namespace

void SetPDFModuleHooks(PDFFindModuleFn find, PDFCreateModuleFn create)
{
    gFind = find;
    gCreate = create;
}

void GetPDFModuleHooks(PDFFindModuleFn& find, PDFCreateModuleFn& create)
{
    find = gFind;
    create = gCreate;
}

MvObject* CreatePDFModule(const MvString& name)
{
    MvObject* object = gCreate ? gCreate(name) : nullptr;
    if (!object)
        MV_RAISE(CreateObjectErr, name);
    return object;
}

bool IsFilterModuleAvailable(const MvString& name)
{
    if (!gFind || !gCreate || gFind(name) < 0)
        return false;
    // A trial object is made and released on return, since a name the finder knows does not prove
    // that the object answers Cast.
    MvObjectPtr<MvObject> object;
    object.Adopt(gCreate(name));
    return object && object->Cast(name) != nullptr;
}

bool CheckFilterModules()
{
    for (const char* name : kCheckedModules)
        if (!IsFilterModuleAvailable(name))
            return false;
    return true;
}
