#include "MvMath/MvThreadTrafo.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <numeric>
#include <vector>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvSystem/MvSystem.h"
#include "MvSystem/MvThreads.h"
#include "MvTools/MvProgress.h"
#include "MvTools/MvTextTools.h"

namespace {

// Milliseconds between progress reports of ApplyVectorData.
constexpr uint32_t kVectorProgressMs = 200;

// The cache line of the processors the suite runs on (x86-64 and 64-bit ARM), in bytes:
// slices of an image end on a line start of the destination, so that no two threads
// write one line.
constexpr int64_t kCacheLine = 64;

// Pixels between two progress reports of the calling thread's slice on a prepared path:
// about as often as the lookup tables report on their own.
constexpr int kPreparedProgressPixels = 65536;

// Deletes an info chain when the scope ends, also on an exception.
class InfoScope {
public:
    InfoScope() = default;
    InfoScope(const InfoScope&) = delete;
    InfoScope& operator=(const InfoScope&) = delete;
    ~InfoScope() { delete mHead; }
    MvTrafoInfo** Address() { return &mHead; }

private:
    MvTrafoInfo* mHead = nullptr;
};

// Every index of first..first+count-1: GetInput, the transform's Apply, SetOutput, each
// index with an info chain of its own. progressBase > 0 reports index / progressBase
// before a vector when more than 200 ms have passed since the clock.
void ProcessRun(MvTrafo& trafo, MvProcessVectorData& data, int first, int count, MvProgress* progress,
    double progressBase, uint32_t clock)
{
    MvVector in;
    for (int j = 0; j < count; ++j) {
        if (progress && GetElapsedClock(clock) > kVectorProgressMs) {
            progress->SetProgress(progressBase > 0.0 ? double(j) / progressBase : 0.0);
            clock = GetClock();
        }
        InfoScope info;
        const int index = first + j;
        data.GetInput(in, index, info.Address());
        const MvVector out = trafo.Apply(in, info.Address());
        data.SetOutput(index, out, info.Address());
    }
}

// The error of a part that ran on the calling thread.
MvError CurrentError()
{
    try {
        throw;
    } catch (const MvError& e) {
        return e;
    } catch (const std::exception& e) {
        return MvError(MvErr::UnexpectedErr, e.what(), MV_SOURCE_FILE, __LINE__);
    } catch (...) {
        return MvError(MvErr::UnexpectedErr, "unknown exception", MV_SOURCE_FILE, __LINE__);
    }
}

inline void ApplyPixelsOf(const MvTrafo& t, int width, int rows, const unsigned char* src, unsigned char* dst,
    int srcExtra, int dstExtra, MvProgress* progress)
{
    t.ApplyPixels8(width, rows, src, dst, srcExtra, dstExtra, progress);
}

inline void ApplyPixelsOf(const MvTrafo& t, int width, int rows, const unsigned short* src, unsigned short* dst,
    int srcExtra, int dstExtra, MvProgress* progress)
{
    t.ApplyPixels16(width, rows, src, dst, srcExtra, dstExtra, progress);
}

inline void ApplyDirectOf(const MvTrafo& t, int count, const unsigned char* const* src, unsigned char* const* dst,
    const int* srcSteps, const int* dstSteps, MvProgress* progress)
{
    t.ApplyPixels8Direct(count, src, dst, srcSteps, dstSteps, progress);
}

inline void ApplyDirectOf(const MvTrafo& t, int count, const unsigned short* const* src, unsigned short* const* dst,
    const int* srcSteps, const int* dstSteps, MvProgress* progress)
{
    t.ApplyPixels16Direct(count, src, dst, srcSteps, dstSteps, progress);
}

inline void RunPrepared(const MvPreparedPixels& prepared, int count, const unsigned char* const* src,
    unsigned char* const* dst, const int* srcSteps, const int* dstSteps)
{
    prepared.Run8(count, src, dst, srcSteps, dstSteps);
}

inline void RunPrepared(const MvPreparedPixels& prepared, int count, const unsigned short* const* src,
    unsigned short* const* dst, const int* srcSteps, const int* dstSteps)
{
    prepared.Run16(count, src, dst, srcSteps, dstSteps);
}

// An interleaved image cut at destination line starts: pixel head is the first whose
// destination starts a line and from there every unit pixels start one again (unit =
// 64 / gcd(pixel bytes, 64)); units whole units follow head. Where no pixel starts a line
// (a destination not aligned to its samples) the units count from pixel 0; without
// destination bytes every pixel is a unit.
struct LineUnits {
    int64_t head = 0;
    int64_t unit = 1;
    int64_t units = 0;
};

LineUnits SplitAtLines(const void* dst, int64_t pixelBytes, int64_t pixels)
{
    LineUnits split;
    if (pixelBytes <= 0) {
        split.units = pixels;
        return split;
    }
    split.unit = kCacheLine / std::gcd(pixelBytes, kCacheLine);
    const auto address = reinterpret_cast<uintptr_t>(dst);
    for (int64_t p = 0; p < split.unit; ++p) {
        if ((address + uintptr_t(p * pixelBytes)) % uintptr_t(kCacheLine) == 0) {
            split.head = p;
            break;
        }
    }
    split.units = pixels > split.head ? (pixels - split.head) / split.unit : 0;
    return split;
}

// Pixels first..end-1 of an interleaved image of rows of width pixels (rows follow
// without padding). A prepared path takes them in one run (the calling thread's slice in
// runs of kPreparedProgressPixels, each followed by its progress); otherwise the inner
// transform's own image operation takes the rest of the first row, the whole rows and the
// start of the last row as up to three images, the last of them with the progress.
template <class T>
void RunSlice(const MvTrafo& inner, const MvPreparedPixels* prepared, int width, int64_t first, int64_t end,
    const T* src, T* dst, int srcExtra, int dstExtra, MvProgress* progress)
{
    const int srcDim = inner.GetSrcDim();
    const int dstDim = inner.GetDstDim(0);
    const int64_t srcPixel = int64_t(srcDim) + srcExtra;
    const int64_t dstPixel = int64_t(dstDim) + dstExtra;
    if (prepared) {
        std::vector<const T*> in(static_cast<size_t>(srcDim));
        std::vector<T*> out(static_cast<size_t>(dstDim));
        const std::vector<int> inSteps(static_cast<size_t>(srcDim), int(srcPixel));
        const std::vector<int> outSteps(static_cast<size_t>(dstDim), int(dstPixel));
        const int64_t chunk = progress ? kPreparedProgressPixels : INT_MAX;
        for (int64_t p = first; p < end;) {
            const int n = int(std::min(chunk, end - p));
            for (int c = 0; c < srcDim; ++c)
                in[size_t(c)] = src + p * srcPixel + c;
            for (int c = 0; c < dstDim; ++c)
                out[size_t(c)] = dst + p * dstPixel + c;
            RunPrepared(*prepared, n, in.data(), out.data(), inSteps.data(), outSteps.data());
            p += n;
            if (progress)
                progress->SetProgress(double(p - first) / double(end - first));
        }
        return;
    }
    struct Piece {
        int64_t first;
        int width;
        int rows;
    };
    Piece pieces[3];
    int count = 0;
    int64_t p = first;
    if (p % width != 0) {
        const int64_t rowEnd = std::min(end, (p / width + 1) * width);
        pieces[count++] = {p, int(rowEnd - p), 1};
        p = rowEnd;
    }
    const int64_t rows = (end - p) / width;
    if (rows > 0) {
        pieces[count++] = {p, width, int(rows)};
        p += rows * width;
    }
    if (p < end)
        pieces[count++] = {p, int(end - p), 1};
    for (int k = 0; k < count; ++k)
        ApplyPixelsOf(inner, pieces[k].width, pieces[k].rows, src + pieces[k].first * srcPixel,
            dst + pieces[k].first * dstPixel, srcExtra, dstExtra, k + 1 == count ? progress : nullptr);
}

}  // namespace

