#pragma once

#include <atomic>
#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvError.h"
#include "MvCore/MvObject.h"
#include "MvData/MvArray.h"

class MvThread;
class MvRecursiveMutex;
class MvSemaphore;

// A ticket spin lock over a counter pair the user defines, now-serving starting at 1 and
// next-ticket at 0. Tickets are served strictly in the order they were drawn. A waiter
// whose time-out passes leaves without the lock; its ticket is skipped when its turn
// comes, so the waiters behind it are not stalled.
//
// With a done flag and setDoneOnRelease it is a one-time guard: the first caller holds
// it and initialises, its release sets the flag (and leaves serving where it is); waiters
// see the flag and pass, later callers take no ticket. When the initialiser leaves by an
// exception the flag stays clear and the next waiter holds the guard instead.
class MV_EXPORT MvSpinLock {
public:
    // sleepMs > 0 sleeps between polls, otherwise the waiter spins (yielding);
    // timeoutMs 0 waits without limit. Null counters hold nothing.
    MvSpinLock(int* serving, int* next, int sleepMs = 0, unsigned timeoutMs = 0, bool* doneFlag = nullptr,
        bool setDoneOnRelease = false);
    ~MvSpinLock();
    MvSpinLock(const MvSpinLock&) = delete;
    MvSpinLock& operator=(const MvSpinLock&) = delete;

    bool TimedOut() const { return mTimedOut; }
    // True when this object holds the lock (false after a time-out, a null counter or a
    // guard whose flag was set).
    bool IsHeld() const { return mHeld; }

private:
    int* mServing;
    int* mNext;
    bool* mDone;
    bool mSetDoneOnRelease;
    bool mTimedOut = false;
    bool mHeld = false;
    int mUncaught = 0;
};

// Recursive mutexes, owned by the caller of NewRecursiveMutex.
MvRecursiveMutex* NewRecursiveMutex();
// Destroys the mutex; a null mutex is MvErr::ArgErr.
void FreeRecursiveMutex(MvRecursiveMutex* mutex);

// Locks a recursive mutex for its lifetime; a null mutex means no locking.
class MV_EXPORT MvMutexLocker {
public:
    explicit MvMutexLocker(MvRecursiveMutex* mutex);
    ~MvMutexLocker();
    MvMutexLocker(const MvMutexLocker&) = delete;
    MvMutexLocker& operator=(const MvMutexLocker&) = delete;

private:
    MvRecursiveMutex* mMutex;
    int mLockCount = 0;
};

// Counting semaphores with a maximum count of 10000, owned by the caller of NewSemaphore.
constexpr int kMvSemaphoreMax = 10000;
// Initial counts outside 0..10000 are MvErr::ArgErr.
MvSemaphore* NewSemaphore(int initialCount);
void CloseSemaphore(MvSemaphore* semaphore);
// Gives the semaphore back by one; false (count unchanged) when it is at its maximum.
bool SignalSemaphore(MvSemaphore* semaphore);
// Takes the semaphore by one: a negative ms waits without limit and answers true;
// otherwise waits at most ms and answers false only when the wait timed out.
bool WaitForObject(MvSemaphore* semaphore, int ms);
// The calling thread's system id.
uint32_t GetCurrentThreadID();

// Takes a semaphore for its lifetime; a null semaphore means no waiting. On time-out it
// holds nothing and, when asked, throws MvErr::Timeout.
class MV_EXPORT MvSemaphoreLock {
public:
    MvSemaphoreLock(MvSemaphore* semaphore, int timeoutMs, bool throwOnTimeout);
    ~MvSemaphoreLock();
    MvSemaphoreLock(const MvSemaphoreLock&) = delete;
    MvSemaphoreLock& operator=(const MvSemaphoreLock&) = delete;

    bool TimedOut() const { return mTimedOut; }

private:
    MvSemaphore* mSemaphore;
    bool mTimedOut = false;
};

// Told, on the worker thread, when a thread's body has ended (not after Kill).
class MvThreadOwner {
public:
    virtual ~MvThreadOwner() = default;
    virtual void ThreadEnded(MvThread* thread) = 0;
};

// The holder of one OS thread.
class MvThreadObj {
public:
    virtual ~MvThreadObj() = default;
    // Runs thread->ThreadMain() on a new OS thread, which holds a reference to thread for
    // as long as it runs. MvErr::ThreadError when the system cannot create it.
    virtual void Create(MvThread* thread) = 0;
    // Waits for the OS thread to end; a negative ms waits without limit. True when it
    // has ended (or there is none).
    virtual bool Wait(int milliseconds) = 0;
    // Lets go of the OS thread without waiting: it runs on and ends by itself.
    virtual void Terminate() = 0;
};

