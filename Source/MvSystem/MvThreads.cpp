#include "MvSystem/MvThreads.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>
#include <unistd.h>

#include "MvCore/MvLog.h"
#include "MvCore/MvString.h"
#include "MvSystem/MvSystem.h"

namespace {


// ---- abandoned spin-lock tickets ----
//
// A waiter that times out registers its ticket here; a releaser that moves the
// now-serving counter onto a registered ticket skips it. The count is checked without
// the mutex, so a release costs one extra load while no ticket is abandoned. Both sides
// write one variable and then read the other with sequential consistency, so at least
// one of them sees the other: either the waiter finds its ticket served (and takes the
// lock after all) or the releaser sees the count and looks in the table.

std::atomic<int> gAbandonedCount{0};

struct AbandonedTickets {
    std::mutex lock;
    std::vector<std::pair<const int*, int>> tickets;
};

AbandonedTickets& Abandoned()
{
    static AbandonedTickets* table = new AbandonedTickets();  // never freed: locks run at exit
    return *table;
}

std::atomic_ref<int> Counter(int* counter)
{
    return std::atomic_ref<int>(*counter);
}

// False when the ticket turned out to be served: the caller holds the lock.
bool AbandonTicket(int* serving, int ticket)
{
    AbandonedTickets& table = Abandoned();
    const std::lock_guard<std::mutex> guard(table.lock);
    gAbandonedCount.fetch_add(1, std::memory_order_seq_cst);
    if (Counter(serving).load(std::memory_order_seq_cst) == ticket) {
        gAbandonedCount.fetch_sub(1, std::memory_order_seq_cst);
        return false;
    }
    table.tickets.emplace_back(serving, ticket);
    return true;
}

void ReleaseTicket(int* serving)
{
    Counter(serving).fetch_add(1, std::memory_order_seq_cst);
    if (gAbandonedCount.load(std::memory_order_seq_cst) == 0)
        return;
    AbandonedTickets& table = Abandoned();
    const std::lock_guard<std::mutex> guard(table.lock);
    // Only a served ticket that nobody holds is skipped; skips happen under the mutex,
    // so two releasers never skip the same ticket.
    for (;;) {
        const int now = Counter(serving).load(std::memory_order_seq_cst);
        const std::pair<const int*, int> key(serving, now);
        const auto found = std::find(table.tickets.begin(), table.tickets.end(), key);
        if (found == table.tickets.end())
            return;
        table.tickets.erase(found);
        gAbandonedCount.fetch_sub(1, std::memory_order_seq_cst);
        Counter(serving).fetch_add(1, std::memory_order_seq_cst);
    }
}

// ---- the POSIX thread entry ----

// Tells waiters that the frame has returned; shared by the holder and its worker, since
// either may let go first.
struct EndState {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
};

struct StartRecord {
    MvThread* thread;
    std::shared_ptr<EndState> end;
};

// The MvThread whose body runs on this OS thread.
thread_local MvThread* tCurrentThread = nullptr;

void* ThreadEntry(void* argument)
{
    auto* record = static_cast<StartRecord*>(argument);
    MvThread* thread = record->thread;
    tCurrentThread = thread;
    const std::shared_ptr<EndState> end = std::move(record->end);
    delete record;
    thread->ThreadMain();  // catches everything
    {
        const std::lock_guard<std::mutex> guard(end->lock);
        end->done = true;
    }
    end->ended.notify_all();
    thread->Release();  // the reference Create added for this run
    return nullptr;
}

std::atomic<MvThreadMgr*> gThreadMgr{nullptr};

}  // namespace

// ---- spin lock ----

MvSpinLock::MvSpinLock(
    int* serving, int* next, int sleepMs, unsigned timeoutMs, bool* doneFlag, bool setDoneOnRelease) :
    mServing(serving),
    mNext(next), mDone(doneFlag), mSetDoneOnRelease(setDoneOnRelease), mUncaught(std::uncaught_exceptions())
{
    if (!serving || !next)
        return;
    if (doneFlag && std::atomic_ref<bool>(*doneFlag).load(std::memory_order_acquire))
        return;
    const int ticket = Counter(next).fetch_add(1, std::memory_order_seq_cst) + 1;
    const uint32_t start = timeoutMs > 0 ? GetClock() : 0;
    for (unsigned polls = 0;; ++polls) {
        if (Counter(serving).load(std::memory_order_acquire) == ticket) {
            mHeld = true;
            return;
        }
        if (doneFlag && std::atomic_ref<bool>(*doneFlag).load(std::memory_order_acquire))
            return;  // the ticket stays unserved: after the guard's release serving never moves
        if (timeoutMs > 0 && GetElapsedClock(start) > timeoutMs) {
            if (AbandonTicket(serving, ticket)) {
                mTimedOut = true;
                return;
            }
            mHeld = true;
            return;
        }
        if (sleepMs > 0)
            SleepMs(sleepMs);
        else if (polls >= 64)
            std::this_thread::yield();
    }
}

