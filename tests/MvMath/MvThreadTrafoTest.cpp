/*
 * Checks that splitting pixel, matrix and vector work over a shared pool of job threads gives the
 * results of a serial run, and checks the threads used, the error reported and the progress passed
 * on. The inner transform PartTrafo logs its calls with thread, source position and progress
 * pointer, while VectorSet supplies numbered vectors and stores their results. The tests set a
 * processor count, run the threaded transform with a thread limit (-1 automatic, 0 serial) and
 * read the log back. The pool outlives a test, so the fixture frees held threads and restores the
 * core count.
 */
#include "MvMath/MvThreadTrafo.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MvCore/MvError.h"
#include "MvSystem/MvSystem.h"
#include "MvSystem/MvThreads.h"
#include "MvTestSupport.h"
#include "MvTools/MvProgress.h"
#include "MvTrafoTestSupport.h"

namespace {

constexpr int kRgb = MV_FOURCC('R', 'G', 'B', ' ');

// Marks a failing pixel: channel 0 at its maximum; channel 1 holds the error code.
constexpr unsigned kFailMark = 0xFF;

// An info object the inner transform leaves in the caller's chain; counts the live ones.
class CountedInfo : public MvTrafoInfo {
public:
    // The counter has to outlive the object, because the destructor writes to it through the
    // stored pointer. Both changes are atomic, since infos can be made and freed on several
    // threads at once.
    explicit CountedInfo(std::atomic<int>* live) : mLive(live) { mLive->fetch_add(1); }
    ~CountedInfo() override { mLive->fetch_sub(1); }

private:
    std::atomic<int>* mLive;
};

// One call of the inner transform, as it saw it.
struct PartCall {
    std::string kind;
    int width;  // pixels per row, pixel count, columns or vectors
    int rows;
    // Start of the part's source data; the image test subtracts the image start from it to find
    // the part's first pixel.
    const void* src;
    std::thread::id thread;
    // The tests expect null here for work on the other threads and their own pointer for the
    // calling thread.
    MvProgress* progress;
};

// An inner transform of 3 to 2 channels that records every call and part; usable from
// several threads at once. A pixel or vector with channel 0 at kFailMark (vectors: a
// negative channel 0) raises the error code held in channel 1.
class PartTrafo : public MvTrafo {
public:
    int GetSrcDim() const override { return 3; }
    int GetDstDim(int) const override { return 2; }
    bool Prepare(int) override { return mPrepare; }
    bool SupportsPixels8() const override { return true; }
    bool SupportsPixels16() const override { return true; }

    // The sums use different factors per channel, so a swapped channel usually changes the result.
    // They are formed in unsigned and masked to the sample width: the 8-bit pixel (100, 50, 10)
    // gives 751 & 255 = 239 and 150 + 50 + 2 = 202.
    template <class T>
    static void Map(const T* in, T* out)
    {
        const unsigned mask = sizeof(T) == 1 ? 0xFFu : 0xFFFFu;
        out[0] = T((in[0] * 7u + in[1] + 1u) & mask);
        out[1] = T((in[1] * 3u + in[2] * 5u + 2u) & mask);
    }

    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override
    {
        // The throw comes before the count and before an info is appended, so a failing vector is
        // not counted and leaves no live info behind.
        if (in[0] < 0.0)
            throw MvError(int(in[1]), "failing vector", "PartTrafo", 0, kMvErrNoLog);
        {
            // Job threads share this one object, so the map needs the lock. It ends with the
            // block, as the steps after it do not touch the map.
            const std::lock_guard<std::mutex> lock(mMutex);
            ++mVectorsByThread[std::this_thread::get_id()];
        }
        // Append returns the new head of the chain. The owner of the chain has to free it;
        // mLiveInfos goes back to zero only once that has happened for every vector.
        if (info)
            *info = Append(*info, new CountedInfo(&mLiveInfos));
        MvVector out(2, in.GetColorType());
        // For the input (i, i + 1, i + 2) of VectorSet this gives 3i + 1 and 1: index 4 reads (4,
        // 5, 6) and yields 13 and 1.
        out[0] = in[0] * 2.0 + in[1];
        out[1] = in[2] - in[1];
        return out;
    }

    MvMatrix ApplyMatrix(const MvMatrix& in, MvProgress* progress) override
    {
        // One record per block, with the column count as width; the mapping is left to the base
        // class. Tests that need a serial reference call MvTrafo::ApplyMatrix directly, which
        // bypasses this record.
        Record({"matrix", in.GetCols(), 1, in.GetData(), std::this_thread::get_id(), progress});
        return MvTrafo::ApplyMatrix(in, progress);
    }

    void ApplyPixels8(int width, int rows, const unsigned char* src, unsigned char* dst, int srcExtra,
        int dstExtra, MvProgress* progress) const override
    {
        Interleaved(width, rows, src, dst, srcExtra, dstExtra, progress);
    }
    void ApplyPixels16(int width, int rows, const unsigned short* src, unsigned short* dst, int srcExtra,
        int dstExtra, MvProgress* progress) const override
    {
        Interleaved(width, rows, src, dst, srcExtra, dstExtra, progress);
    }
    void ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
        const int* srcSteps, const int* dstSteps, MvProgress* progress) const override
    {
        Direct(count, src, dst, srcSteps, dstSteps, progress);
    }
    void ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
        const int* srcSteps, const int* dstSteps, MvProgress* progress) const override
    {
        Direct(count, src, dst, srcSteps, dstSteps, progress);
    }

    // Returns a copy taken under the lock, so a later run or Clear does not disturb what the test
    // holds.
    std::vector<PartCall> Calls() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mCalls;
    }
    // Empties the log and the counts per thread but leaves mLiveInfos and mPrepare alone. Called
    // between runs, it makes the next counts belong to one run.
    void Clear()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mCalls.clear();
        mVectorsByThread.clear();
    }
    std::map<std::thread::id, int> VectorsByThread() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mVectorsByThread;
    }

    // The answer Prepare gives. The mutex does not guard it, so set it between runs and not during
    // one.
    bool mPrepare = true;
    std::atomic<int> mLiveInfos{0};