// One part of a threaded call. It holds a reference to the inner transform until it has
// called it.
class MvJob : public MvObject {
public:
    explicit MvJob(MvTrafo* trafo) : mTrafo(trafo) { mTrafo->AddRef(); }
    MvJob(const MvJob&) = delete;
    MvJob& operator=(const MvJob&) = delete;
    ~MvJob() override { DropTrafo(); }

    void Run()
    {
        if (!mTrafo)
            MV_RAISE(PtrInvalid, "job without a transform");
        try {
            Execute(*mTrafo);
        } catch (...) {
            DropTrafo();
            throw;
        }
        DropTrafo();
    }

protected:
    virtual void Execute(MvTrafo& trafo) = 0;

private:
    void DropTrafo()
    {
        if (mTrafo)
            mTrafo->Release();
        mTrafo = nullptr;
    }

    MvTrafo* mTrafo;
};

namespace {

class MvMatrixJob : public MvJob {
public:
    MvMatrixJob(MvTrafo* trafo, MvMatrix* part) : MvJob(trafo), mPart(part) {}

protected:
    void Execute(MvTrafo& trafo) override { *mPart = trafo.ApplyMatrix(*mPart, nullptr); }

private:
    MvMatrix* mPart;  // the caller's
};

class MvVectorDataJob : public MvJob {
public:
    MvVectorDataJob(MvTrafo* trafo, MvProcessVectorData* data, int first, int count) :
        MvJob(trafo), mData(data), mFirst(first), mCount(count)
    {
    }

protected:
    void Execute(MvTrafo& trafo) override { ProcessRun(trafo, *mData, mFirst, mCount, nullptr, 0.0, 0); }

private:
    MvProcessVectorData* mData;  // the caller's
    int mFirst;
    int mCount;
};

// MvMatch8Job and MvMatch16Job: one slice of an interleaved image (see RunSlice).
template <class T>
class MvMatchJob : public MvJob {
public:
    MvMatchJob(MvTrafo* trafo, const MvPreparedPixels* prepared, int width, int64_t first, int64_t end,
        const T* src, T* dst, int srcExtra, int dstExtra) :
        MvJob(trafo),
        mPrepared(prepared), mWidth(width), mFirst(first), mEnd(end), mSrc(src), mDst(dst),
        mSrcExtra(srcExtra), mDstExtra(dstExtra)
    {
    }

protected:
    void Execute(MvTrafo& trafo) override
    {
        RunSlice(trafo, mPrepared, mWidth, mFirst, mEnd, mSrc, mDst, mSrcExtra, mDstExtra, nullptr);
    }

private:
    const MvPreparedPixels* mPrepared; // the caller's, null for the inner image operation
    int mWidth;
    int64_t mFirst;
    int64_t mEnd;
    const T* mSrc;
    T* mDst;
    int mSrcExtra;
    int mDstExtra;
};

// MvMatchPlanes8Job and MvMatchPlanes16Job: a run of pixels given by channel pointers;
// the job owns its pointers (the caller's advanced to its first pixel), the steps stay
// the caller's.
template <class T>
class MvMatchPlanesJob : public MvJob {
public:
    MvMatchPlanesJob(MvTrafo* trafo, const MvPreparedPixels* prepared, int count, const T* const* src,
        T* const* dst, const int* srcSteps, const int* dstSteps, int64_t firstPixel, int srcDim, int dstDim) :
        MvJob(trafo),
        mPrepared(prepared), mCount(count), mSrc(size_t(srcDim)), mDst(size_t(dstDim)), mSrcSteps(srcSteps),
        mDstSteps(dstSteps)
    {
        for (int c = 0; c < srcDim; ++c)
            mSrc[size_t(c)] = src[c] + firstPixel * srcSteps[c];
        for (int c = 0; c < dstDim; ++c)
            mDst[size_t(c)] = dst[c] + firstPixel * dstSteps[c];
    }

protected:
    void Execute(MvTrafo& trafo) override
    {
        if (mPrepared)
            RunPrepared(*mPrepared, mCount, mSrc.data(), mDst.data(), mSrcSteps, mDstSteps);
        else
            ApplyDirectOf(trafo, mCount, mSrc.data(), mDst.data(), mSrcSteps, mDstSteps, nullptr);
    }

private:
    const MvPreparedPixels* mPrepared; // the caller's, null for the inner direct operation
    int mCount;
    std::vector<const T*> mSrc;
    std::vector<T*> mDst;
    const int* mSrcSteps;
    const int* mDstSteps;
};

}  // namespace

