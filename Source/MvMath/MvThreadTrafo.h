#pragma once

#include "MvCore/MvDefs.h"
#include "MvData/MvArray.h"
#include "MvMath/MvTrafo.h"
#include "MvMath/MvVector.h"

class MvError;
class MvJobThread;
class MvProgress;
class MvTrafoInfo;

// A source and sink of indexed vectors that MvThreadTrafo transforms in place. GetInput
// and SetOutput are called from several threads at once, each index exactly once per
// pass and from one thread; info is the address of that index's info chain head, which
// any of the calls may fill and the caller deletes afterwards (null: no chain).
class MV_EXPORT MvProcessVectorData {
public:
    virtual ~MvProcessVectorData() = default;
    virtual int GetCount() = 0;
    virtual void GetInput(MvVector& out, int index, MvTrafoInfo** info = nullptr) = 0;
    virtual void SetOutput(int index, const MvVector& vector, MvTrafoInfo** info = nullptr) = 0;
};

// Applies the inner transform to many vectors, matrix columns or pixels in parallel. The
// work of a call is cut into W + 1 contiguous parts of floor(N / (W + 1)) (the last part
// takes the rest; images as below); parts 0..W-1 go to W workers of the process-wide pool
// of job threads, the last runs on the calling thread, which then waits for all workers.
// Each part goes to the inner transform's own operation of that kind, or to its prepared
// pixel paths (MvTrafo::PreparePixels, made once per call on the calling thread), so the
// parts together do what one serial call does. Workers are reserved among the idle job
// threads under the thread manager's mutex: never more than min(N, cores) - 1 (images:
// N line units), nor than the maximum thread count (0: always serial; negative: the
// manager's core count minus the pool threads that are busy). Pool threads are named
// "JobThread %1" in creation order and live until the process ends; two transforms
// working at once share the pool.
//
// Errors: a failing part fails the call with one MvError, raised after every worker has
// finished: the calling thread's own error first, else the last failing worker's in
// worker order; parts that succeeded keep their output. A worker whose job failed ends;
// the next call that reserves it joins it and starts it again.
//
// The inner transform must allow concurrent Apply, ApplyMatrix and pixel calls; the
// vector and matrix paths call its Prepare once on the calling thread before the
// workers start. One MvThreadTrafo serves one call at a time. Class name "MvUseTrafo".
class MV_EXPORT MvThreadTrafo : public MvUseTrafo {
public:
    // Adds a reference to trafo unless adopt.
    MvThreadTrafo(MvTrafo* trafo, bool adopt, int maxThreads);
    ~MvThreadTrafo() override;

    using MvUseTrafo::Apply;
    using MvUseTrafo::ApplyMatrix;

    // Column blocks, each copied into a matrix of its own; the progress goes with the last
    // block.
    MvMatrix ApplyMatrix(const MvMatrix& in, MvProgress* progress = nullptr) override;
    // The pixels in memory order cut into equal slices whose boundaries start lines of 64
    // bytes of the destination (none written by two threads): in whole units of
    // 64 / gcd(pixel bytes, 64) pixels after the first pixel that starts a line, at most
    // one part per unit. A slice goes to the prepared path in one run, or to the inner
    // image operation as the rest of its first row, its whole rows and the start of its
    // last row. The progress goes with the last part.
    void ApplyPixels8(int width, int rows, const unsigned char* src, unsigned char* dst, int srcExtra,
        int dstExtra, MvProgress* progress) const override;
    void ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
        const int* srcSteps, const int* dstSteps, MvProgress* progress) const override;
    void ApplyPixels16(int width, int rows, const unsigned short* src, unsigned short* dst, int srcExtra,
        int dstExtra, MvProgress* progress) const override;
    void ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
        const int* srcSteps, const int* dstSteps, MvProgress* progress) const override;

    // Every vector of data through the inner transform's Apply, stored back by index.
    // Progress from the calling thread's part at most every 200 ms, and 1 at the end.
    // Without an inner transform MvErr::PtrInvalid.
    virtual void ApplyVectorData(MvProcessVectorData& data, MvProgress* progress);
    // Reserves up to n idle pool threads (creating missing ones) as the workers of the
    // next parts; an earlier reservation is dropped first.
    virtual void SetThreadCount(int n);

    // The lookup-table fill's name for ApplyVectorData.
    void ProcessVectors(MvProcessVectorData& data, MvProgress* progress) { ApplyVectorData(data, progress); }

    int GetMaxThreads() const { return mMaxThreads; }
    // Workers reserved by the last SetThreadCount that no call has released yet.
    int GetReservedCount() const { return mWorkers.GetSize(); }

private:
    template <class T>
    void ApplyPixels(int width, int rows, const T* src, T* dst, int srcExtra, int dstExtra,
        MvProgress* progress) const;
    template <class T>
    void ApplyDirect(int count, const T* const* src, T* const* dst, const int* srcSteps, const int* dstSteps,
        MvProgress* progress) const;
    // Reserves workers for n items of work; the number reserved.
    int Reserve(int64_t n, bool prepared) const;
    // Waits for the first handed workers, frees every reserved one and raises the error
    // that wins (error, else the last failing worker's).
    void WaitForJobs(MvError error, int handed) const;
    void ReleaseWorkers() const;

    // The worker list belongs to the running call; the apply operations are const for
    // the MvTrafo interface.
    mutable MvArray<MvJobThread*> mWorkers;  // one reference each
    int mMaxThreads;
};