private:
    void Record(const PartCall& call) const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mCalls.push_back(call);
    }

    // The mark is the largest sample value, 0xFF or 0xFFFF, which Image does not produce, so in
    // images from there only pixels marked by a test throw. The error code has to fit into one
    // sample.
    template <class T>
    static void Check(const T* pixel)
    {
        if (pixel[0] == T(sizeof(T) == 1 ? kFailMark : 0xFFFFu))
            throw MvError(int(pixel[1]), "failing pixel", "PartTrafo", 0, kMvErrNoLog);
    }

    // Pixels are taken as one run without gaps between rows, so width and rows matter only through
    // their product. The record is made before the first pixel, so a part that fails is logged
    // too.
    template <class T>
    void Interleaved(int width, int rows, const T* src, T* dst, int srcExtra, int dstExtra,
        MvProgress* progress) const
    {
        Record({"pixels", width, rows, src, std::this_thread::get_id(), progress});
        // The product is formed in 64 bits, since width times rows can exceed an int.
        const int64_t n = int64_t(width) * rows;
        for (int64_t k = 0; k < n; ++k) {
            // Extra samples are stepped over: with srcExtra 1, pixel 10 starts at sample 40.
            const T* in = src + k * (3 + srcExtra);
            Check(in);
            Map(in, dst + k * (2 + dstExtra));
        }
    }

    // Steps count samples and are given per channel, so the same loop serves planar data (step 1)
    // and interleaved RGBX (step 4). The pointer of channel 0 stands for the position of the part.
    template <class T>
    void Direct(int count, const T* const* src, T* const* dst, const int* srcSteps, const int* dstSteps,
        MvProgress* progress) const
    {
        Record({"direct", count, 1, src[0], std::this_thread::get_id(), progress});
        for (int64_t k = 0; k < count; ++k) {
            const T in[3] = {src[0][k * srcSteps[0]], src[1][k * srcSteps[1]], src[2][k * srcSteps[2]]};
            Check(in);
            T out[2];
            Map(in, out);
            dst[0][k * dstSteps[0]] = out[0];
            dst[1][k * dstSteps[1]] = out[1];
        }
    }

    // Mutable together with the log, because the pixel methods are const and still have to record.
    mutable std::mutex mMutex;
    mutable std::vector<PartCall> mCalls;
    std::map<std::thread::id, int> mVectorsByThread;
};

// Vectors (i, i + 1, i + 2) in and their results out; a vector listed in failing gets
// channel 0 -1 and channel 1 the code.
class VectorSet : public MvProcessVectorData {
public:
    // Both vectors get their full size here, so SetOutput never reallocates. mSawInfo holds int
    // rather than bool: threads write neighbouring indexes at once, which is sound for separate
    // ints but not for the shared bits of a vector<bool>.
    explicit VectorSet(int count) : mOut(size_t(count)), mSawInfo(size_t(count), 0) {}
    int GetCount() override { return int(mOut.size()); }
    void GetInput(MvVector& out, int index, MvTrafoInfo** info) override
    {
        // Each vector has to arrive with the address of an empty chain. A chain carried over from
        // an earlier vector raises ArgErr here and so fails the run.
        if (!info || *info)
            throw MvError(MvErr::ArgErr, "info chain not fresh", "VectorSet", 0, kMvErrNoLog);
        out = MvVector(3, kRgb, double(index), double(index) + 1.0, double(index) + 2.0);
        // Threads read this list without a lock, so it may change only between runs. The negative
        // channel 0 makes PartTrafo::Transform throw, and channel 1 carries the code to it.
        for (const auto& [failIndex, code] : mFailing)
            if (failIndex == index) {
                out[0] = -1.0;
                out[1] = code;
            }
    }
    void SetOutput(int index, const MvVector& vector, MvTrafoInfo** info) override
    {
        // No lock is needed as long as each index is handled by one thread, since every index has
        // its own elements.
        mOut[size_t(index)] = vector;
        mSawInfo[size_t(index)] = info && *info ? 1 : 0;
    }

    std::vector<MvVector> mOut;
    std::vector<int> mSawInfo;
    std::vector<std::pair<int, int>> mFailing;
};

std::vector<MvThread*> JobThreads()
{
    // The cast by class name picks out the pool threads. They keep the manager's order, on which
    // the tests rely when they take the last one as the newest.
    MvThreadMgr* manager = MvThreadMgr::GetThreadMgr();
    std::vector<MvThread*> threads;
    for (int i = 0; i < manager->GetThreadCount(); ++i)
        if (manager->GetThread(i)->Cast("MvJobThread"))
            threads.push_back(manager->GetThread(i));
    return threads;
}