// A pool thread that runs one job per start signal and signals done after each.
class MvJobThread : public MvThread {
    MV_DECLARE_CLASS(MvJobThread)
public:
    MvJobThread() : mStart(NewSemaphore(0)), mDone(NewSemaphore(0)) {}
    MvJobThread(const MvJobThread&) = delete;
    MvJobThread& operator=(const MvJobThread&) = delete;
    ~MvJobThread() override;

    void Stop() override;
    void ThreadMain() override;
    void Run() override;

    // On the calling thread, while the thread is idle: takes over the job's reference and
    // lets the thread run it. A thread that ended (its last job failed) is joined and
    // started again; one that cannot be started signals done at once with its error.
    void Hand(MvJob* job);
    void WaitDone() { WaitForObject(mDone, -1); }

private:
    MvSemaphore* mStart;
    MvSemaphore* mDone;
    MvJob* mJob = nullptr;  // one reference; replaced only while the thread is idle
    std::atomic<bool> mFailed{false};  // the body ends with a failed job: done follows the frame
};

MV_IMPLEMENT_CLASS(MvJobThread, MvThread)

MvJobThread::~MvJobThread()
{
    if (IsRunning()) {
        Stop();
        SignalSemaphore(mStart);
        try {
            Wait(-1);
        } catch (...) {
            // a body waiting for itself: it ends on its own once it sees the stop request
        }
    }
    CloseSemaphore(mStart);
    CloseSemaphore(mDone);
    if (mJob)
        mJob->Release();
}

