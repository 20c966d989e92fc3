/*
 * Lists monitors and reads or writes gamma ramps through RandR, calling Xlib by function pointers
 * looked up at run time. NewX11Display checks DISPLAY, gets the pointer table from LoadApi, opens
 * a connection and hands both to MvX11Display, which closes the connection when it is destroyed.
 * Its three public operations follow one order: lock mMutex, set an ErrorTrap, fetch the screen
 * resources, then send the requests. Without the X11 headers, only ResampleGammaChannel and a
 * NewX11Display that returns null are built.
 */
#include "MvSystem/MvX11Display.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "MvCore/MvError.h"
#include "MvSystem/MvLibrary.h"

// Entry j of the result lies at j * (fromSize - 1) / (toSize - 1) in the source and blends the two
// entries around that position. Stretching {0, 100, 400} to 5 entries puts entry 3 at 3 * 2 / 4 =
// 1.5, which gives 100 + 300 * 0.5 = 250. The two buffers must not overlap.
void ResampleGammaChannel(const uint16_t* from, int fromSize, uint16_t* to, int toSize)
{
    if (!from || !to || fromSize < 1 || toSize < 1)
        MV_RAISE(ArgErr, "gamma channel sizes must be at least 1");
    if (fromSize == toSize) {
        std::memcpy(to, from, sizeof(uint16_t) * size_t(toSize));
        return;
    }
    // One entry on either side leaves nothing to interpolate: toSize 1 would divide by zero below
    // and fromSize 1 has no from[i + 1].
    if (fromSize == 1 || toSize == 1) {
        for (int j = 0; j < toSize; ++j)
            to[j] = from[0];
        return;
    }
    for (int j = 0; j < toSize; ++j) {
        const double pos = double(j) * double(fromSize - 1) / double(toSize - 1);
        int i = int(pos);
        // The last position is exactly fromSize - 1, where from[i + 1] would lie past the end.
        // Stepping back makes f equal to 1: with 256 entries, i goes from 255 to 254 and the
        // result is from[255].
        if (i >= fromSize - 1)
            i = fromSize - 2;
        const double f = pos - i;
        const double v = from[i] + (double(from[i + 1]) - double(from[i])) * f;
        // lround takes halves away from zero, so 250.5 becomes 251; the clamp comes first to keep
        // the value within 16 bits.
        to[j] = uint16_t(std::lround(std::fmin(std::fmax(v, 0.0), 65535.0)));
    }
}

#if __has_include(<X11/Xlib.h>) && __has_include(<X11/extensions/Xrandr.h>)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// The entry points, resolved once from the libraries, which stay loaded until the
// process ends (Xlib keeps process-wide state that must not be unloaded under it).
struct X11Api {
    MvLibrary* libX11;
    MvLibrary* libXrandr;
    // decltype takes each type from the X11 headers without evaluating its operand, so the
    // pointers match the declarations and no link to the libraries is needed.
    decltype(&::XOpenDisplay) OpenDisplay;
    decltype(&::XCloseDisplay) CloseDisplay;
    decltype(&::XDefaultRootWindow) GetDefaultRoot;
    decltype(&::XInternAtom) InternAtom;
    decltype(&::XGetWindowProperty) GetWindowProperty;
    decltype(&::XFree) Free;
    decltype(&::XSync) Sync;
    decltype(&::XSetErrorHandler) SetErrorHandler;
    decltype(&::XRRQueryExtension) QueryExtension;
    decltype(&::XRRQueryVersion) QueryVersion;
    decltype(&::XRRGetScreenResourcesCurrent) GetScreenResourcesCurrent;
    decltype(&::XRRFreeScreenResources) FreeScreenResources;
    decltype(&::XRRGetOutputInfo) GetOutputInfo;
    decltype(&::XRRFreeOutputInfo) FreeOutputInfo;
    decltype(&::XRRGetCrtcInfo) GetCrtcInfo;
    decltype(&::XRRFreeCrtcInfo) FreeCrtcInfo;
    decltype(&::XRRGetOutputPrimary) GetOutputPrimary;
    decltype(&::XRRGetOutputProperty) GetOutputProperty;
    decltype(&::XRRGetCrtcGammaSize) GetCrtcGammaSize;
    decltype(&::XRRGetCrtcGamma) GetCrtcGamma;
    decltype(&::XRRAllocGamma) AllocGamma;
    decltype(&::XRRSetCrtcGamma) SetCrtcGamma;
    decltype(&::XRRFreeGamma) FreeGamma;
};