int BusyJobThreads()
{
    // State 1 marks a thread as taken and 0 as idle. A count of 0 after a call shows that its
    // workers went back to the pool.
    int busy = 0;
    for (MvThread* thread : JobThreads())
        busy += MvThreadMgr::GetThreadMgr()->GetThreadState(thread) == 1;
    return busy;
}

// An RGB image of width x rows pixels with extra samples, values from a counter.
template <class T>
std::vector<T> Image(int width, int rows, int extra)
{
    std::vector<T> image(size_t(width) * size_t(rows) * size_t(3 + extra));
    // The fixed start value makes equal arguments give equal images, so a test can restore an
    // image by building it again.
    unsigned v = 1;
    for (T& s : image) {
        // The shift drops the low bits, which repeat after short periods in this kind of
        // generator. The first value is 1103527590, which shifts to 2155327 and gives the 8-bit
        // sample 67.
        v = v * 1103515245u + 12345u;
        s = T((v >> 9) % (sizeof(T) == 1 ? 0xFFu : 0xFFFFu));  // never the fail mark
    }
    return image;
}

// A destination of n bytes that starts offset bytes after a 64-byte line start, filled
// with fill.
class LineBuffer {
public:
    // The 128 spare bytes cover up to 63 bytes to the next line start plus the offset, which may
    // therefore be at most 65.
    LineBuffer(size_t n, size_t offset, uint8_t fill) : mStore(n + 128, fill), mSize(n)
    {
        const auto address = reinterpret_cast<uintptr_t>(mStore.data());
        // An address 16 bytes past a line start gives 48, and offset 3 makes it 51. The outer
        // modulo turns 64 into 0 for an address already on a line. The result fits this allocation
        // alone, so a copied buffer could lose its alignment.
        mStart = size_t((64 - address % 64) % 64) + offset;
    }
    uint8_t* Get() { return mStore.data() + mStart; }
    std::vector<uint8_t> Bytes() const
    {
        return std::vector<uint8_t>(mStore.begin() + long(mStart), mStore.begin() + long(mStart + mSize));
    }

private:
    std::vector<uint8_t> mStore;
    size_t mSize;
    size_t mStart;
};

class MvThreadTrafoTest : public testing::Test {
protected:
    void SetUp() override { mSavedCores = MvThreadMgr::GetThreadMgr()->GetCoreCount(); }
    void TearDown() override
    {
        // Held threads are set idle first, or the busy check below would count them. A thread left
        // busy would also be missing for later tests in the same process.
        for (MvThread* thread : mHeld)
            MvThreadMgr::GetThreadMgr()->SetThreadState(thread, 0);
        SetCPUCountOverride(0);
        MvThreadMgr::GetThreadMgr()->SetCoreCount(mSavedCores);
        EXPECT_EQ(BusyJobThreads(), 0);
        // Drops the fixture's own reference. The tests pass false along with mInner, which leaves
        // this reference with the fixture.
        mInner->Release();
    }
    // Processor count for the splits and for automatic limits.
    static void SetCores(int n)
    {
        // Two separate settings are changed here, and TearDown has to put both back.
        SetCPUCountOverride(n);
        MvThreadMgr::GetThreadMgr()->SetCoreCount(n);
    }
    // Marks every job thread of the pool busy, as if another transform held them.
    void HoldAllJobThreads()
    {
        for (MvThread* thread : JobThreads()) {
            MvThreadMgr::GetThreadMgr()->SetThreadState(thread, 1);
            mHeld.push_back(thread);
        }
    }
    // Exactly one part ran on this thread, with the progress; the others ran on distinct
    // other threads without it. Returns the calling thread's part.
    PartCall ExpectParts(const std::vector<PartCall>& calls, MvProgress* progress)
    {
        // Fits runs where a thread's part is a single call, such as direct runs and matrices; an
        // image slice may take several. EXPECT is used because ASSERT needs a function returning
        // void, so a missing own part is answered with a default PartCall.
        std::set<std::thread::id> workers;
        std::vector<PartCall> own;
        for (const PartCall& call : calls) {
            if (call.thread == std::this_thread::get_id()) {
                own.push_back(call);
                EXPECT_EQ(call.progress, progress);
            } else {
                workers.insert(call.thread);
                EXPECT_EQ(call.progress, nullptr);
            }
        }
        EXPECT_EQ(own.size(), 1u);
        EXPECT_EQ(workers.size() + 1, calls.size());
        return own.empty() ? PartCall{} : own[0];
    }

    // A new fixture is built for each test, so the log starts empty, unlike the thread pool, which
    // carries over.
    PartTrafo* mInner = new PartTrafo();
    int mSavedCores = 1;
    std::vector<MvThread*> mHeld;
};

// Parts sorted by their source position.
std::vector<PartCall> ByPosition(std::vector<PartCall> calls)
{
    // Parts are logged in whatever order the threads get to run, so they are compared by position.
    // This works for parts of one source buffer.
    std::sort(calls.begin(), calls.end(), [](const PartCall& a, const PartCall& b) {
        return static_cast<const char*>(a.src) < static_cast<const char*>(b.src);
    });
    return calls;
}

}  // namespace