// The POSIX thread holder (named after the holder of the Windows build).
class MvWinThreadObj : public MvThreadObj {
public:
    MvWinThreadObj() = default;
    ~MvWinThreadObj() override;  // detaches a thread it still holds
    MvWinThreadObj(const MvWinThreadObj&) = delete;
    MvWinThreadObj& operator=(const MvWinThreadObj&) = delete;

    void Create(MvThread* thread) override;
    bool Wait(int milliseconds) override;
    void Terminate() override;

private:
    struct Handle;
    Handle* mHandle = nullptr;  // null when no thread is held
};

// The base of every worker thread. The body (Run) runs on its own OS thread, keeps its
// error in the object for GetError, and is stopped cooperatively: it polls
// IsStopRequested between units of work. Start, Wait and Kill belong to one controlling
// thread at a time.
class MV_EXPORT MvThread : public MvObject {
    MV_DECLARE_CLASS(MvThread)
public:
    MvThread();
    ~MvThread() override;
    MvThread(const MvThread&) = delete;
    MvThread& operator=(const MvThread&) = delete;

    // Starts the body on a new OS thread and returns at once. Nothing is thrown: a
    // thread that cannot be created (or whose previous body still runs) is not running
    // afterwards and GetError answers MvErr::ThreadError.
    virtual void Start();
    // Waits for the OS thread to end (after the body's ThreadEnded); a negative ms waits
    // without limit and fails with MvErr::ThreadError when the thread still counts as running (a
    // body waiting for itself). A finite wait gives no verdict: ask IsRunning. A thread
    // that was never started, or was killed, returns at once.
    virtual void Wait(int milliseconds);
    // Stops the thread without waiting: asks the body to end, marks the thread as not
    // running with MvErr::Cancel and lets go of the OS thread. The body runs on until
    // it sees the request; its reference keeps this object alive until then, and it gets
    // no ThreadEnded. Nothing is forced: no thread is ever cancelled.
    virtual void Kill();
    // Asks the body to end; does not wait. Subclasses that extend it call this one.
    virtual void Stop();
    virtual void SetOwner(MvThreadOwner* owner);
    // The frame around the body, on the worker thread: no exception leaves it.
    virtual void ThreadMain();
    virtual void Run() = 0;

    bool IsRunning() const { return mRunning.load(std::memory_order_acquire); }
    bool IsStopRequested() const { return mStopRequested.load(std::memory_order_acquire); }
    MvError GetError() const;

protected:
    // Runs on the given holder, which it owns; null leaves the thread without one (Start
    // then reports MvErr::UnexpectedErr).
    explicit MvThread(MvThreadObj* osThread);

private:
    void SetError(const MvError& error);

    std::atomic<bool> mRunning{false};
    std::atomic<bool> mStopRequested{false};
    std::atomic<bool> mKilled{false};  // this run was killed: its end changes nothing
    std::atomic<bool> mBodyActive{false};  // from Start until the frame has returned
    mutable int mStateServing = 1;  // spin lock over mLastError and the end of a run
    mutable int mStateNext = 0;
    MvError mLastError;
    MvThreadOwner* mOwner = nullptr;  // not owned
    MvThreadObj* mOsThread;  // owned
};

// The process-wide registry of long-lived worker threads, each with a state the users
// give (the transform job pool: 0 free, 1 claimed). Entries are never removed. Every
// operation takes the manager's recursive mutex; hold GetMutex across several calls to
// make them one step.
class MV_EXPORT MvThreadMgr : public MvObject {
public:
    MvThreadMgr();
    ~MvThreadMgr() override;
    MvThreadMgr(const MvThreadMgr&) = delete;
    MvThreadMgr& operator=(const MvThreadMgr&) = delete;

    // Created on the first call; lives until the process ends.
    static MvThreadMgr* GetThreadMgr();

    MvRecursiveMutex* GetMutex() { return mMutex; }
    // adopt true takes over the caller's reference, false adds one; null is ignored.
    void AddThread(MvThread* thread, bool adopt, int state);
    int GetThreadCount();
    // No reference added; MvErr::IndexError outside the registry.
    MvThread* GetThread(int index);
    int IndexOf(MvThread* thread);
    // MvErr::IndexError for a thread that is not registered.
    int GetThreadState(MvThread* thread);
    void SetThreadState(MvThread* thread, int state);
    // Entries whose state is 1.
    int CountBusyThreads();
    // Processor cores (GetCPUCount(false)) when the manager was created, at least 1.
    int GetCoreCount();
    // Replaces the core count (tests of work splits); values below 1 count as 1.
    void SetCoreCount(int count);

private:
    struct Entry {
        MvObjectPtr<MvThread> thread;
        int state = 0;
    };
    MvArray<Entry> mThreads;
    int mCoreCount = 1;
    MvRecursiveMutex* mMutex;
};