void MvJobThread::Stop()
{
    MvThread::Stop();
    SignalSemaphore(mStart);
}

void MvJobThread::ThreadMain()
{
    MvThread::ThreadMain();
    // The frame has recorded the job's error and marked the thread as not running: only
    // now may the waiter read the error and a later hand-off restart the thread.
    if (mFailed.exchange(false))
        SignalSemaphore(mDone);
}

void MvJobThread::Run()
{
    while (!IsStopRequested()) {
        WaitForObject(mStart, -1);
        if (!IsStopRequested()) {
            try {
                if (!mJob)
                    MV_RAISE(PtrInvalid, "job thread without a job");
                mJob->Run();
            } catch (...) {
                mFailed = true;
                throw;
            }
        }
        SignalSemaphore(mDone);
    }
}

void MvJobThread::Hand(MvJob* job)
{
    MvJob* old = mJob;
    mJob = job;
    if (old)
        old->Release();
    if (!IsRunning()) {
        // The body of a failed job has ended; join it before the new start, so no OS
        // thread is left behind. A thread that never ran returns at once.
        Wait(-1);
        Start();
        if (!IsRunning()) {
            SignalSemaphore(mDone);  // Start recorded why; WaitForJobs raises it
            return;
        }
    }
    SignalSemaphore(mStart);
}

// ---------------------------------------------------------------------------------------
// MvThreadTrafo

MvThreadTrafo::MvThreadTrafo(MvTrafo* trafo, bool adopt, int maxThreads) :
    MvUseTrafo(trafo, adopt), mMaxThreads(maxThreads)
{
}

MvThreadTrafo::~MvThreadTrafo()
{
    try {
        ReleaseWorkers();
    } catch (...) {
        // the thread manager's bookkeeping must not throw out of a destructor
    }
}

void MvThreadTrafo::ReleaseWorkers() const
{
    if (mWorkers.IsEmpty())
        return;
    MvThreadMgr* manager = MvThreadMgr::GetThreadMgr();
    const MvMutexLocker lock(manager->GetMutex());
    for (MvJobThread* worker : mWorkers) {
        manager->SetThreadState(worker, 0);
        worker->Release();
    }
    mWorkers.RemoveAll();
}