TEST_F(MvThreadTrafoTest, CastAndClassName)
{
    // The wrapper answers to the name MvUseTrafo and not to its own, so a Cast to MvThreadTrafo
    // cannot find it. Dimensions and pixel support come from the inner transform; without one, the
    // support query answers false.
    MvThreadTrafo trafo(mInner, false, 4);
    EXPECT_STREQ(trafo.GetClassName(), "MvUseTrafo");
    EXPECT_NE(trafo.Cast("MvUseTrafo"), nullptr);
    EXPECT_NE(trafo.Cast("MvTrafo"), nullptr);
    EXPECT_EQ(trafo.Cast("MvThreadTrafo"), nullptr);
    EXPECT_EQ(trafo.GetSrcDim(), 3);
    EXPECT_TRUE(trafo.SupportsPixels8());
    EXPECT_FALSE(MvThreadTrafo(nullptr, false, 4).SupportsPixels16());
}

TEST_F(MvThreadTrafoTest, ImageSlicesAreEqualAndEndOnDestinationLines)
{
    // With four cores and the limit -1, a run uses three workers and the calling thread.
    SetCores(4);
    struct Case {
        const char* name;
        int width;
        int rows;
        int bytes; // per sample
        int srcExtra;
        int dstExtra;
        size_t offset; // of the destination after a line start, in bytes
        std::vector<int64_t> starts; // of parts 1..3
    };
    // With U whole units after the first line start, part i begins at unit i * U / 4, rounded
    // down. The first case has 1000 / 32 = 31 units, so parts begin at units 7, 15 and 23, which
    // are pixels 224, 480 and 736. The second has 14 units from pixel 63, so units 3, 7 and 10
    // give 255, 511 and 703.
    const Case cases[] = {
        // 2 bytes a pixel: units of 32 pixels from pixel 0.
        {"8-bit, aligned", 100, 10, 1, 0, 0, 0, {224, 480, 736}},
        // 3 bytes a pixel, destination 3 bytes into a line: pixel 63 starts the first line,
        // then units of 64 pixels (14 after it).
        {"8-bit with extra, 3 bytes in", 100, 10, 1, 1, 1, 3, {255, 511, 703}},
        // 8 bytes a pixel: units of 8 pixels, 25 of them; rows of 100 pixels.
        {"16-bit, two rows", 100, 2, 2, 1, 2, 0, {48, 96, 144}},
        // 6 bytes a pixel, 16 bytes in: pixel 8 starts a line, then units of 32 pixels.
        {"16-bit, odd width", 37, 9, 2, 0, 1, 16, {72, 168, 232}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t pixels = int64_t(c.width) * c.rows;
        const int64_t srcPixel = 3 + c.srcExtra;
        const int64_t dstPixel = 2 + c.dstExtra;
        const int64_t pixelBytes = dstPixel * c.bytes;
        // Both buffers start at the same place in a line and hold the same fill, so comparing them
        // also covers the samples that the transform does not write.
        LineBuffer threaded(size_t(pixels * pixelBytes), c.offset, 0xAB);
        LineBuffer serial(size_t(pixels * pixelBytes), c.offset, 0xAB);
        MvRecordingProgress progress;
        mInner->Clear();
        std::vector<uint8_t> src8;
        std::vector<uint16_t> src16;
        const void* srcBase;
        if (c.bytes == 1) {
            src8 = Image<uint8_t>(c.width, c.rows, c.srcExtra);
            srcBase = src8.data();
            MvThreadTrafo(mInner, false, -1)
                .ApplyPixels8(
                    c.width, c.rows, src8.data(), threaded.Get(), c.srcExtra, c.dstExtra, &progress);
            MvThreadTrafo(mInner, false, 0)
                .ApplyPixels8(c.width, c.rows, src8.data(), serial.Get(), c.srcExtra, c.dstExtra, nullptr);
        } else {
            src16 = Image<uint16_t>(c.width, c.rows, c.srcExtra);
            srcBase = src16.data();
            // The 16-bit cases use offsets 0 and 16, which keep the pointer aligned for 2-byte
            // samples.
            const auto wide = [](LineBuffer& b) { return reinterpret_cast<uint16_t*>(b.Get()); };
            MvThreadTrafo(mInner, false, -1)
                .ApplyPixels16(
                    c.width, c.rows, src16.data(), wide(threaded), c.srcExtra, c.dstExtra, &progress);
            MvThreadTrafo(mInner, false, 0)
                .ApplyPixels16(c.width, c.rows, src16.data(), wide(serial), c.srcExtra, c.dstExtra, nullptr);
        }
        EXPECT_TRUE(threaded.Bytes() == serial.Bytes());
        std::vector<PartCall> calls = mInner->Calls();
        // The serial run came last and logged a single call; without it the log holds the threaded
        // run alone.
        calls.pop_back();
        // The pieces cover the image once, in order; the pixels of each thread are one
        // slice, the calling thread's the last, whose last piece has the progress.
        calls = ByPosition(calls);
        std::vector<int64_t> starts;
        std::vector<std::thread::id> owners;
        int64_t next = 0;
        for (const PartCall& call : calls) {
            const int64_t first = (static_cast<const char*>(call.src) - static_cast<const char*>(srcBase))
                / (srcPixel * c.bytes);
            ASSERT_EQ(first, next);
            next += int64_t(call.width) * call.rows;
            EXPECT_TRUE(call.rows == 1 || call.width == c.width); // whole rows keep the image width
            // A slice begins where the thread changes. It may take several calls: pixels 224 to
            // 480 in rows of 100 cover 76 pixels of row 2, all of row 3 and 80 pixels of row 4.
            // Four owners that are all different show that no thread got two separate stretches.
            if (owners.empty() || owners.back() != call.thread) {
                starts.push_back(first);
                owners.push_back(call.thread);
            }
            EXPECT_EQ(call.progress, &call == &calls.back() ? &progress : nullptr);
        }
        EXPECT_EQ(next, pixels);
        ASSERT_EQ(owners.size(), 4u);
        EXPECT_EQ(std::set<std::thread::id>(owners.begin(), owners.end()).size(), 4u);
        EXPECT_EQ(owners.back(), std::this_thread::get_id());
        EXPECT_EQ(std::vector<int64_t>(starts.begin() + 1, starts.end()), c.starts);
        for (size_t i = 1; i < starts.size(); ++i) {
            SCOPED_TRACE(i);
            // In the second case part 1 starts 3 + 255 * 3 = 768 bytes after a line start, which
            // is exactly 12 lines.
            EXPECT_EQ((c.offset + size_t(starts[i] * pixelBytes)) % 64, 0u); // no line written by two threads
            // Rounding to lines keeps the slices from being exactly equal, so two units of slack
            // are allowed. In the first case a quarter is 250 pixels and a unit 32; the last slice
            // has 1000 - 736 = 264, within the 64 allowed.
            const int64_t size = (i + 1 < starts.size() ? starts[i + 1] : pixels) - starts[i];
            EXPECT_LE(std::abs(size - pixels / 4), 64 / std::gcd(pixelBytes, int64_t(64)) * 2);
        }
        // Extra samples are left alone.
        const std::vector<uint8_t> bytes = threaded.Bytes();
        // Looks at the first byte of the first extra sample of each pixel, for example byte 3k + 2
        // with one extra 8-bit sample.
        for (int64_t k = 0; c.dstExtra > 0 && k < pixels; ++k) {
            ASSERT_EQ(bytes[size_t((k * dstPixel + 2) * c.bytes)], 0xAB);
        }
    }
}

TEST_F(MvThreadTrafoTest, ImagesOfFewLinesSplitIntoFewerParts)
{
    SetCores(8);
    struct Case {
        const char* name;
        int width;
        int rows;
        size_t offset;
        size_t parts;
    };
    // The whole units in the image limit the parts, with one part as the least: 96 pixels of 2
    // bytes make three units and three parts, while 200 pixels make 200 / 32 = 6 units, fewer than
    // the eight cores.
    const Case cases[] = {
        {"one line", 32, 1, 0, 1}, // 64 bytes
        {"one line and a half", 16, 3, 0, 1}, // 96 bytes
        {"three lines in two rows", 48, 2, 0, 3}, // 192 bytes, rows cut inside
        {"fewer pixels than threads", 5, 1, 0, 1}, // 10 bytes
        {"no pixel starts a line", 200, 1, 1, 6}, // odd address, 2 bytes a pixel: 6 units from pixel 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> src = Image<uint8_t>(c.width, c.rows, 0);
        LineBuffer threaded(size_t(c.width) * c.rows * 2, c.offset, 0);
        LineBuffer serial(size_t(c.width) * c.rows * 2, c.offset, 0);
        mInner->Clear();
        MvThreadTrafo(mInner, false, -1)
            .ApplyPixels8(c.width, c.rows, src.data(), threaded.Get(), 0, 0, nullptr);
        // Threads are counted rather than calls, because a slice across a row end may be logged
        // more than once. In the image of 48 by 2, the slice from pixel 32 to 64 crosses the row
        // end at 48.
        std::set<std::thread::id> threads;
        for (const PartCall& call : mInner->Calls())
            threads.insert(call.thread);
        EXPECT_EQ(threads.size(), c.parts);
        MvThreadTrafo(mInner, false, 0)
            .ApplyPixels8(c.width, c.rows, src.data(), serial.Get(), 0, 0, nullptr);
        EXPECT_TRUE(threaded.Bytes() == serial.Bytes());
    }
}

TEST_F(MvThreadTrafoTest, DirectRunsAdvanceEveryChannelByItsStep)
{
    SetCores(4);
    const int count = 103;
    // Interleaved RGBX source read through channel pointers; planar destination.
    const std::vector<uint8_t> src = Image<uint8_t>(count, 1, 1);
    // The pointers start at samples 0, 1 and 2 and advance by 4, so the fourth sample of each
    // pixel is never read.
    const uint8_t* srcPlanes[3] = {src.data(), src.data() + 1, src.data() + 2};
    const int srcSteps[3] = {4, 4, 4};
    std::vector<uint8_t> threaded(size_t(count) * 2, 0);
    std::vector<uint8_t> serial = threaded;
    const int dstSteps[2] = {1, 1};
    uint8_t* threadedPlanes[2] = {threaded.data(), threaded.data() + count};
    uint8_t* serialPlanes[2] = {serial.data(), serial.data() + count};
    MvRecordingProgress progress;
    MvThreadTrafo(mInner, false, -1).ApplyPixels8Direct(count, srcPlanes, threadedPlanes, srcSteps, dstSteps,
        &progress);
    const std::vector<PartCall> calls = mInner->Calls();
    ASSERT_EQ(calls.size(), 4u);
    const PartCall own = ExpectParts(calls, &progress);
    const std::vector<PartCall> parts = ByPosition(calls);
    EXPECT_EQ(own.src, parts.back().src);
    // Direct runs are cut by count and not by lines: 103 / 4 = 25 for each worker, and the calling
    // thread takes the remaining 103 - 75 = 28.
    const int counts[] = {25, 25, 25, 28};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parts[size_t(i)].width, counts[i]);
        // Part 2, for example, begins at pixel 50, which is byte 200 of the source.
        EXPECT_EQ(parts[size_t(i)].src, src.data() + size_t(i) * 25 * 4);
    }
    MvThreadTrafo(mInner, false, 0).ApplyPixels8Direct(count, srcPlanes, serialPlanes, srcSteps, dstSteps, nullptr);
    EXPECT_EQ(threaded, serial);
}