MvSpinLock::~MvSpinLock()
{
    if (!mHeld)
        return;
    if (mDone) {
        std::atomic_ref<bool> done(*mDone);
        if (done.load(std::memory_order_acquire))
            return;
        if (mSetDoneOnRelease && std::uncaught_exceptions() <= mUncaught) {
            done.store(true, std::memory_order_release);
            return;
        }
    }
    ReleaseTicket(mServing);
}

// ---- recursive mutex ----

class MvRecursiveMutex {
public:
    std::recursive_mutex mutex;
};

MvRecursiveMutex* NewRecursiveMutex()
{
    return new MvRecursiveMutex();
}

void FreeRecursiveMutex(MvRecursiveMutex* mutex)
{
    if (!mutex)
        MV_RAISE(ArgErr, "FreeRecursiveMutex: no mutex");
    delete mutex;
}

MvMutexLocker::MvMutexLocker(MvRecursiveMutex* mutex) : mMutex(mutex)
{
    if (mMutex) {
        mMutex->mutex.lock();
        ++mLockCount;
    }
}

MvMutexLocker::~MvMutexLocker()
{
    if (mMutex && mLockCount > 0) {
        mMutex->mutex.unlock();
        --mLockCount;
    }
}

// ---- semaphore ----

class MvSemaphore {
public:
    std::mutex lock;
    std::condition_variable signalled;
    int count = 0;
};

MvSemaphore* NewSemaphore(int initialCount)
{
    if (initialCount < 0 || initialCount > kMvSemaphoreMax)
        MV_RAISE(ArgErr, "NewSemaphore: initial count outside 0..10000");
    auto* semaphore = new MvSemaphore();
    semaphore->count = initialCount;
    return semaphore;
}

void CloseSemaphore(MvSemaphore* semaphore)
{
    delete semaphore;
}

bool SignalSemaphore(MvSemaphore* semaphore)
{
    if (!semaphore)
        return false;
    {
        const std::lock_guard<std::mutex> guard(semaphore->lock);
        if (semaphore->count >= kMvSemaphoreMax)
            return false;
        ++semaphore->count;
    }
    semaphore->signalled.notify_one();
    return true;
}

bool WaitForObject(MvSemaphore* semaphore, int ms)
{
    if (!semaphore)
        return false;
    std::unique_lock<std::mutex> guard(semaphore->lock);
    const auto available = [semaphore] { return semaphore->count > 0; };
    if (ms < 0)
        semaphore->signalled.wait(guard, available);
    else if (!semaphore->signalled.wait_for(guard, std::chrono::milliseconds(ms), available))
        return false;
    --semaphore->count;
    return true;
}

uint32_t GetCurrentThreadID()
{
    return uint32_t(gettid());
}

MvSemaphoreLock::MvSemaphoreLock(MvSemaphore* semaphore, int timeoutMs, bool throwOnTimeout) :
    mSemaphore(semaphore)
{
    if (!mSemaphore)
        return;
    if (!WaitForObject(mSemaphore, timeoutMs)) {
        mTimedOut = true;
        if (throwOnTimeout)
            MV_RAISE(Timeout, "MvSemaphoreLock: time-out");
    }
}

MvSemaphoreLock::~MvSemaphoreLock()
{
    if (mSemaphore && !mTimedOut)
        SignalSemaphore(mSemaphore);
}

// ---- OS thread holder ----

struct MvWinThreadObj::Handle {
    pthread_t thread;
    std::shared_ptr<EndState> end;
};

MvWinThreadObj::~MvWinThreadObj()
{
    Terminate();
}