void MvThreadTrafo::SetThreadCount(int n)
{
    // A reservation no call has used goes back to the pool idle.
    ReleaseWorkers();
    if (mMaxThreads == 0 || n == 0)
        return;
    MvThreadMgr* manager = MvThreadMgr::GetThreadMgr();
    const MvMutexLocker lock(manager->GetMutex());
    int limit = mMaxThreads;
    if (limit < 0)
        limit = manager->GetCoreCount() - manager->CountBusyThreads();
    if (n >= 0 && n < limit)
        limit = n;
    if (limit <= 0)
        return;
    int jobThreads = 0;
    for (int i = 0; i < manager->GetThreadCount(); ++i)
        if (manager->GetThread(i)->Cast(MvJobThread::kClassName))
            ++jobThreads;
    while (jobThreads < limit) {
        auto* thread = new MvJobThread();
        thread->SetName(ReplaceArg1("JobThread %1", IntToString(jobThreads)));
        manager->AddThread(thread, true, 0);
        ++jobThreads;
    }
    for (int i = 0; i < manager->GetThreadCount() && mWorkers.GetSize() < limit; ++i) {
        MvThread* thread = manager->GetThread(i);
        auto* worker = static_cast<MvJobThread*>(thread->Cast(MvJobThread::kClassName));
        if (!worker || manager->GetThreadState(worker) != 0)
            continue;
        worker->AddRef();
        mWorkers.Append(worker);
        manager->SetThreadState(worker, 1);
    }
}

int MvThreadTrafo::Reserve(int64_t n, bool ready) const
{
    ReleaseWorkers();
    const int cores = GetCPUCount(false);
    if (n > 1 && cores > 1 && ready)
        const_cast<MvThreadTrafo*>(this)->SetThreadCount(int(std::min<int64_t>(n, cores) - 1));
    return mWorkers.GetSize();
}

void MvThreadTrafo::WaitForJobs(MvError error, int handed) const
{
    MvThreadMgr* manager = MvThreadMgr::GetThreadMgr();
    // Each worker's error is read before it goes back to the pool: once idle, another
    // transform may restart it, which clears the error.
    MvError failure;
    for (int i = 0; i < handed; ++i) {
        mWorkers[i]->WaitDone();
        MvError own = mWorkers[i]->GetError();
        if (own.GetCode() != MvErr::NoErr) {
            // Its body has ended with the job: join the OS thread now rather than leave it
            // for the next hand-off, which may never come.
            try {
                mWorkers[i]->Wait(-1);
            } catch (const MvError&) {
                // not reached: the frame marks the thread as ended before done is signalled
            }
            failure = std::move(own);
        }
        manager->SetThreadState(mWorkers[i], 0);
    }
    {
        // Workers that got no job (a hand-off failed) go back too; the handed ones may
        // belong to another transform by now and keep their state.
        const MvMutexLocker lock(manager->GetMutex());
        for (int i = handed; i < mWorkers.GetSize(); ++i)
            manager->SetThreadState(mWorkers[i], 0);
        for (MvJobThread* worker : mWorkers)
            worker->Release();
        mWorkers.RemoveAll();
    }
    if (error.GetCode() == MvErr::NoErr)
        error = std::move(failure);
    if (error.GetCode() != MvErr::NoErr)
        throw error;
}

void MvThreadTrafo::ApplyVectorData(MvProcessVectorData& data, MvProgress* progress)
{
    MvTrafo* inner = GetTrafo();
    if (!inner)
        MV_RAISE(PtrInvalid, "thread transform without a transform");
    const uint32_t clock = GetClock();
    const int n = data.GetCount();
    bool ready = false;
    if (n > 1 && GetCPUCount(false) > 1) {
        MvVector first;
        InfoScope info;
        data.GetInput(first, 0, info.Address());
        ready = inner->Prepare(first.GetColorType());
    }
    const int workers = Reserve(n, ready);
    if (workers == 0) {
        ProcessRun(*inner, data, 0, n, progress, double(n - 1), clock);
        if (progress)
            progress->SetProgress(1.0);
        return;
    }
    const int part = n / (workers + 1);
    const int lastFirst = workers * part;
    int handed = 0;
    MvError own;
    try {
        for (; handed < workers; ++handed)
            mWorkers[handed]->Hand(new MvVectorDataJob(inner, &data, handed * part, part));
        ProcessRun(*inner, data, lastFirst, n - lastFirst, progress, double(n - lastFirst), clock);
    } catch (...) {
        own = CurrentError();
    }
    WaitForJobs(std::move(own), handed);
    if (progress)
        progress->SetProgress(1.0);
}