TEST_F(MvThreadTrafoTest, MatrixColumnBlocksMatchTheSerialResult)
{
    SetCores(4);
    MvMatrix in(3, 10, kRgb);
    // All entries differ, from 0.25 to 29.25, so a misplaced column shows in the result. None is
    // negative, so PartTrafo does not throw.
    for (int j = 0; j < 10; ++j)
        for (int r = 0; r < 3; ++r)
            in.GetValueRef(r, j) = j * 3 + r + 0.25;
    MvRecordingProgress progress;
    const MvMatrix threaded = MvThreadTrafo(mInner, false, -1).ApplyMatrix(in, &progress);
    const std::vector<PartCall> calls = mInner->Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(ExpectParts(calls, &progress).width, 4);
    std::multiset<int> widths;
    for (const PartCall& call : calls)
        widths.insert(call.width);
    // Ten columns give 10 / 4 = 2 for each worker and 4 for the calling thread. The multiset
    // leaves out the order in which the parts were logged.
    EXPECT_EQ(widths, (std::multiset<int>{2, 2, 2, 4}));
    const MvMatrix serial = mInner->MvTrafo::ApplyMatrix(in, nullptr);
    EXPECT_TRUE(threaded == serial);
    EXPECT_EQ(threaded.GetColorType(), kRgb);
    EXPECT_EQ(threaded.GetRows(), 2);
}