void MvWinThreadObj::Create(MvThread* thread)
{
    Terminate();  // a thread still held from an earlier run goes on by itself
    if (!thread)
        MV_RAISE(ArgErr, "MvWinThreadObj::Create: no thread");
    auto* handle = new Handle{{}, std::make_shared<EndState>()};
    auto* record = new StartRecord{thread, handle->end};
    thread->AddRef();
    const int error = pthread_create(&handle->thread, nullptr, &ThreadEntry, record);
    if (error != 0) {
        delete record;
        delete handle;
        thread->Release();
        MV_RAISE(ThreadError, MvString::Format("Can't create thread: %s", std::strerror(error)));
    }
    mHandle = handle;
}

bool MvWinThreadObj::Wait(int milliseconds)
{
    if (!mHandle)
        return true;
    {
        // A condition variable rather than a timed join: it waits on the monotonic clock.
        EndState& end = *mHandle->end;
        std::unique_lock<std::mutex> guard(end.lock);
        const auto done = [&end] { return end.done; };
        if (milliseconds < 0)
            end.ended.wait(guard, done);
        else if (!end.ended.wait_for(guard, std::chrono::milliseconds(milliseconds), done))
            return false;
    }
    pthread_join(mHandle->thread, nullptr);  // the frame has returned: only the exit is left
    delete mHandle;
    mHandle = nullptr;
    return true;
}

void MvWinThreadObj::Terminate()
{
    if (!mHandle)
        return;
    pthread_detach(mHandle->thread);
    delete mHandle;
    mHandle = nullptr;
}

// ---- thread ----

MV_IMPLEMENT_CLASS(MvThread, MvObject)

MvThread::MvThread() : mOsThread(new MvWinThreadObj())
{
}

MvThread::MvThread(MvThreadObj* osThread) : mOsThread(osThread)
{
}

MvThread::~MvThread()
{
    delete mOsThread;
}

MvError MvThread::GetError() const
{
    const MvSpinLock lock(&mStateServing, &mStateNext);
    return mLastError;
}

void MvThread::SetError(const MvError& error)
{
    const MvSpinLock lock(&mStateServing, &mStateNext);
    mLastError = error;
}

void MvThread::Start()
{
    SetError(MvError());
    if (!mOsThread) {
        SetError(MvError(MvErr::UnexpectedErr, "MvThread::Start: no OS thread", MV_SOURCE_FILE, __LINE__));
        return;
    }
    bool idle = false;
    if (!mBodyActive.compare_exchange_strong(idle, true)) {
        // A killed body that has not seen its stop request yet still uses this object.
        SetError(MvError(
            MvErr::ThreadError, "MvThread::Start: the previous body still runs", MV_SOURCE_FILE, __LINE__));
        return;
    }
    mKilled = false;
    mStopRequested = false;  // here, not in the body: a Stop right after Start counts
    mRunning = true;
    try {
        mOsThread->Create(this);
        return;
    } catch (const MvError& e) {
        SetError(e);
    } catch (...) {
        SetError(MvError(MvErr::UnexpectedErr, "MvThread::Start", MV_SOURCE_FILE, __LINE__));
    }
    mRunning = false;
    mBodyActive = false;
}

void MvThread::ThreadMain()
{
    {
        const MvSpinLock lock(&mStateServing, &mStateNext);
        if (!mKilled)
            mRunning = true;
    }
    MvError failure;
    if (!mKilled) {
        try {
            Run();
        } catch (const MvError& e) {
            failure = e;
        } catch (const std::bad_alloc& e) {
            failure = MvError(MvErr::MemFullErr, e.what(), MV_SOURCE_FILE, __LINE__);
        } catch (const std::exception& e) {
            failure = MvError(MvErr::UnexpectedErr, e.what(), MV_SOURCE_FILE, __LINE__);
        } catch (...) {
            failure = MvError(MvErr::UnexpectedErr, nullptr, MV_SOURCE_FILE, __LINE__);
        }
    }
    MvThreadOwner* notify = nullptr;
    {
        const MvSpinLock lock(&mStateServing, &mStateNext);
        if (!mKilled) {
            if (failure.GetCode() != MvErr::NoErr)
                mLastError = failure;
            mRunning = false;
            mStopRequested = false;
            notify = mOwner;
        }
        mBodyActive = false;
    }
    if (notify) {
        try {
            notify->ThreadEnded(this);
        } catch (...) {
            // an owner's failure must not end the process from a worker thread
        }
    }
}