// Returns false for a missing entry point, so LoadApi can chain lookups with && and stop at the
// first gap. The compiler cannot check the cast: name and the type of function have to belong
// together.
template <class F>
bool Resolve(MvLibrary* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(library->GetFunction(name));
    return function != nullptr;
}

// Null when a library or an entry point is missing.
const X11Api* LoadApi()
{
    // The lambda runs once, even when several threads arrive together. A failure is kept as well:
    // after a null result, later calls return null without another attempt.
    static const X11Api* api = []() -> const X11Api* {
        MvLibrary* x11 = MvLibrary::Create(MvFileSpec("libX11.so.6"));
        if (!x11)
            return nullptr;
        MvLibrary* xrandr = MvLibrary::Create(MvFileSpec("libXrandr.so.2"));
        if (!xrandr) {
            x11->Release();
            return nullptr;
        }
        // Static, because the returned pointer is used for the rest of the process. A failed
        // lookup may leave it partly filled, but then null is returned and nobody sees it.
        static X11Api loaded{};
        X11Api& a = loaded;
        const bool ok = Resolve(x11, "XOpenDisplay", a.OpenDisplay) && Resolve(x11, "XCloseDisplay", a.CloseDisplay) &&
            Resolve(x11, "XDefaultRootWindow", a.GetDefaultRoot) && Resolve(x11, "XInternAtom", a.InternAtom) &&
            Resolve(x11, "XGetWindowProperty", a.GetWindowProperty) && Resolve(x11, "XFree", a.Free) &&
            Resolve(x11, "XSync", a.Sync) && Resolve(x11, "XSetErrorHandler", a.SetErrorHandler) &&
            Resolve(xrandr, "XRRQueryExtension", a.QueryExtension) &&
            Resolve(xrandr, "XRRQueryVersion", a.QueryVersion) &&
            Resolve(xrandr, "XRRGetScreenResourcesCurrent", a.GetScreenResourcesCurrent) &&
            Resolve(xrandr, "XRRFreeScreenResources", a.FreeScreenResources) &&
            Resolve(xrandr, "XRRGetOutputInfo", a.GetOutputInfo) &&
            Resolve(xrandr, "XRRFreeOutputInfo", a.FreeOutputInfo) &&
            Resolve(xrandr, "XRRGetCrtcInfo", a.GetCrtcInfo) && Resolve(xrandr, "XRRFreeCrtcInfo", a.FreeCrtcInfo) &&
            Resolve(xrandr, "XRRGetOutputPrimary", a.GetOutputPrimary) &&
            Resolve(xrandr, "XRRGetOutputProperty", a.GetOutputProperty) &&
            Resolve(xrandr, "XRRGetCrtcGammaSize", a.GetCrtcGammaSize) &&
            Resolve(xrandr, "XRRGetCrtcGamma", a.GetCrtcGamma) && Resolve(xrandr, "XRRAllocGamma", a.AllocGamma) &&
            Resolve(xrandr, "XRRSetCrtcGamma", a.SetCrtcGamma) && Resolve(xrandr, "XRRFreeGamma", a.FreeGamma);
        if (!ok) {
            xrandr->Release();
            x11->Release();
            return nullptr;
        }
        a.libX11 = x11;  // both stay loaded
        a.libXrandr = xrandr;
        return &loaded;
    }();
    return api;
}