TEST_F(MvThreadTrafoTest, VectorDataRunsEachIndexOnceWithItsOwnInfoChain)
{
    SetCores(4);
    VectorSet data(10);
    MvRecordingProgress progress;
    MvThreadTrafo(mInner, false, -1).ApplyVectorData(data, &progress);
    // Three workers take two vectors each and the calling thread the other four. The map is a
    // non-const copy because operator[] is used on it below.
    std::map<std::thread::id, int> perThread = mInner->VectorsByThread();
    ASSERT_EQ(perThread.size(), 4u);
    EXPECT_EQ(perThread[std::this_thread::get_id()], 4);
    for (const auto& [thread, count] : perThread) {
        if (thread != std::this_thread::get_id()) {
            EXPECT_EQ(count, 2);
        }
    }
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(data.mOut[size_t(i)][0], 3.0 * i + 1.0);
        EXPECT_EQ(data.mOut[size_t(i)][1], 1.0);
        EXPECT_EQ(data.mOut[size_t(i)].GetColorType(), kRgb);
        EXPECT_EQ(data.mSawInfo[size_t(i)], 1);
    }
    // Zero shows that the chain of every vector was freed after SetOutput had seen it.
    EXPECT_EQ(mInner->mLiveInfos.load(), 0);
    ASSERT_FALSE(progress.mValues.empty());
    EXPECT_EQ(progress.mValues.back(), 1.0);
    // Without an inner transform the vector path raises an error, whereas the support query just
    // answers false.
    EXPECT_MV_ERROR(MvThreadTrafo(nullptr, false, 4).ApplyVectorData(data, nullptr), MvErr::PtrInvalid);
}