MvMatrix MvThreadTrafo::ApplyMatrix(const MvMatrix& in, MvProgress* progress)
{
    MvTrafo* inner = GetTrafo();
    const int n = in.GetCols();
    const bool ready = n > 1 && inner && GetCPUCount(false) > 1 && inner->Prepare(in.GetColorType());
    const int workers = Reserve(n, ready);
    if (workers == 0)
        return inner ? inner->ApplyMatrix(in, progress) : MvTrafo::ApplyMatrix(in, progress);
    const int width = n / (workers + 1);
    std::vector<MvMatrix> blocks(size_t(workers) + 1);
    for (int i = 0; i <= workers; ++i)
        in.GetSubMatrix(blocks[size_t(i)], 0, i * width, in.GetRows(), i < workers ? width : n - workers * width);
    int handed = 0;
    MvError own;
    try {
        for (; handed < workers; ++handed)
            mWorkers[handed]->Hand(new MvMatrixJob(inner, &blocks[size_t(handed)]));
        MvMatrix& last = blocks[size_t(workers)];
        last = inner->ApplyMatrix(last, progress);
    } catch (...) {
        own = CurrentError();
    }
    WaitForJobs(std::move(own), handed);
    MvMatrix result(blocks[0].GetRows(), n, blocks[0].GetColorType());
    for (int i = 0; i <= workers; ++i)
        result.SetSubMatrix(0, i * width, blocks[size_t(i)]);
    return result;
}

template <class T>
void MvThreadTrafo::ApplyPixels(int width, int rows, const T* src, T* dst, int srcExtra, int dstExtra,
    MvProgress* progress) const
{
    MvTrafo* inner = GetTrafo();
    const int64_t pixels = width > 0 && rows > 0 ? int64_t(width) * rows : 0;
    const int srcDim = inner ? inner->GetSrcDim() : 0;
    const int dstDim = inner ? inner->GetDstDim(0) : 0;
    // Bad arguments take the serial path, where the inner transform reports them.
    const bool ready = inner && src && dst && srcDim >= 0 && dstDim >= 0 && srcExtra >= 0 && dstExtra >= 0;
    const LineUnits split = SplitAtLines(dst, (int64_t(dstDim) + dstExtra) * int64_t(sizeof(T)), pixels);
    const int workers = Reserve(split.units, ready);
    if (workers == 0) {
        if (inner)
            ApplyPixelsOf(*inner, width, rows, src, dst, srcExtra, dstExtra, progress);
        else if constexpr (sizeof(T) == 1)
            MvTrafo::ApplyPixels8(width, rows, src, dst, srcExtra, dstExtra, progress);
        else
            MvTrafo::ApplyPixels16(width, rows, src, dst, srcExtra, dstExtra, progress);
        return;
    }
    const int parts = workers + 1;
    // Part i ends where part i + 1 starts, at the line unit floor(i * units / parts) after
    // the head (part 0 also takes the head, the last part the pixels after the last unit).
    // Reserve gave at most units - 1 workers, so every part has a unit at least.
    const auto start = [&](int i) {
        return i == 0    ? 0
            : i == parts ? pixels
                         : split.head + (int64_t(i) * split.units / parts) * split.unit;
    };
    // The kernel is chosen once for all parts; a row too long for the inner transform's
    // image operation goes there, which reports it.
    const bool rowFits
        = (int64_t(srcDim) + srcExtra) * width <= INT_MAX && (int64_t(dstDim) + dstExtra) * width <= INT_MAX;
    std::unique_ptr<MvPreparedPixels> prepared;
    int handed = 0;
    MvError own;
    try {
        if (rowFits)
            prepared = inner->PreparePixels();
        for (; handed < workers; ++handed)
            mWorkers[handed]->Hand(new MvMatchJob<T>(inner, prepared.get(), width, start(handed),
                start(handed + 1), src, dst, srcExtra, dstExtra));
        RunSlice(
            *inner, prepared.get(), width, start(workers), pixels, src, dst, srcExtra, dstExtra, progress);
    } catch (...) {
        own = CurrentError();
    }
    WaitForJobs(std::move(own), handed);
}