// Xlib reports protocol errors to one process-wide handler, whose default ends the
// process. While a request of ours runs, this handler records errors of our connection
// and hands the others to the handler that was installed before.
std::mutex gTrapMutex;
// These three are set and cleared by ErrorTrap while it holds gTrapMutex; the display and the
// previous handler are null outside a trap.
Display* gTrapDisplay = nullptr;
// Code of the first error since the trap was set, 0 for none.
int gTrapError = 0;
XErrorHandler gPreviousHandler = nullptr;

// Xlib calls this while it processes what the server sent. Only the first error of a trap is kept,
// and a code of 0 is stored as -1, so a nonzero gTrapError means an error occurred.
int TrapError(Display* display, XErrorEvent* event)
{
    if (display == gTrapDisplay) {
        if (!gTrapError)
            gTrapError = event->error_code ? event->error_code : -1;
        return 0;
    }
    return gPreviousHandler ? gPreviousHandler(display, event) : 0;
}

// Scope in which protocol errors of one connection are recorded instead of reaching the previous
// handler. It holds gTrapMutex throughout, since the handler and the globals are shared by the
// whole process; traps on different connections therefore take turns, and one thread must not nest
// them.
class ErrorTrap {
public:
    ErrorTrap(const X11Api& api, Display* display) : mApi(api), mLock(gTrapMutex)
    {
        // Display and code are set before the handler goes in, so that its first call already
        // knows whose errors to keep.
        gTrapDisplay = display;
        gTrapError = 0;
        gPreviousHandler = mApi.SetErrorHandler(TrapError);
    }
    ~ErrorTrap()
    {
        // Errors arrive some time after the request that caused them. Without this wait, a late
        // one would reach the restored handler, which by default ends the process.
        mApi.Sync(gTrapDisplay, False);
        mApi.SetErrorHandler(gPreviousHandler);
        gTrapDisplay = nullptr;
        gPreviousHandler = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the replies of everything sent and tells whether one was an error.
    bool Failed()
    {
        mApi.Sync(gTrapDisplay, False);
        return gTrapError != 0;
    }

private:
    const X11Api& mApi;
    // Released after the destructor body, when the old handler is back and the globals are
    // cleared.
    std::lock_guard<std::mutex> mLock;
};

// Frees Xlib/XRandR results on every path.
template <class T, class Free>
class XPtr {
public:
    // Takes ownership of p; a null p is allowed and is not passed to free.
    XPtr(T* p, Free free) : mP(p), mFree(free) {}
    ~XPtr()
    {
        if (mP)
            mFree(mP);
    }
    XPtr(const XPtr&) = delete;
    XPtr& operator=(const XPtr&) = delete;
    T* operator->() const { return mP; }
    T* get() const { return mP; }
    explicit operator bool() const { return mP != nullptr; }

private:
    T* mP;
    Free mFree;
};

// An EDID of 128 extension blocks is 16.5 KiB; the property read asks for 32 KiB.
constexpr long kMaxEdidLongs = 8192;

// Works on one open connection, which it owns. The api table must outlive the object, as the
// static one from LoadApi does. The private helpers take no lock and set no trap; the public
// operations do that before calling them.
class MvX11Display final : public MvDisplayBackEnd {
public:
    MvX11Display(const X11Api& api, Display* display) : mApi(api), mDisplay(display) {}
    ~MvX11Display() override { mApi.CloseDisplay(mDisplay); }

    const char* GetName() const override { return "X11"; }
    void EnumMonitors(MvArray<MvDisplayMonitor>& out) override;
    void ReadGammaRamp(const MvString& deviceName, uint16_t* ramp) override;
    void WriteGammaRamp(const MvString& deviceName, const uint16_t* ramp) override;

private:
    using Resources = XPtr<XRRScreenResources, decltype(&::XRRFreeScreenResources)>;