TEST_F(MvThreadTrafoTest, SerialCasesRunOnTheCallingThread)
{
    struct Case {
        const char* name;
        int cores;
        int maxThreads;
        int width;
        int rows;
        bool prepare;
    };
    // Each row takes away one condition for splitting: the thread limit, the amount of work, the
    // number of cores or the answer of Prepare.
    const Case cases[] = {
        {"no threads allowed", 8, 0, 50, 10, true},
        {"one pixel", 8, -1, 1, 1, true},
        {"one core", 1, -1, 50, 10, true},
        {"not prepared", 8, 4, 50, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCores(c.cores);
        mInner->mPrepare = c.prepare;
        MvRecordingProgress progress;
        const std::vector<uint8_t> src = Image<uint8_t>(c.width, c.rows, 0);
        std::vector<uint8_t> dst(size_t(c.width) * c.rows * 2);
        MvThreadTrafo trafo(mInner, false, c.maxThreads);
        const int pixels = c.width * c.rows;

        // Pixel paths do not ask Prepare: only the other conditions make them serial.
        mInner->Clear();
        trafo.ApplyPixels8(c.width, c.rows, src.data(), dst.data(), 0, 0, &progress);
        // With Prepare false the pixel run may still be split, so its log is checked only in the
        // other cases.
        if (c.prepare) {
            ASSERT_EQ(mInner->Calls().size(), 1u);
            EXPECT_EQ(mInner->Calls()[0].thread, std::this_thread::get_id());
            EXPECT_EQ(mInner->Calls()[0].progress, &progress);
            EXPECT_EQ(mInner->Calls()[0].width * mInner->Calls()[0].rows, pixels);
        }

        MvMatrix in(3, pixels, kRgb);
        mInner->Clear();
        trafo.ApplyMatrix(in, &progress);
        ASSERT_EQ(mInner->Calls().size(), 1u);
        EXPECT_EQ(mInner->Calls()[0].thread, std::this_thread::get_id());
        EXPECT_EQ(mInner->Calls()[0].progress, &progress);

        VectorSet data(pixels);
        // Also clears the thread counts that the matrix run may have left, which would otherwise
        // be added to those of the vectors.
        mInner->Clear();
        trafo.ApplyVectorData(data, &progress);
        const auto perThread = mInner->VectorsByThread();
        ASSERT_EQ(perThread.size(), 1u);
        EXPECT_EQ(perThread.begin()->first, std::this_thread::get_id());
        EXPECT_EQ(perThread.begin()->second, pixels);
        // The three runs share one progress object, so the last value is that of the vector run.
        EXPECT_EQ(progress.mValues.back(), 1.0);
        EXPECT_EQ(trafo.GetReservedCount(), 0);
    }
}

TEST_F(MvThreadTrafoTest, FailedWorkersReportAfterAllFinishAndRestart)
{
    SetCores(4);
    const int width = 30;
    const int rows = 8;
    // 240 pixels of 2 bytes from a line start: parts start at pixels 0, 32, 96 and 160.
    const int partStart[] = {0, 32, 96, 160};
    std::vector<uint8_t> src = Image<uint8_t>(width, rows, 0);
    LineBuffer buffer(size_t(width) * rows * 2, 0, 0);
    uint8_t* dst = buffer.Get();
    const auto markPart = [&](int part, int code) {
        // Marks the sixth pixel of a part, for part 1 pixel 37 at byte 111. The code passes
        // through an 8-bit sample, so it has to fit into one byte.
        uint8_t* pixel = src.data() + size_t(partStart[part] + 5) * 3;
        pixel[0] = kFailMark;
        pixel[1] = uint8_t(code);
    };
    // Building the image again removes the marks. The assignment can move the data, which is why
    // each call asks for src.data() anew.
    const auto clearParts = [&] { src = Image<uint8_t>(width, rows, 0); };
    MvThreadTrafo trafo(mInner, false, 3);

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Two workers fail: the last one in worker order wins.
        clearParts();
        markPart(0, MvErr::ArgErr);
        markPart(1, MvErr::IndexError);
        EXPECT_MV_ERROR(trafo.ApplyPixels8(width, rows, src.data(), dst, 0, 0, nullptr), MvErr::IndexError);
        EXPECT_EQ(BusyJobThreads(), 0);
        // The calling thread's own error comes first.
        markPart(3, MvErr::DivZero);
        EXPECT_MV_ERROR(trafo.ApplyPixels8(width, rows, src.data(), dst, 0, 0, nullptr), MvErr::DivZero);
        // The failed workers are started again and the next call succeeds.
        clearParts();
        mInner->Clear();
        trafo.ApplyPixels8(width, rows, src.data(), dst, 0, 0, nullptr);
        std::set<std::thread::id> threads;
        for (const PartCall& call : mInner->Calls())
            threads.insert(call.thread);
        EXPECT_EQ(threads.size(), 4u);
    }
    LineBuffer serial(size_t(width) * rows * 2, 0, 0);
    MvThreadTrafo(mInner, false, 0).ApplyPixels8(width, rows, src.data(), serial.Get(), 0, 0, nullptr);
    // The buffer holds the result of the last round's successful call, so workers that had failed
    // before are shown to compute correctly again.
    EXPECT_TRUE(buffer.Bytes() == serial.Bytes());

    // The same through the vector path.
    VectorSet data(12);
    data.mFailing = {{1, MvErr::ArgErr}, {4, MvErr::FormatErr}};
    EXPECT_MV_ERROR(trafo.ApplyVectorData(data, nullptr), MvErr::FormatErr);
    EXPECT_TRUE(data.mOut[11].GetDim() == 2);  // the parts that succeeded keep their output
    data.mFailing.clear();
    trafo.ApplyVectorData(data, nullptr);
    // Index 1 failed in the run before and now has its value 3 * 1 + 1.
    EXPECT_EQ(data.mOut[1][0], 4.0);
    EXPECT_EQ(mInner->mLiveInfos.load(), 0);
}

TEST_F(MvThreadTrafoTest, PoolThreadsAreNamedInCreationOrderAndKept)
{
    SetCores(8);
    MvMatrix in(3, 64, kRgb);
    // min(64 columns, 8 cores) - 1 = 7 leaves room for the limit of 5, so the limit decides.
    MvThreadTrafo(mInner, false, 5).ApplyMatrix(in, nullptr);
    const std::vector<MvThread*> first = JobThreads();
    // At least five, because earlier tests in the same process may have enlarged the pool.
    ASSERT_GE(first.size(), 5u);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i]->GetName(), MvString::Format("JobThread %d", int(i)));
    // A smaller call reuses the pool.
    MvThreadTrafo(mInner, false, 2).ApplyMatrix(in, nullptr);
    // The same pointers in the same order mean that no pool thread was ended, replaced or added.
    EXPECT_EQ(JobThreads(), first);
}