template <class T>
void MvThreadTrafo::ApplyDirect(int count, const T* const* src, T* const* dst, const int* srcSteps,
    const int* dstSteps, MvProgress* progress) const
{
    MvTrafo* inner = GetTrafo();
    const int srcDim = inner ? inner->GetSrcDim() : 0;
    const int dstDim = inner ? inner->GetDstDim(0) : 0;
    const bool ready = inner && srcDim >= 0 && dstDim >= 0 && (srcDim == 0 || (src && srcSteps)) &&
        (dstDim == 0 || (dst && dstSteps));
    const int workers = Reserve(count, ready);
    if (workers == 0) {
        if (inner)
            ApplyDirectOf(*inner, count, src, dst, srcSteps, dstSteps, progress);
        else if constexpr (sizeof(T) == 1)
            MvUseTrafo::ApplyPixels8Direct(count, src, dst, srcSteps, dstSteps, progress);
        else
            MvUseTrafo::ApplyPixels16Direct(count, src, dst, srcSteps, dstSteps, progress);
        return;
    }
    const int part = count / (workers + 1);
    // The kernel is chosen once for all parts.
    std::unique_ptr<MvPreparedPixels> prepared;
    int handed = 0;
    MvError own;
    try {
        prepared = inner->PreparePixels();
        for (; handed < workers; ++handed)
            mWorkers[handed]->Hand(new MvMatchPlanesJob<T>(inner, prepared.get(), part, src, dst, srcSteps,
                dstSteps, int64_t(handed) * part, srcDim, dstDim));
        // The calling thread's part through pointer arrays of its own as well.
        const int64_t first = int64_t(workers) * part;
        std::vector<const T*> lastSrc(static_cast<size_t>(srcDim));
        std::vector<T*> lastDst(static_cast<size_t>(dstDim));
        for (int c = 0; c < srcDim; ++c)
            lastSrc[size_t(c)] = src[c] + first * srcSteps[c];
        for (int c = 0; c < dstDim; ++c)
            lastDst[size_t(c)] = dst[c] + first * dstSteps[c];
        if (prepared) {
            RunPrepared(*prepared, count - int(first), lastSrc.data(), lastDst.data(), srcSteps, dstSteps);
            if (progress)
                progress->SetProgress(1.0);
        } else {
            ApplyDirectOf(
                *inner, count - int(first), lastSrc.data(), lastDst.data(), srcSteps, dstSteps, progress);
        }
    } catch (...) {
        own = CurrentError();
    }
    WaitForJobs(std::move(own), handed);
}

void MvThreadTrafo::ApplyPixels8(int width, int rows, const unsigned char* src, unsigned char* dst, int srcExtra,
    int dstExtra, MvProgress* progress) const
{
    ApplyPixels<unsigned char>(width, rows, src, dst, srcExtra, dstExtra, progress);
}

void MvThreadTrafo::ApplyPixels16(int width, int rows, const unsigned short* src, unsigned short* dst,
    int srcExtra, int dstExtra, MvProgress* progress) const
{
    ApplyPixels<unsigned short>(width, rows, src, dst, srcExtra, dstExtra, progress);
}

void MvThreadTrafo::ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
    const int* srcSteps, const int* dstSteps, MvProgress* progress) const
{
    ApplyDirect<unsigned char>(count, src, dst, srcSteps, dstSteps, progress);
}

void MvThreadTrafo::ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
    const int* srcSteps, const int* dstSteps, MvProgress* progress) const
{
    ApplyDirect<unsigned short>(count, src, dst, srcSteps, dstSteps, progress);
}