void MvThread::Wait(int milliseconds)
{
    if (!mOsThread)
        return;
    // Also after the body has ended: the OS thread may still be telling the owner, and
    // once Wait returns the owner may be gone. Without an OS thread this returns at once.
    if (tCurrentThread != this)  // a body waiting for itself would wait forever
        mOsThread->Wait(milliseconds);
    if (milliseconds < 0 && IsRunning())
        MV_RAISE(ThreadError, "MvThread::Wait: the thread is still running");
}

void MvThread::Kill()
{
    bool wasRunning;
    {
        const MvSpinLock lock(&mStateServing, &mStateNext);
        wasRunning = mRunning;
        if (wasRunning) {
            mKilled = true;
            mStopRequested = true;  // the body ends at its next check
            mLastError.Set(MvErr::Cancel, nullptr, nullptr, 0, 0);
        } else {
            mStopRequested = false;
        }
        mRunning = false;
    }
    if (mOsThread)
        mOsThread->Terminate();
    if (wasRunning)
        LogWrite(kMvLogCancel, "MvThread::Kill: MvCancel");
}

void MvThread::Stop()
{
    LogWrite(kMvLogCancel, "MvThread::Stop");
    mStopRequested = true;
}

void MvThread::SetOwner(MvThreadOwner* owner)
{
    const MvSpinLock lock(&mStateServing, &mStateNext);
    mOwner = owner;
}

// ---- thread manager ----

MvThreadMgr::MvThreadMgr() : mMutex(NewRecursiveMutex())
{
    const int cores = GetCPUCount(false);
    const MvMutexLocker locker(mMutex);
    mCoreCount = cores > 0 ? cores : 1;
}

MvThreadMgr::~MvThreadMgr()
{
    MvThreadMgr* self = this;
    gThreadMgr.compare_exchange_strong(self, nullptr);
    {
        const MvMutexLocker locker(mMutex);
        mThreads.RemoveAll();
    }
    FreeRecursiveMutex(mMutex);
}

MvThreadMgr* MvThreadMgr::GetThreadMgr()
{
    // Function-local initialisation: two first callers at once get the same manager.
    static MvThreadMgr* const created = [] {
        auto* manager = new MvThreadMgr();
        MvThreadMgr* none = nullptr;
        gThreadMgr.compare_exchange_strong(none, manager);
        return manager;
    }();
    (void)created;
    return gThreadMgr.load();
}

void MvThreadMgr::AddThread(MvThread* thread, bool adopt, int state)
{
    if (!thread)
        return;
    const MvMutexLocker locker(mMutex);
    Entry entry;
    if (adopt)
        entry.thread.Adopt(thread);
    else
        entry.thread.Set(thread);
    entry.state = state;
    mThreads.Append(entry);
}

int MvThreadMgr::GetThreadCount()
{
    const MvMutexLocker locker(mMutex);
    return mThreads.GetSize();
}

MvThread* MvThreadMgr::GetThread(int index)
{
    const MvMutexLocker locker(mMutex);
    return mThreads[index].thread.Get();
}

int MvThreadMgr::IndexOf(MvThread* thread)
{
    const MvMutexLocker locker(mMutex);
    int index = 0;
    for (const Entry& entry : mThreads) {
        if (entry.thread.Get() == thread)
            return index;
        ++index;
    }
    return -1;
}

int MvThreadMgr::GetThreadState(MvThread* thread)
{
    const MvMutexLocker locker(mMutex);
    const int index = IndexOf(thread);
    if (index < 0)
        MV_RAISE(IndexError, "MvThreadMgr: thread not registered");
    return mThreads[index].state;
}

void MvThreadMgr::SetThreadState(MvThread* thread, int state)
{
    const MvMutexLocker locker(mMutex);
    const int index = IndexOf(thread);
    if (index < 0)
        MV_RAISE(IndexError, "MvThreadMgr: thread not registered");
    mThreads[index].state = state;
}

int MvThreadMgr::CountBusyThreads()
{
    const MvMutexLocker locker(mMutex);
    int busy = 0;
    for (const Entry& entry : mThreads)
        busy += entry.state == 1;
    return busy;
}

int MvThreadMgr::GetCoreCount()
{
    const MvMutexLocker locker(mMutex);
    return mCoreCount;
}

void MvThreadMgr::SetCoreCount(int count)
{
    const MvMutexLocker locker(mMutex);
    mCoreCount = count > 0 ? count : 1;
}