TEST_F(MvThreadTrafoTest, BusyPoolThreadsAreSkippedAndOnlyMissingOnesCreated)
{
    MvMatrix in(3, 64, kRgb);
    SetCores(8);
    MvThreadTrafo(mInner, false, 3).ApplyMatrix(in, nullptr);
    const size_t pool = JobThreads().size();
    ASSERT_GE(pool, 3u);
    // Another transform holds every pool thread: a limit of one more creates one thread
    // and runs in two parts.
    HoldAllJobThreads();
    SetCores(int(pool) + 5);  // min(columns, cores) - 1 stays above the limit
    mInner->Clear();
    // The limit counts busy pool threads too: with a pool of 3 it is 4, so one thread can be
    // added. That worker and the calling thread make the two parts.
    const MvMatrix result = MvThreadTrafo(mInner, false, int(pool) + 1).ApplyMatrix(in, nullptr);
    EXPECT_EQ(JobThreads().size(), pool + 1);
    EXPECT_EQ(JobThreads().back()->GetName(), MvString::Format("JobThread %d", int(pool)));
    EXPECT_EQ(mInner->Calls().size(), 2u);
    EXPECT_TRUE(result == mInner->MvTrafo::ApplyMatrix(in, nullptr));
    EXPECT_EQ(MvThreadMgr::GetThreadMgr()->GetThreadState(JobThreads().back()), 0);

    // Automatic limit while every pool thread is busy elsewhere: cores - busy = 2, the
    // pool already holds 2 job threads or more, none is idle: the call runs serially.
    mHeld.push_back(JobThreads().back());
    MvThreadMgr::GetThreadMgr()->SetThreadState(JobThreads().back(), 1);
    // With an earlier pool of 3 this means 6 cores and 4 busy threads, which leaves 2, while the
    // pool already holds 4.
    SetCores(int(pool) + 1 + 2);
    mInner->Clear();
    MvThreadTrafo(mInner, false, -1).ApplyMatrix(in, nullptr);
    EXPECT_EQ(JobThreads().size(), pool + 1);
    ASSERT_EQ(mInner->Calls().size(), 1u);
    EXPECT_EQ(mInner->Calls()[0].width, 64);
}

TEST_F(MvThreadTrafoTest, AnUnusedReservationGoesBackToThePool)
{
    SetCores(4);
    MvThreadTrafo trafo(mInner, false, 3);
    // Threads are taken at once, before there is any work, and count as busy. Lowering the number
    // returns the surplus straight away.
    trafo.SetThreadCount(3);
    EXPECT_EQ(trafo.GetReservedCount(), 3);
    EXPECT_EQ(BusyJobThreads(), 3);
    trafo.SetThreadCount(1);
    EXPECT_EQ(trafo.GetReservedCount(), 1);
    EXPECT_EQ(BusyJobThreads(), 1);
    MvMatrix in(3, 1, kRgb);  // serial: the reservation is dropped
    trafo.ApplyMatrix(in, nullptr);
    EXPECT_EQ(trafo.GetReservedCount(), 0);
    EXPECT_EQ(BusyJobThreads(), 0);
    {
        MvThreadTrafo reserved(mInner, false, 2);
        // No work follows, so it is the destructor that has to give the two threads back.
        reserved.SetThreadCount(2);
        EXPECT_EQ(BusyJobThreads(), 2);
    }
    EXPECT_EQ(BusyJobThreads(), 0);
    MvThreadTrafo none(mInner, false, 0);
    // The limit of 0 wins over the request for three.
    none.SetThreadCount(3);
    EXPECT_EQ(none.GetReservedCount(), 0);
}

TEST_F(MvThreadTrafoTest, TwoTransformsShareThePoolAtOnce)
{
    SetCores(8);
    const int count = 2000;
    std::vector<std::thread> callers;
    // Each caller writes to a set of its own, so only the inner transform and the pool are shared.
    // The vector is not resized afterwards, which keeps the references in the threads valid.
    std::vector<VectorSet> sets(4, VectorSet(count));
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value, since the loop changes it while the threads run.
        callers.emplace_back([&, t] {
            // An exception leaving a std::thread function would end the process through
            // std::terminate, so failures are counted and checked after the join.
            try {
                MvThreadTrafo trafo(mInner, false, 3);
                for (int round = 0; round < 3; ++round)
                    trafo.ApplyVectorData(sets[size_t(t)], nullptr);
            } catch (...) {
                failures.fetch_add(1);
            }
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(failures.load(), 0);
    for (const VectorSet& set : sets)
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(set.mOut[size_t(i)][0], 3.0 * i + 1.0);
}

TEST_F(MvThreadTrafoTest, VectorProgressAtMostEvery200Ms)
{
    // A slow inner transform: about 25 ms per vector, 24 vectors on the calling thread.
    class SlowTrafo : public MvTrafo {
    public:
        bool Prepare(int) override { return true; }
        MvVector Transform(const MvVector& in, MvTrafoInfo**) override
        {
            SleepMs(25);
            return in;
        }
    };
    // Passing true hands this reference to the wrapper, so the test does not release it.
    auto* slow = new SlowTrafo();
    VectorSet data(24);
    MvRecordingProgress progress;
    // The time is measured because a sleep may last longer than asked. At the nominal 24 * 25 =
    // 600 ms, at most 600 / 200 + 1 = 4 values may come before the final one.
    const uint32_t start = GetClock();
    MvThreadTrafo(slow, true, 0).ApplyVectorData(data, &progress);
    const uint32_t elapsed = GetElapsedClock(start);
    ASSERT_GE(progress.mValues.size(), 2u);
    EXPECT_EQ(progress.mValues.back(), 1.0);
    const size_t intermediate = progress.mValues.size() - 1;
    EXPECT_LE(intermediate, size_t(elapsed / 200 + 1));
    for (size_t i = 1; i < progress.mValues.size(); ++i)
        EXPECT_GE(progress.mValues[i], progress.mValues[i - 1]);
    EXPECT_LT(progress.mValues[0], 1.0);
}