    // XPtr can be neither copied nor moved; returning it works because C++17 builds the result
    // directly in the caller's variable.
    Resources GetResources() const
    {
        // The Current variant returns what the server already knows, without probing the outputs
        // for changes.
        return Resources(mApi.GetScreenResourcesCurrent(mDisplay, mApi.GetDefaultRoot(mDisplay)),
                         mApi.FreeScreenResources);
    }
    MvArray<uint8_t> ReadEdid(RROutput output) const;
    bool ReadWorkArea(MvRect& area) const;
    // The CRTC that drives the named connected output; 0 when none does.
    RRCrtc FindCrtc(XRRScreenResources* resources, const MvString& deviceName) const;
    // The CRTC of the named active output and its gamma ramp size (2 or more) in size;
    // VideocardHasNoGammaTable when there is none. Call with mMutex held, under an ErrorTrap.
    RRCrtc FindGammaCrtc(const MvString& deviceName, int& size) const;

    const X11Api& mApi;
    Display* mDisplay;
    // Taken before gTrapMutex in all three public operations; keep that order, or two threads
    // could wait for each other.
    std::mutex mMutex;
};

// Gives the raw bytes, or an empty array when the property is absent, empty or of another type or
// format.
MvArray<uint8_t> MvX11Display::ReadEdid(RROutput output) const
{
    MvArray<uint8_t> edid;
    // True means look up only: None says that the server has no atom of this name, so no output
    // can have the property.
    const Atom atom = mApi.InternAtom(mDisplay, "EDID", True);
    if (atom == None)
        return edid;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = mApi.GetOutputProperty(mDisplay, output, atom, 0, kMaxEdidLongs, False, False,
                                              AnyPropertyType, &type, &format, &count, &after, &data);
    // Success alone is not enough, since a missing property also reports it, with type None and no
    // data. Format 8 makes count a number of bytes, at most 8192 * 4 = 32768 here.
    if (status == Success && data && type == XA_INTEGER && format == 8 && count > 0 &&
        count <= static_cast<unsigned long>(kMaxEdidLongs) * 4) {
        edid.SetSize(int(count));
        std::memcpy(edid.GetData(), data, count);
    }
    // Freed outside the check, because a buffer may have been returned even when its type or
    // format was rejected.
    if (data)
        mApi.Free(data);
    return edid;
}

// Returns false and leaves area alone when the property cannot be read. _NET_WORKAREA holds four
// values per desktop: x, y, width and height.
bool MvX11Display::ReadWorkArea(MvRect& area) const
{
    const Window root = mApi.GetDefaultRoot(mDisplay);
    const Atom workAreaAtom = mApi.InternAtom(mDisplay, "_NET_WORKAREA", True);
    if (workAreaAtom == None)
        return false;
    long desktop = 0;
    const Atom currentAtom = mApi.InternAtom(mDisplay, "_NET_CURRENT_DESKTOP", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (currentAtom != None &&
        mApi.GetWindowProperty(mDisplay, root, currentAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
        data && format == 32 && count == 1)
        desktop = reinterpret_cast<const long*>(data)[0];  // format 32 arrives as longs
    if (data)
        mApi.Free(data);
    // Cleared so that a failing second read does not lead to freeing the first buffer twice.
    data = nullptr;
    // An index out of range falls back to the first desktop, as does one that could not be read.
    if (desktop < 0 || desktop > 1024)
        desktop = 0;
    bool found = false;
    // Offset and length count 32-bit items, so desktop 2 reads items 8 to 11.
    if (mApi.GetWindowProperty(mDisplay, root, workAreaAtom, desktop * 4, 4, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
        data && format == 32 && count == 4) {
        const long* v = reinterpret_cast<const long*>(data);
        const auto clamp = [](long x) { return int32_t(x < INT32_MIN ? INT32_MIN : x > INT32_MAX ? INT32_MAX : x); };
        // Width and height become right and bottom: 0, 27, 1920, 1053 gives the rectangle 0, 27,
        // 1920, 1080.
        area = MvRect(clamp(v[0]), clamp(v[1]), clamp(v[0] + v[2]), clamp(v[1] + v[3]));
        found = true;
    }
    if (data)
        mApi.Free(data);
    return found;
}

// Failed requests raise nothing here: an output whose information comes back null is skipped, and
// without screen resources the list stays empty.
void MvX11Display::EnumMonitors(MvArray<MvDisplayMonitor>& out)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    ErrorTrap trap(mApi, mDisplay);
    out.RemoveAll();
    const Resources resources = GetResources();
    if (!resources)
        return;
    const RROutput primary = mApi.GetOutputPrimary(mDisplay, mApi.GetDefaultRoot(mDisplay));
    MvRect workArea;
    const bool haveWorkArea = ReadWorkArea(workArea);
    bool primaryFound = false;
    for (int i = 0; i < resources->noutput; ++i) {
        const RROutput output = resources->outputs[i];
        const XPtr<XRROutputInfo, decltype(&::XRRFreeOutputInfo)> info(
            mApi.GetOutputInfo(mDisplay, resources.get(), output), mApi.FreeOutputInfo);
        // A connected output without a CRTC is switched off and has no rectangle to report.
        if (!info || info->connection != RR_Connected || info->crtc == None)
            continue;
        const XPtr<XRRCrtcInfo, decltype(&::XRRFreeCrtcInfo)> crtc(
            mApi.GetCrtcInfo(mDisplay, resources.get(), info->crtc), mApi.FreeCrtcInfo);
        if (!crtc || crtc->width == 0 || crtc->height == 0)
            continue;
        MvDisplayMonitor monitor;
        monitor.mMonitorRect = MvRect(crtc->x, crtc->y, int32_t(crtc->x + int32_t(crtc->width)),
                                      int32_t(crtc->y + int32_t(crtc->height)));
        monitor.mWorkRect = monitor.mMonitorRect;
        if (haveWorkArea) {
            const MvRect& m = monitor.mMonitorRect;
            const MvRect cut(std::max(m.left, workArea.left), std::max(m.top, workArea.top),
                             std::min(m.right, workArea.right), std::min(m.bottom, workArea.bottom));
            // An empty cut keeps the whole monitor: a monitor from x = 1920 to 3840 and a work
            // area ending at 1920 give left = right = 1920.
            if (cut.left < cut.right && cut.top < cut.bottom)
                monitor.mWorkRect = cut;
        }
        monitor.mDeviceName = MvString(info->name, info->nameLen);
        monitor.mMonitorDeviceName = monitor.mDeviceName;
        monitor.mPrimary = output == primary;
        primaryFound = primaryFound || monitor.mPrimary;
        monitor.mEdid = ReadEdid(output);
        out.Append(monitor);
    }
    // Reached when no primary output is set, or when the one set was skipped above as inactive.
    if (!primaryFound && out.GetSize() > 0)
        out[0].mPrimary = true;
}

// Compares with the output name that EnumMonitors reports as device name; the first match wins.
RRCrtc MvX11Display::FindCrtc(XRRScreenResources* resources, const MvString& deviceName) const
{
    for (int i = 0; i < resources->noutput; ++i) {
        const XPtr<XRROutputInfo, decltype(&::XRRFreeOutputInfo)> info(
            mApi.GetOutputInfo(mDisplay, resources, resources->outputs[i]), mApi.FreeOutputInfo);
        if (info && info->connection == RR_Connected && info->crtc != None &&
            MvString(info->name, info->nameLen) == deviceName)
            return info->crtc;
    }
    return None;
}

[[noreturn]] void RaiseNoGamma(const MvString& deviceName, const char* why)
{
    MV_RAISE(VideocardHasNoGammaTable, MvString::Format("X11 output \"%s\": %s", deviceName.c_str(), why).c_str());
}

RRCrtc MvX11Display::FindGammaCrtc(const MvString& deviceName, int& size) const
{
    const Resources resources = GetResources();
    const RRCrtc crtc = resources ? FindCrtc(resources.get(), deviceName) : None;
    if (crtc == None)
        RaiseNoGamma(deviceName, "no such active output");
    size = mApi.GetCrtcGammaSize(mDisplay, crtc);
    // Also keeps the size at two or more entries for the resampling in both directions.
    if (size < 2)
        RaiseNoGamma(deviceName, "the CRTC has no gamma ramp");
    return crtc;
}

// Fills ramp with the red, green and blue channels one after another, kMvGammaRampSize entries
// each. Nothing is written to it until the checks have passed, so a failure leaves the caller's
// buffer as it was.
void MvX11Display::ReadGammaRamp(const MvString& deviceName, uint16_t* ramp)
{
    if (!ramp)
        MV_RAISE(ArgErr, "no ramp buffer");
    const std::lock_guard<std::mutex> lock(mMutex);
    ErrorTrap trap(mApi, mDisplay);
    int size = 0;
    const RRCrtc crtc = FindGammaCrtc(deviceName, size);
    const XPtr<XRRCrtcGamma, decltype(&::XRRFreeGamma)> gamma(mApi.GetCrtcGamma(mDisplay, crtc), mApi.FreeGamma);
    // The size was asked for in a separate request and may have changed since; a shorter ramp
    // would let the resampling read past its channels.
    if (!gamma || gamma->size != size || trap.Failed())
        RaiseNoGamma(deviceName, "the gamma ramp cannot be read");
    const unsigned short* channels[3] = {gamma->red, gamma->green, gamma->blue};
    for (int c = 0; c < 3; ++c)
        ResampleGammaChannel(channels[c], size, ramp + c * kMvGammaRampSize, kMvGammaRampSize);
}

// Takes the same channel layout as ReadGammaRamp and resamples it to the CRTC's own size, which
// the ramp sent to the server has to match.
void MvX11Display::WriteGammaRamp(const MvString& deviceName, const uint16_t* ramp)
{
    if (!ramp)
        MV_RAISE(ArgErr, "no ramp buffer");
    const std::lock_guard<std::mutex> lock(mMutex);
    ErrorTrap trap(mApi, mDisplay);
    int size = 0;
    const RRCrtc crtc = FindGammaCrtc(deviceName, size);
    const XPtr<XRRCrtcGamma, decltype(&::XRRFreeGamma)> gamma(mApi.AllocGamma(size), mApi.FreeGamma);
    if (!gamma)
        MV_RAISE(MemFullErr, "no memory for the gamma ramp");
    unsigned short* channels[3] = {gamma->red, gamma->green, gamma->blue};
    for (int c = 0; c < 3; ++c)
        ResampleGammaChannel(ramp + c * kMvGammaRampSize, kMvGammaRampSize, channels[c], size);
    // This request has no reply, so a refusal only shows after the sync in Failed.
    mApi.SetCrtcGamma(mDisplay, crtc, gamma.get());
    if (trap.Failed())
        MV_RAISE(InvalidGammaTable,
                 MvString::Format("X11 output \"%s\" refused the gamma ramp", deviceName.c_str()).c_str());
}

}  // namespace

// Each failed step returns null, and the connection is closed on the failure paths that follow its
// opening.
MvDisplayBackEnd* NewX11Display()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    const X11Api* api = LoadApi();
    if (!api)
        return nullptr;
    Display* display = api->OpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // The version is asked for only when the extension exists. 1.2 is refused while 1.3 and 2.0
    // pass; XRRGetScreenResourcesCurrent and XRRGetOutputPrimary came with 1.3.
    if (!api->QueryExtension(display, &eventBase, &errorBase) || !api->QueryVersion(display, &major, &minor) ||
        major < 1 || (major == 1 && minor < 3)) {
        api->CloseDisplay(display);
        return nullptr;
    }
    // Until the object exists nobody owns the connection, so a throwing new has to close it here.
    try {
        return new MvX11Display(*api, display);
    } catch (...) {
        api->CloseDisplay(display);
        throw;
    }
}

#else  // built without the X11 headers

MvDisplayBackEnd* NewX11Display() { return nullptr; }

#endif
