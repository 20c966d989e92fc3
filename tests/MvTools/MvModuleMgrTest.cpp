/*
 * Runs the module manager against real plug-in libraries, copied into temporary folders where a
 * test needs its own file names or folder layout. A load takes a library into a slot and lets it
 * register modules by display name; devices are then created and destroyed through the manager by
 * that name. The tests follow this path through folder walks, failures, replaced names, unloading
 * and reloading, and observe it through module lists, captured log text and the counters that the
 * test devices report. A device has to end before its library can be unloaded, so the order of
 * scopes and declarations matters throughout.
 */
#include "MvTools/MvModuleMgr.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvDevices/MvPluginHost.h"
#include "MvMath/MvVector.h"
#include "MvSystem/MvLibrary.h"
#include "MvTestSupport.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFileSpec.h"

namespace fs = std::filesystem;

// The test plug-ins (tests/MvTools/plugins) and what they register:
//   MvTestDevices     "Test Spot", "Test Scanner"; logs in InitPlugin, RegisterModules
//                     and UnRegisterModules
//   MvTestDuplicate   "Test Spot" again, "Test Empty" (type "MvTestFilter", makes nothing)
//   MvTestNoRegister  InitPlugin only, which logs a line
//   MvTestThrowing    InitPlugin throws a std::runtime_error when given a host;
//                     RegisterModules registers "Test Before Throw", then fails (71)
//   MvHandrel         "Test Kept"; named like a plug-in whose library stays mapped
//   MvTestUnloadable  needs a symbol nobody defines: it never loads
namespace {

std::string S(const MvString& text) { return std::string(text.c_str(), size_t(text.GetLength())); }

// Joined as plain text because the tests compare the result character by character with the paths
// that the manager lists and logs.
std::string Built(const std::string& name) { return std::string(MV_TEST_PLUGIN_DIR) + "/" + name + kMvLibrarySuffix; }

MvFileSpec FileSpecOf(const std::string& path)
{
    MvFileSpec fileSpec;
    fileSpec.SetPath(path.c_str());
    return fileSpec;
}

// Copies a built plug-in into the folder under another file name; returns its path.
std::string Install(const fs::path& folder, const std::string& built, const std::string& as)
{
    // Subfolders such as "Extra" need not exist beforehand, and an existing folder is no error.
    fs::create_directories(folder);
    const fs::path to = folder / as;
    fs::copy_file(Built(built), to, fs::copy_options::overwrite_existing);
    return to.string();
}

std::string Lib(const std::string& base) { return base + kMvLibrarySuffix; }

// The temporary stream closes at the end of the statement, so the text is on disk before the
// manager reads it. Opening truncates, which lets a test empty an existing file by writing "".
void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

std::string Info(MvMeasDevice* device, const char* key, const char* data = nullptr)
{
    // If the device leaves the buffer alone, the caller sees "unset" in the failed comparison
    // instead of stray memory.
    char out[128] = "unset";
    device->GetInfo(key, data, out, int(sizeof out));
    return out;
}

// The default empty type selects modules of every type.
std::string List(MvModuleMgr& manager, const char* type = "")
{
    MvBuffer out;
    manager.ListModules(out, type);
    return S(out.GetString());
}

std::vector<std::string> Names(MvModuleMgr& manager)
{
    // Collected in index order, so comparing the result also checks the position each module
    // holds.
    std::vector<std::string> names;
    for (int i = 0; i < manager.GetModuleCount(); ++i) {
        MvString name;
        MvString type;
        manager.GetModuleInfo(i, name, type);
        names.push_back(S(name));
    }
    return names;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Destroys the device through the manager when the test is done with it.
class DeviceHolder {
public:
    // If Create throws, the holder does not come into being and there is nothing to destroy. The
    // name is kept because Destroy asks for it again.
    DeviceHolder(MvModuleMgr& manager, const char* name) : mManager(manager), mName(name), mDevice(manager.Create(name)) {}
    ~DeviceHolder() { Reset(); }
    DeviceHolder(const DeviceHolder&) = delete;
    DeviceHolder& operator=(const DeviceHolder&) = delete;
    MvMeasDevice* operator->() const { return mDevice; }
    MvMeasDevice* Get() const { return mDevice; }
    void Reset()
    {
        if (mDevice)
            mManager.Destroy(mName, mDevice);
        // Makes a second Reset harmless, including the one the destructor runs after a test has
        // called Reset itself.
        mDevice = nullptr;
    }

private:
    // Only a reference: a holder has to be declared after its manager, so that it ends first and
    // can still call Destroy.
    MvModuleMgr& mManager;
    MvString mName;
    MvMeasDevice* mDevice;
};

}  // namespace

TEST(MvModuleMgr, LoadsAFolderAndItsListAndNamesTheFailures)
{
    MvLogCapture log;
    MvTempDir temp;
    const fs::path folder = temp.Path();
    const std::string devices = Install(folder, "MvTestDevices", Lib("MvTestDevices"));
    // With a depth of 1 the walk does not enter "Extra", so this library can come in only through
    // Plugins.txt.
    const std::string listed = Install(folder / "Extra", "MvTestNoRegister", Lib("MvTestNoRegister"));
    Install(folder, "MvTestUnloadable", Lib("MvTestUnloadable"));
    WriteText(folder / "Readme.pdf", "not a library");
    WriteText(folder / "Notes.txt", "ignored");
    // One entry is relative to the folder, the other is the absolute path of a file that doesn't
    // exist. By name the list sorts after MvTestUnloadable and before Readme.pdf, which places
    // "Missing" between those two in the error message.
    WriteText(folder / "Plugins.txt", "Plugin1 = Extra/" + Lib("MvTestNoRegister") + "\r\nPlugin2 = " +
                                          (folder / "Missing").string() + Lib("") + "\r\n");

    const MvDebugCategoriesScope categories;
    MvModuleMgr manager;
    try {
        // A failing file does not stop the walk. The error comes at the end and names the failures
        // together, while the libraries that did load stay, as the checks after the catch show.
        manager.LoadLibraries(FileSpecOf(folder.string()), 1);
        ADD_FAILURE() << "no error for the files that failed";
    } catch (const MvError& error) {
        EXPECT_EQ(error.GetCode(), MvErr::LibraryNLoadErr);
        // In walk order: files by name, the list's entries when the list is visited.
        EXPECT_STREQ(error.GetMessage(),
            ("Couldn't load libraries: " + Lib("MvTestUnloadable") + ", " + Lib("Missing") + ", Readme.pdf").c_str());
    }
    EXPECT_TRUE(IsDebugCategoryOn(18));  // switched on by the walk

    EXPECT_EQ(Names(manager), (std::vector<std::string>{"Test Spot", "Test Scanner"}));
    ASSERT_NE(manager.FindLibrary("MvTestDevices"), nullptr);
    EXPECT_EQ(S(manager.FindLibrary("MvTestDevices")->GetFileSpec().GetPath()), devices);
    ASSERT_NE(manager.FindLibrary("MvTestNoRegister"), nullptr);  // loaded from the list, registers nothing
    EXPECT_EQ(S(manager.FindLibrary("MvTestNoRegister")->GetFileSpec().GetPath()), listed);
    EXPECT_EQ(manager.FindLibrary("MvTestUnloadable"), nullptr);
    EXPECT_EQ(manager.FindLibrary("MvTestDevices.so"), nullptr);  // base names only

    // A clean folder loads without error; a later walk starts a new failed list.
    fs::remove(folder / "Readme.pdf");
    fs::remove(folder / Lib("MvTestUnloadable"));
    // An empty list names no files, so MvTestNoRegister is not loaded this time and nothing is
    // left that could fail.
    WriteText(folder / "Plugins.txt", "");
    manager.UnloadAll();
    manager.LoadLibraries(FileSpecOf(folder.string()), 1);
    EXPECT_EQ(manager.GetModuleCount(), 2);
}

TEST(MvModuleMgr, PluginListNamesFilesOfItsFolderUnlessAbsolute)
{
    MvDataBase list;
    // The four entries give three paths: the empty value is dropped, the relative ones are put
    // below the folder, subfolder included, and the absolute one stays as it is.
    list.Parse("A = MvOne.so\r\nB = \r\nC = Sub/MvTwo.so\r\nD = /opt/MvThree.so\r\n");
    MvFileSpec folder;
    folder.SetPath("/plugins");
    std::vector<std::string> paths;
    for (const MvFileSpec& file : MvModuleMgr::GetListedFiles(list, folder))
        paths.push_back(S(file.GetPath()));
    EXPECT_EQ(paths, (std::vector<std::string>{"/plugins/MvOne.so", "/plugins/Sub/MvTwo.so", "/opt/MvThree.so"}));
}

TEST(MvModuleMgr, EmptyMissingOrShallowFoldersLoadNothing)
{
    const MvDebugCategoriesScope categories;  // loading switches the plug-in category on
    MvTempDir temp;
    MvModuleMgr manager;
    // Neither an empty folder nor one that doesn't exist is an error; an exception from either
    // call would fail the test.
    manager.LoadLibraries(FileSpecOf(temp.Path().string()), 1);
    manager.LoadLibraries(FileSpecOf((temp.Path() / "NotThere").string()), 1);
    Install(temp.Path() / "Deep", "MvTestDevices", Lib("MvTestDevices"));
    manager.LoadLibraries(FileSpecOf(temp.Path().string()), 0);
    manager.LoadLibraries(FileSpecOf(temp.Path().string()), 1);  // the subfolder is not walked
    EXPECT_EQ(manager.GetModuleCount(), 0);
    // The depth counts folder levels: 1 covers the folder's own files, 2 also those of its direct
    // subfolders, where "Deep" holds the plug-in with its two devices.
    manager.LoadLibraries(FileSpecOf(temp.Path().string()), 2);
    EXPECT_EQ(manager.GetModuleCount(), 2);
}

TEST(MvModuleMgr, DevicesMeasureInSpotAndScanMode)
{
    MvModuleMgr manager;
    manager.LoadLibrary(FileSpecOf(Built("MvTestDevices")));

    // Both holders are declared after the manager and so give their devices back before it ends.
    DeviceHolder spot(manager, "Test Spot");
    ASSERT_NE(spot.Get(), nullptr);
    EXPECT_EQ(Info(spot.Get(), "Name"), "Test Spot");
    spot->Open();
    spot->SetMode(kMvModeReflectance);
    EXPECT_EQ(Info(spot.Get(), "NeedsWhiteCalibration"), "0");
    EXPECT_EQ(Info(spot.Get(), "Version"), "44447");
    // The tag is four characters long, so "Lab" is filled up with a space.
    const int lab = MV_FOURCC('L', 'a', 'b', ' ');
    spot->Measure(MvVector(3, lab, 50.0, 10.0, 20.0));
    // Reading twice shows that GetData does not use up a spot reading. The test device answers
    // with doubled values: 50 becomes 100 and 20 becomes 40.
    for (int twice = 0; twice < 2; ++twice) {
        MvVector reading;
        spot->GetData(reading);
        EXPECT_EQ(reading.GetColorType(), lab);
        ASSERT_EQ(reading.GetDim(), 3);
        EXPECT_EQ(reading[0], 100.0);
        EXPECT_EQ(reading[2], 40.0);
    }
    // The plug-in's MvError reaches the host.
    EXPECT_MV_ERROR(spot->SetMode(kMvModeReflectanceScan), MvErr::IllegalMeasureMode);

    DeviceHolder scanner(manager, "Test Scanner");
    scanner->Open();
    scanner->SetMode(kMvModeReflectanceScan);
    EXPECT_EQ(scanner->GetMode(), kMvModeReflectanceScan);
    for (int scan = 0; scan < 2; ++scan) {
        SCOPED_TRACE(scan);
        // The second scan has 4 patches after 3 in the first, so rows or an index left over from
        // the first scan would show up as wrong values.
        const int patches = 3 + scan;
        for (int i = 0; i < patches; ++i)
            scanner->Measure(MvVector(2, lab, 10.0 * i, 1.0));
        scanner->Measure(MvVector());  // runs the scan
        for (int i = 0; i < patches; ++i) {
            MvVector reading;
            scanner->GetData(reading);
            ASSERT_EQ(reading.GetDim(), 2) << i;
            EXPECT_EQ(reading.GetColorType(), lab);
            // Patch 2 was sent as 20 and comes back as 20 + 2 = 22, which also proves that the
            // rows arrive in the order they were queued.
            EXPECT_EQ(reading[0], 11.0 * i);  // the patch plus its row index
        }
        // Filled in beforehand so that the checks can tell a cleared vector from an untouched one:
        // past the last row GetData sets both dimension and colour type to 0.
        MvVector end(3, lab, 1.0);
        scanner->GetData(end);
        EXPECT_EQ(end.GetDim(), 0);
        EXPECT_EQ(end.GetColorType(), 0);
    }
    // The count covers the devices of the whole library, here the spot and the scanner together;
    // ending the scanner brings it down to 1.
    EXPECT_EQ(Info(scanner.Get(), "Live"), "2");
    scanner->Close();
    scanner.Reset();
    EXPECT_EQ(Info(spot.Get(), "Live"), "1");
}

TEST(MvModuleMgr, CreateAndDestroyByDisplayName)
{
    MvLogCapture log;
    MvModuleMgr manager;
    manager.LoadLibrary(FileSpecOf(Built("MvTestDuplicate")));
    // "Nobody" is not registered, while "Test Empty" is registered but its function makes no
    // object. The caller sees the same error for both, with the requested name as its message.
    for (const char* name : {"Nobody", "Test Empty", "Test Ignored"}) {
        SCOPED_TRACE(name);
        try {
            manager.Create(name);
            ADD_FAILURE() << "created";
        } catch (const MvError& error) {
            EXPECT_EQ(error.GetCode(), MvErr::CreateObjectErr);
            EXPECT_STREQ(error.GetMessage(), name);
        }
    }
    // An unknown name with an object nobody made here: logged, nothing happens.
    int unrelated = 0;
    // The address belongs to an int, so the manager has to decide without calling anything on the
    // object; a virtual call through it would be undefined behaviour.
    manager.Destroy("Nobody", reinterpret_cast<MvMeasDevice*>(&unrelated));
    EXPECT_TRUE(Contains(log.Text(), "Destroy: no module Nobody; the object is not destroyed")) << log.Text();

    // A device of this manager given back under a wrong name still ends, through its own module.
    MvMeasDevice* first = manager.Create("Test Spot");
    // Kept alive as the witness: once the first device has ended it can't be asked, but this one
    // can still report the shared count.
    DeviceHolder second(manager, "Test Spot");
    EXPECT_EQ(Info(second.Get(), "Live"), "2");
    log.Clear();
    manager.Destroy("Test Sopt", first);
    EXPECT_TRUE(Contains(log.Text(), "Destroy: no module Test Sopt; the object ends through the module that made it"))
        << log.Text();
    // Down from 2 to 1, so the first device really ended and was not merely logged.
    EXPECT_EQ(Info(second.Get(), "Live"), "1");
    manager.Destroy("Test Spot", nullptr);  // a null object goes to the destroy function, which ignores it
}

TEST(MvModuleMgr, LaterRegistrationOfANameWinsAtTheFirstPosition)
{
    MvModuleMgr manager;
    manager.LoadLibrary(FileSpecOf(Built("MvTestDevices")));
    manager.LoadLibrary(FileSpecOf(Built("MvTestDuplicate")));
    // Both libraries register "Test Spot". The second takes over the entry at index 0 instead of
    // adding one, so there are three modules and not four.
    EXPECT_EQ(Names(manager), (std::vector<std::string>{"Test Spot", "Test Scanner", "Test Empty"}));
    {
        DeviceHolder spot(manager, "Test Spot");
        EXPECT_EQ(Info(spot.Get(), "Library"), "MvTestDuplicate");
    }
    EXPECT_EQ(List(manager),
        "0: Test Spot MvMeasDevice from " + Built("MvTestDuplicate") + "\n" +
        "1: Test Scanner MvMeasDevice from " + Built("MvTestDevices") + "\n" +
        "2: Test Empty MvTestFilter from " + Built("MvTestDuplicate") + "\n");
    // The printed index counts the lines of the filtered list: "Test Empty" is 2 in the full list
    // but 0 here. GetModuleInfo below takes the unfiltered index.
    EXPECT_EQ(List(manager, "MvTestFilter"), "0: Test Empty MvTestFilter from " + Built("MvTestDuplicate") + "\n");
    EXPECT_EQ(manager.CountModules("MvMeasDevice"), 2);
    EXPECT_EQ(manager.CountModules(""), 3);
    EXPECT_EQ(manager.CountModules("Other"), 0);
    MvString name;
    MvString type;
    manager.GetModuleInfo(2, name, type);
    EXPECT_EQ(S(name), "Test Empty");
    EXPECT_EQ(S(type), "MvTestFilter");
    // With three modules the valid indexes are 0 to 2; both ends of the range are tried.
    EXPECT_MV_ERROR(manager.GetModuleInfo(3, name, type), MvErr::IndexError);
    EXPECT_MV_ERROR(manager.GetModuleInfo(-1, name, type), MvErr::IndexError);

    // Unloading the first library takes only its own modules.
    manager.UnloadLibrary(manager.FindLibrary("MvTestDevices"));
    // "Test Spot" stays although the unloaded library registered it first, because by now the
    // entry belongs to MvTestDuplicate.
    EXPECT_EQ(Names(manager), (std::vector<std::string>{"Test Spot", "Test Empty"}));
    manager.UnregisterModule("Test Empty");
    // Unregistering a name that is already gone does nothing and raises no error.
    manager.UnregisterModule("Test Empty");
    EXPECT_EQ(Names(manager), (std::vector<std::string>{"Test Spot"}));
}

TEST(MvModuleMgr, UnloadedSlotsAreTakenAgain)
{
    // Three copies of one plug-in with one base name: FindLibrary answers the first slot.
    MvTempDir temp;
    // Separate folders allow three files of the same name, so only the path tells which copy
    // FindLibrary returned.
    const std::string one = Install(temp.Path() / "one", "MvTestNoRegister", Lib("MvTestX"));
    const std::string two = Install(temp.Path() / "two", "MvTestNoRegister", Lib("MvTestX"));
    const std::string three = Install(temp.Path() / "three", "MvTestNoRegister", Lib("MvTestX"));
    MvModuleMgr manager;
    manager.LoadLibrary(FileSpecOf(one));
    manager.LoadLibrary(FileSpecOf(two));
    EXPECT_EQ(S(manager.FindLibrary("MvTestX")->GetFileSpec().GetPath()), one);
    manager.UnloadLibrary(manager.FindLibrary("MvTestX"));
    // Slot 0 is empty now, so the search goes on to the copy in the next slot.
    EXPECT_EQ(S(manager.FindLibrary("MvTestX")->GetFileSpec().GetPath()), two);
    manager.LoadLibrary(FileSpecOf(three));  // into slot 0, before the second
    EXPECT_EQ(S(manager.FindLibrary("MvTestX")->GetFileSpec().GetPath()), three);
    // A null library is accepted and raises no error, so the result of a failed FindLibrary can be
    // passed straight on.
    manager.UnloadLibrary(nullptr);
}

TEST(MvModuleMgr, AFileLoadedTwiceTakesTwoSlots)
{
    MvModuleMgr manager;
    manager.LoadLibrary(FileSpecOf(Built("MvTestDevices")));
    // Fetched before the second load, while the base name can mean only this slot.
    MvLibrary* first = manager.FindLibrary("MvTestDevices");
    manager.LoadLibrary(FileSpecOf(Built("MvTestDevices")));
    // The second load registers the same two names again, which replaces the entries: 2 modules,
    // not 4.
    EXPECT_EQ(manager.GetModuleCount(), 2);
    // The modules belong to the second slot: unloading the first leaves them.
    manager.UnloadLibrary(first);
    EXPECT_EQ(manager.GetModuleCount(), 2);
    MvLibrary* second = manager.FindLibrary("MvTestDevices");
    ASSERT_NE(second, nullptr);
    {
        // Making a device runs code of the library, so this proves it is still mapped. The block
        // ends the device again, since a live one would make the following unload fail.
        DeviceHolder spot(manager, "Test Spot");
        EXPECT_EQ(Info(spot.Get(), "Name"), "Test Spot");
    }
    manager.UnloadLibrary(second);
    EXPECT_EQ(manager.GetModuleCount(), 0);
    EXPECT_EQ(manager.FindLibrary("MvTestDevices"), nullptr);
}

TEST(MvModuleMgr, LibrariesWithLiveObjectsStayLoaded)
{
    MvLogCapture log;
    MvModuleMgr manager;
    manager.LoadLibrary(FileSpecOf(Built("MvTestDevices")));
    manager.LoadLibrary(FileSpecOf(Built("MvTestNoRegister")));
    MvLibrary* library = manager.FindLibrary("MvTestDevices");
    DeviceHolder spot(manager, "Test Spot");

    EXPECT_MV_ERROR(manager.UnloadLibrary(library), MvErr::ArgErr);
    // No scanner exists, but the live "Test Spot" comes from the same library. What counts is the
    // library's objects, not those of the named module.
    EXPECT_MV_ERROR(manager.ReloadModuleLibrary("Test Scanner"), MvErr::ArgErr);
    // UnloadAll goes through the other libraries as well and only then reports the ones it had to
    // leave.
    try {
        manager.UnloadAll();
        ADD_FAILURE() << "unloaded a library in use";
    } catch (const MvError& error) {
        EXPECT_EQ(error.GetCode(), MvErr::ArgErr);
        EXPECT_STREQ(error.GetMessage(), ("Libraries with live objects stay loaded: " + Lib("MvTestDevices")).c_str());
    }
    // The other library went; this one and its modules are untouched and its device works.
    EXPECT_EQ(manager.FindLibrary("MvTestNoRegister"), nullptr);
    // The same pointer as before: the refused calls left the slot as it was and did not load the
    // library anew.
    EXPECT_EQ(manager.FindLibrary("MvTestDevices"), library);
    EXPECT_EQ(manager.GetModuleCount(), 2);
    EXPECT_EQ(Info(spot.Get(), "Name"), "Test Spot");

    // With its last object gone the library may be unloaded, so the same call that failed above
    // now succeeds.
    spot.Reset();
    manager.UnloadLibrary(library);
    EXPECT_EQ(manager.GetModuleCount(), 0);
}

TEST(MvModuleMgr, ManagerEndingWithLiveObjectsKeepsTheirCode)
{
    MvLogCapture log;
    MvTempDir temp;
    // This library stays mapped after the test, so it is loaded from a copy. If the built file
    // itself were left mapped, a later test in this process that expects "Loads" to be 1 could
    // find a higher count.
    const std::string path = Install(temp.Path(), "MvTestDevices", Lib("MvTestDevicesKept"));
    MvMeasDevice* device = nullptr;
    {
        // The manager ends at the close of this block while the device is still alive. It logs the
        // library and leaves it mapped instead of unloading it.
        MvModuleMgr manager;
        manager.LoadLibrary(FileSpecOf(path));
        device = manager.Create("Test Scanner");
    }
    EXPECT_TRUE(Contains(log.Text(), "Library " + path + " kept loaded: objects still alive")) << log.Text();
    // The call runs code inside the library and would crash if that had been unmapped.
    EXPECT_EQ(Info(device, "Name"), "Test Scanner");
    device->Release();  // what its destroy function does
}

TEST(MvModuleMgr, ReloadMapsTheLibraryAfresh)
{
    MvModuleMgr manager;
    manager.LoadLibrary(FileSpecOf(Built("MvTestDevices")));
    {
        // The holder's block ends before the reload, which is refused while the library has live
        // objects.
        DeviceHolder spot(manager, "Test Spot");
        EXPECT_EQ(Info(spot.Get(), "Loads"), "1");
    }
    manager.ReloadModuleLibrary("Test Spot");
    // A name that no module has is ignored without an error.
    manager.ReloadModuleLibrary("Nobody");
    DeviceHolder spot(manager, "Test Spot");
    // "Loads" is state kept inside the library. A mapping that had survived the reload would
    // report 2, as the kept plug-in in the next test does.
    EXPECT_EQ(Info(spot.Get(), "Loads"), "1");  // the library's state started again
}

TEST(MvModuleMgr, KeptPluginsAreNeverUnmapped)
{
    MvTempDir temp;
    // The file name matters here, because the manager decides by it which libraries remain mapped.
    const std::string path = Install(temp.Path(), "MvHandrel", Lib("MvHandrel"));
    MvModuleMgr manager;
    manager.LoadLibrary(FileSpecOf(path));
    {
        DeviceHolder device(manager, "Test Kept");
        EXPECT_EQ(Info(device.Get(), "Loads"), "1");
    }
    manager.UnloadLibrary(manager.FindLibrary("MvHandrel"));
    // Seen from the manager the library is gone, with its modules and its slot, even though its
    // mapping remains.
    EXPECT_EQ(manager.GetModuleCount(), 0);
    EXPECT_EQ(manager.FindLibrary("MvHandrel"), nullptr);

    manager.LoadLibrary(FileSpecOf(path));
    DeviceHolder device(manager, "Test Kept");
    EXPECT_EQ(Info(device.Get(), "Loads"), "2");  // the same mapping, its state kept
}

TEST(MvModuleMgr, BlacklistedLibrariesAreSkipped)
{
    MvLogCapture log;
    MvModuleMgr manager;
    // The pattern is held against the full path: the first star covers the folders, and
    // "MvTestDev" matches MvTestDevices but not MvTestDuplicate.
    manager.AddBlacklistPattern("*/MvTestDev*");
    // Skipping is no failure: the call returns normally, and only the log line tells that nothing
    // was loaded.
    manager.LoadLibrary(FileSpecOf(Built("MvTestDevices")));
    manager.LoadLibrary(FileSpecOf(Built("MvTestDuplicate")));
    EXPECT_EQ(manager.FindLibrary("MvTestDevices"), nullptr);
    EXPECT_EQ(Names(manager), (std::vector<std::string>{"Test Spot", "Test Empty"}));
    EXPECT_TRUE(Contains(log.Text(), "Ignored blacklisted library " + Built("MvTestDevices") + "\n")) << log.Text();
}

TEST(MvModuleMgr, LarchetAndFernwickFailuresAreOnlyLogged)
{
    const MvDebugCategoriesScope categories;  // loading switches the plug-in category on
    MvLogCapture log;
    MvTempDir temp;
    // The same unloadable plug-in goes in under two special names, so the file name alone decides
    // that a folder walk does not report its failure as an error.
    const std::string larchet = Install(temp.Path(), "MvTestUnloadable", Lib("MvLarchet"));
    Install(temp.Path(), "MvTestUnloadable", Lib("MvFernwick"));
    Install(temp.Path(), "MvTestDevices", Lib("MvTestDevices"));
    MvModuleMgr manager;
    manager.LoadLibraries(FileSpecOf(temp.Path().string()), 1);  // no error
    EXPECT_EQ(manager.GetModuleCount(), 2);
    EXPECT_TRUE(Contains(log.Text(), "Library not loaded! (" + larchet + ")\n")) << log.Text();
    EXPECT_TRUE(Contains(log.Text(), "Library not loaded! (" + (temp.Path() / Lib("MvFernwick")).string() + ")\n"));

    log.Clear();
    // Loading the file directly still throws, unlike the folder walk, but the error carries only
    // the code and no message.
    try {
        manager.LoadLibrary(FileSpecOf(larchet));
        ADD_FAILURE() << "loaded";
    } catch (const MvError& error) {
        EXPECT_EQ(error.GetCode(), MvErr::LibraryNLoadErr);
        EXPECT_EQ(error.GetMessage(), nullptr);
    }
    EXPECT_FALSE(Contains(log.Text(), "Error: 26")) << log.Text();  // not logged twice
    // The quiet failure is still recorded as the last error, where a caller can find it.
    EXPECT_EQ(MvError::GetLastError().GetCode(), MvErr::LibraryNLoadErr);

    // Alone among failures it leaves the others to the error.
    WriteText(temp.Path() / "Readme.pdf", "not a library");
    try {
        manager.LoadLibraries(FileSpecOf(temp.Path().string()), 1);
        ADD_FAILURE() << "no error";
    } catch (const MvError& error) {
        // The two special files failed in this walk too, yet only the ordinary failure is named.
        EXPECT_STREQ(error.GetMessage(), "Couldn't load libraries: Readme.pdf");
    }
}

// The helper is loaded once per process, so the test runs in a process of its own (a
// fresh run of this binary): repeated runs in one process see the same behaviour.
TEST(MvModuleMgrDeathTest, PellinoLoadsItsHelperFromItsOwnFolderOnce)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the child process runs the binary again from its start instead of going on
    // from a fork, so no earlier test can have loaded the helper there. The flag is global and is
    // put back at the end.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Returns a description of what went wrong, or an empty string. It runs in the child, where
    // failed expectations would not reach the parent, so the result travels as stderr text and
    // exit code.
    const auto run = [] {
        MvLogCapture log;
        MvTempDir temp;
        const std::string first = Install(temp.Path() / "a", "MvTestNoRegister", Lib("MvPellino"));
        const std::string second = Install(temp.Path() / "b", "MvTestNoRegister", Lib("MvPellino"));
        MvModuleMgr manager;
        manager.LoadLibrary(FileSpecOf(first));
        // The helper is expected beside the plug-in that needs it. No such file was installed, so
        // the attempt shows up as a logged failure.
        const std::string helper = (temp.Path() / "a" / Lib("QelDLL")).string();
        if (!Contains(log.Text(), "Couldn't load library: " + helper))
            return "no attempt to load " + helper + " in:\n" + log.Text();
        if (manager.FindLibrary("MvPellino") == nullptr)
            return std::string("MvPellino not loaded after its helper failed");
        // After clearing, any mention of the helper must come from the second load, although that
        // plug-in lies in another folder.
        log.Clear();
        manager.LoadLibrary(FileSpecOf(second));
        if (Contains(log.Text(), "QelDLL"))
            return "helper loaded a second time:\n" + log.Text();
        return std::string();
    };
    // The lambda has returned before the child exits, so its manager and temporary folder are
    // already cleaned up; _Exit would not run their destructors.
    EXPECT_EXIT(
        {
            const std::string failure = run();
            std::fputs(failure.c_str(), stderr);
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(MvModuleMgr, PluginsWriteIntoTheHostsLogStream)
{
    MvLogCapture log;
    MvStream* stream = GetDebugStream();
    // The starting count; the checks below are relative to it, because other holders of the stream
    // may exist.
    const int references = stream->GetRefCount();
    {
        MvPluginHost host;
        EXPECT_EQ(host.mDebugStream, stream);
        // Has to be set before the loads, since InitPlugin receives the host object while a
        // library is being loaded.
        MvModuleMgr::SetPluginHost(&host);
        // Declared after the host, so the manager and its libraries end while the host object
        // still exists.
        MvModuleMgr manager;
        manager.LoadLibrary(FileSpecOf(Built("MvTestNoRegister")));
        manager.LoadLibrary(FileSpecOf(Built("MvTestDevices")));
        // Lines of the plug-ins' own library copies, in the host's stream.
        EXPECT_TRUE(Contains(log.Text(), "MvTestNoRegister writes into the host's log\n")) << log.Text();
        EXPECT_TRUE(Contains(log.Text(), "MvTestDevices: host object set\n"));
        EXPECT_TRUE(Contains(log.Text(), "MvTestDevices registered 2 devices\n"));
        EXPECT_EQ(stream->GetRefCount(), references + 3);  // the host object and two plug-in logs
        manager.UnloadAll();
        EXPECT_TRUE(Contains(log.Text(), "MvTestDevices unregistering\n"));
        EXPECT_EQ(stream->GetRefCount(), references + 1);  // unloaded plug-ins gave theirs back
        // The manager class holds only the pointer, so it is cleared before the host goes out of
        // scope.
        MvModuleMgr::SetPluginHost(nullptr);

        // Without a host object InitPlugin is not called and the plug-in logs elsewhere.
        log.Clear();
        manager.LoadLibrary(FileSpecOf(Built("MvTestDevices")));
        // Registration does not depend on the host object: both devices are there although
        // InitPlugin was skipped.
        EXPECT_EQ(manager.GetModuleCount(), 2);
        EXPECT_EQ(log.Text(), "");
    }
    EXPECT_EQ(stream->GetRefCount(), references);
}

TEST(MvModuleMgr, FailingEntryPointsPassAsMvErrorAndRestoreTheCurrentLibrary)
{
    MvLogCapture log;
    // RegisterCallback is static and takes no manager. What the test registers through it is
    // looked up in the process-wide manager, so a local one would not do here.
    MvModuleMgr& manager = *MvModuleMgr::Get();
    // Makes no object, which is enough for the listing and lets Create fail further down.
    const MvCreateModuleFn create = [](void*) -> MvMeasDevice* { return nullptr; };
    try {
        manager.LoadLibrary(FileSpecOf(Built("MvTestThrowing")));
        ADD_FAILURE() << "no error";
    } catch (const MvError& error) {
        // The plug-in's own MvError arrives with its code and message unchanged, while the foreign
        // exception below is turned into UnexpectedErr with the file name in front.
        EXPECT_EQ(error.GetCode(), MvErr::MeasureFailed);
        EXPECT_STREQ(error.GetMessage(), "RegisterModules failed");
    }
    // The library keeps its slot and what it registered; later registrations are internal.
    ASSERT_NE(manager.FindLibrary("MvTestThrowing"), nullptr);
    // Had the failed load left its library set as the current one, this module would be listed as
    // coming from MvTestThrowing instead of as internal.
    MvModuleMgr::RegisterCallback(create, nullptr, "Internal One", "MvTestFilter");
    EXPECT_EQ(List(manager),
        "0: Test Before Throw MvMeasDevice from " + Built("MvTestThrowing") + "\n1: Internal One MvTestFilter internal\n");

    // A plug-in that lets another exception out reaches the host as an MvError too.
    MvPluginHost host;
    MvModuleMgr::SetPluginHost(&host);
    try {
        manager.LoadLibrary(FileSpecOf(Built("MvTestThrowing")));
        ADD_FAILURE() << "no error";
    } catch (const MvError& error) {
        EXPECT_EQ(error.GetCode(), MvErr::UnexpectedErr);
        EXPECT_STREQ(error.GetMessage(), (Lib("MvTestThrowing") + ": InitPlugin refused the host").c_str());
    }
    MvModuleMgr::SetPluginHost(nullptr);
    // Checks the same restoring after the second kind of failure. The null type is listed as empty
    // text, which explains the two spaces in the expected line.
    MvModuleMgr::RegisterCallback(create, nullptr, "Internal Two", nullptr);
    EXPECT_TRUE(Contains(List(manager), "Internal Two  internal\n")) << List(manager);
    // The name alone is enough to unregister; the other arguments may be null.
    MvModuleMgr::UnregisterCallback(nullptr, nullptr, "Internal One", nullptr);
    EXPECT_EQ(manager.FindModule("Internal One"), -1);
    EXPECT_MV_ERROR(manager.Create("Internal Two"), MvErr::CreateObjectErr);
    // Ends the process-wide manager, so its modules don't carry over into later tests; the next
    // Get makes a new one.
    delete &manager;
}

TEST(MvModuleMgr, GetGivesOneManagerToEveryThread)
{
    std::vector<MvModuleMgr*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes only its own element and the vector keeps its size, so the threads need
    // no lock. The results are read after the joins.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = MvModuleMgr::Get(); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(std::set<MvModuleMgr*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(MvModuleMgr::Get(), seen[0]);
    delete seen[0];  // clears the process-wide pointer
    MvModuleMgr* next = MvModuleMgr::Get();
    ASSERT_NE(next, nullptr);
    // The new manager may happen to get the old address, so it is recognised by being empty and
    // not by comparing pointers.
    EXPECT_EQ(next->GetModuleCount(), 0);
    delete next;
}
