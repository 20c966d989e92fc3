/*
 * Exercises threads, the thread registry and the locks against real threads. A thread test hands
 * FnThread a lambda as its body, drives it with calls such as Start, Stop, Wait and Kill, and
 * reads the outcome from GetError and from CountingOwner, whose counters are atomic because
 * another thread may write them. The registry tests share one process-wide MvThreadMgr, so they
 * measure against counts taken beforehand or put changed states back. The spin lock tests start
 * from serving 1 and next 0, the pair that means free, and join their threads before reading plain
 * results.
 */
#include "MvSystem/MvThreads.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MvCore/MvString.h"
#include "MvSystem/MvSystem.h"
#include "MvTestSupport.h"
#include "MvTools/MvDebug.h"

namespace {

// Polls until the condition holds or ms pass.
bool WaitUntil(const std::function<bool()>& condition, int ms = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the deadline, so one that already holds returns true without
    // a sleep, even with ms at 0. It runs on the calling thread, so what it reads from other
    // threads must be atomic or locked.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A thread whose body is a function; counts its destruction.
class FnThread : public MvThread {
public:
    using Body = std::function<void(FnThread&)>;
    // The counter behind destroyed must outlive the thread object, which may be deleted late, on
    // whichever thread drops the last reference. With null nothing is counted.
    explicit FnThread(Body body, std::atomic<int>* destroyed = nullptr) :
        mBody(std::move(body)), mDestroyed(destroyed)
    {
    }
    FnThread(MvThreadObj* holder, Body body) : MvThread(holder), mBody(std::move(body)) { }
    ~FnThread() override
    {
        if (mDestroyed)
            mDestroyed->fetch_add(1);
    }
    // The body gets the object itself so that it can poll IsStopRequested. Exceptions are not
    // caught here: they pass on to the caller of Run, which the error tests rely on.
    void Run() override { mBody(*this); }

private:
    Body mBody;
    std::atomic<int>* mDestroyed = nullptr;
};

class CountingOwner : public MvThreadOwner {
public:
    void ThreadEnded(MvThread* thread) override
    {
        // last is stored before ended goes up, so a test that has seen ended reach 1 can read last
        // and find the thread that belongs to that count.
        last = thread;
        ended.fetch_add(1);
    }
    std::atomic<MvThread*> last{nullptr};
    std::atomic<int> ended{0};
};

// Holders that fail as the system might.
class RefusingHolder : public MvThreadObj {
public:
    explicit RefusingHolder(bool mvError) : mMvError(mvError) { }
    void Create(MvThread*) override
    {
        // The two failures differ in type on purpose: an MvError keeps its own code, 67, while a
        // plain std::exception is reported as 2.
        if (mMvError)
            MV_RAISE(ThreadError, "Can't create thread: Resource temporarily unavailable");
        throw std::runtime_error("no threads today");
    }
    bool Wait(int) override { return true; }
    void Terminate() override { }

private:
    bool mMvError;
};

// Switches categories 3 and 21 for a test and back.
class MvThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDebugCategory(3, true);
        SetDebugCategory(21, true);
    }
    // gtest calls TearDown even when an ASSERT left the test early, so category 21 does not stay
    // on for later tests. Category 3 is left on.
    void TearDown() override
    {
        SetDebugCategory(3, true);
        SetDebugCategory(21, false);
    }
};

}  // namespace

TEST_F(MvThreadTest, StartRunsTheBodyOnItsOwnThread)
{
    // Starts at 0, which the checks below accept as neither a thread's id nor proof of a run, so a
    // body that never ran fails the test.
    std::atomic<uint32_t> bodyThread{0};
    CountingOwner owner;
    MvObjectPtr<FnThread> thread;
    thread.Adopt(new FnThread([&](FnThread&) { bodyThread = GetCurrentThreadID(); }));
    thread->SetOwner(&owner);
    EXPECT_STREQ(thread->GetClassName(), "MvThread");
    EXPECT_EQ(MvCast<MvThread>(thread.Get()), thread.Get());

    thread->Start();
    thread->Wait(-1);
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_EQ(thread->GetError().GetCode(), 0);
    EXPECT_NE(bodyThread.load(), 0u);
    EXPECT_NE(bodyThread.load(), GetCurrentThreadID());
    ASSERT_TRUE(WaitUntil([&] { return owner.ended == 1; }));
    EXPECT_EQ(owner.last.load(), thread.Get());
}

TEST_F(MvThreadTest, StopEndsACooperativeBody)
{
    // Covers both timings of Stop: in the first pass the body may not have begun yet, in the
    // second began proves that it has.
    for (const bool stopAtOnce : {true, false}) {
        SCOPED_TRACE(stopAtOnce ? "Stop right after Start" : "Stop while the body runs");
        MvLogCapture log;
        std::atomic<bool> began{false};
        MvObjectPtr<FnThread> thread;
        thread.Adopt(new FnThread([&](FnThread& self) {
            began = true;
            while (!self.IsStopRequested())
                SleepMs(1);
        }));
        thread->Start();
        if (!stopAtOnce) {
            ASSERT_TRUE(WaitUntil([&] { return began.load(); }));
        }
        thread->Stop();  // a request made before the body begins is not lost
        thread->Wait(-1);
        EXPECT_FALSE(thread->IsRunning());
        // The request ends with the run. A flag left set would make a cooperative body quit at
        // once on the next Start.
        EXPECT_FALSE(thread->IsStopRequested());
        EXPECT_EQ(thread->GetError().GetCode(), 0);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"MvThread::Stop\n"});
    }
}

TEST_F(MvThreadTest, ErrorsOfTheBodyComeBackThroughGetError)
{
    // Each row pairs a way to fail with the code and text expected from GetError. An MvError keeps
    // both, other std::exceptions keep their what() text under code 4 or 2, and a thrown int has
    // no text, so its message is null.
    struct Case {
        const char* name;
        std::function<void()> fail;
        int code;
        const char* message;
    } const cases[] = {
        {"MvError", [] { MV_RAISE(FormatErr, "bad chart"); }, 19, "bad chart"},
        {"bad_alloc", [] { throw std::bad_alloc(); }, 4, "std::bad_alloc"},
        {"std::exception", [] { throw std::runtime_error("boom"); }, 2, "boom"},
        {"anything else", [] { throw 42; }, 2, nullptr},
    };
    MvLogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The owner is declared before the thread, so it is destroyed after it and a notification
        // never meets a dead owner.
        CountingOwner owner;
        // A plain bool is enough because the test writes it only between runs, after Wait has
        // returned and before the next Start.
        bool fail = true;
        MvObjectPtr<FnThread> thread;
        thread.Adopt(new FnThread([&](FnThread&) {
            if (fail)
                c.fail();
        }));
        thread->SetOwner(&owner);
        thread->Start();
        thread->Wait(-1);
        ASSERT_TRUE(WaitUntil([&] { return owner.ended == 1; }));  // notified after a failure too
        EXPECT_FALSE(thread->IsRunning());
        const MvError error = thread->GetError();
        EXPECT_EQ(error.GetCode(), c.code);
        if (c.message)
            EXPECT_STREQ(error.GetMessage(), c.message);
        else
            EXPECT_EQ(error.GetMessage(), nullptr);
        // Read on the test's thread although the failure happened on the body's: the error has to
        // cross over to whoever asks for it.
        EXPECT_EQ(MvError::GetLastError().GetCode(), c.code);

        fail = false;  // a new run starts with a clean error
        thread->Start();
        thread->Wait(-1);
        EXPECT_EQ(thread->GetError().GetCode(), 0);
        EXPECT_EQ(owner.ended.load(), 2);  // Wait returns only after the owner was told
    }
}

TEST_F(MvThreadTest, WaitAndKillOnAnIdleThreadDoNothing)
{
    MvLogCapture log;
    MvObjectPtr<FnThread> thread;
    thread.Adopt(new FnThread([](FnThread&) { MV_RAISE(NotFound, "nothing"); }));
    // With -1 there is no time limit, so a Wait that did not notice the idle state would hang
    // here.
    thread->Wait(-1);  // never started
    thread->Kill();
    EXPECT_EQ(thread->GetError().GetCode(), 0);
    EXPECT_TRUE(log.Lines().empty());

    thread->Start();
    thread->Wait(-1);
    // Drops whatever the failing run logged, so that the last check sees only what Kill writes.
    log.Clear();
    thread->Kill();
    EXPECT_EQ(thread->GetError().GetCode(), 9);  // unchanged
    EXPECT_TRUE(log.Lines().empty());
}

// Follows a killed body to its end. Kill returns while the body is still at work, the test then
// drops its own reference, and the object must live on until the body returns.
TEST_F(MvThreadTest, KillStopsCooperativelyAndTheBodyKeepsItsObject)
{
    MvLogCapture log;
    std::atomic<int> destroyed{0};
    std::atomic<bool> began{false};
    std::atomic<bool> finished{false};
    CountingOwner owner;
    // Takes out any error an earlier test left behind, so that the check for 0 after Kill speaks
    // for Kill alone.
    MvError::TakeLastError();
    // A raw pointer, because the test has to give up its reference by hand at a chosen moment,
    // before the body ends.
    auto* thread = new FnThread(
        [&](FnThread& self) {
            began = true;
            while (!self.IsStopRequested())
                SleepMs(1);
            // Without this pause the body could end before the check that destroyed is still 0,
            // and that check would fail by chance.
            SleepMs(50);  // still working after the killer let go of its reference
            self.SetName("done");
            finished = self.GetName() == "done";
        },
        &destroyed);
    thread->SetOwner(&owner);
    thread->Start();
    ASSERT_TRUE(WaitUntil([&] { return began.load(); }));

    thread->Kill();
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_EQ(thread->GetError().GetCode(), 56);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"MvThread::Kill: MvCancel\n"});
    EXPECT_EQ(MvError::GetLastError().GetCode(), 0);  // a cancel never becomes the last error
    thread->Wait(-1);  // not running: returns at once
    thread->Release();
    EXPECT_EQ(destroyed.load(), 0);  // the body still holds it

    // The count reaches 1 only when the body's own reference is gone. By then finished has been
    // written, so it can be read without another wait.
    ASSERT_TRUE(WaitUntil([&] { return destroyed == 1; }));
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(owner.ended.load(), 0);  // a killed body gets no ThreadEnded
}

// Kill makes the thread count as not running although its body may go on. Until that body returns,
// Start must refuse with 67, or two bodies would run on one object.
TEST_F(MvThreadTest, StartWhileAKilledBodyStillRunsIsRefused)
{
    MvLogCapture quiet;
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
    CountingOwner owner;
    MvObjectPtr<FnThread> thread;
    thread.Adopt(new FnThread([&](FnThread&) {
        ++runs;
        while (!release)
            SleepMs(1);  // ignores the stop request for a while
    }));
    thread->SetOwner(&owner);
    thread->Start();
    ASSERT_TRUE(WaitUntil([&] { return runs == 1; }));
    thread->Kill();

    thread->Start();
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_EQ(thread->GetError().GetCode(), 67);

    release = true;
    // The old body needs a moment to notice release, so Start is retried while it answers 67. The
    // first accepted Start clears the error and ends the loop, which gives exactly one more run:
    // runs goes from 1 to 2.
    ASSERT_TRUE(WaitUntil([&] {
        thread->Start();
        return thread->GetError().GetCode() != 67;
    }));
    thread->Wait(-1);
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(thread->GetError().GetCode(), 0);
    // The killed run never reports to the owner, so two runs give one notification.
    ASSERT_TRUE(WaitUntil([&] { return owner.ended == 1; }));  // only the second run
}

TEST_F(MvThreadTest, AThreadThatCannotBeCreatedSaysSo)
{
    // Start itself does not throw in these cases. The failure shows in GetError, the thread is not
    // running and the body is never entered.
    struct Case {
        const char* name;
        MvThreadObj* holder;
        int code;
    } const cases[] = {
        {"system refuses", new RefusingHolder(true), 67},
        {"holder fails otherwise", new RefusingHolder(false), 2},
        {"no holder", nullptr, 2},
    };
    MvLogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> ran{false};
        MvObjectPtr<FnThread> thread;
        thread.Adopt(new FnThread(c.holder, [&](FnThread&) { ran = true; }));
        thread->Start();
        EXPECT_FALSE(thread->IsRunning());
        EXPECT_EQ(thread->GetError().GetCode(), c.code);
        thread->Wait(-1);  // no error: nothing runs
        EXPECT_FALSE(ran.load());
    }
}

TEST_F(MvThreadTest, WaitWithATimeOutGivesNoVerdict)
{
    MvLogCapture quiet;
    MvObjectPtr<FnThread> thread;
    thread.Adopt(new FnThread([](FnThread& self) {
        while (!self.IsStopRequested())
            SleepMs(1);
    }));
    thread->Start();
    const uint32_t start = GetClock();
    // A Wait that times out leaves the thread as it was: still running, with no request to stop.
    // The caller has to ask IsRunning to learn which way the wait ended.
    thread->Wait(30);
    EXPECT_GE(GetElapsedClock(start), 30u);
    EXPECT_TRUE(thread->IsRunning());
    // The body leaves its loop only on request, so without this Stop the unlimited Wait below
    // would never return.
    thread->Stop();
    thread->Wait(-1);
    EXPECT_FALSE(thread->IsRunning());
}

TEST_F(MvThreadTest, ABodyWaitingForItselfFailsInsteadOfHanging)
{
    MvLogCapture quiet;
    // Three outcomes stay apart: -1 means the body never got an answer, 0 that the wait returned
    // normally, and 67 that it was refused.
    std::atomic<int> code{-1};
    MvObjectPtr<FnThread> thread;
    thread.Adopt(new FnThread([&](FnThread& self) {
        try {
            self.Wait(-1);
            code = 0;
        } catch (const MvError& e) {
            code = e.GetCode();
        }
    }));
    thread->Start();
    thread->Wait(-1);
    EXPECT_EQ(code.load(), 67);
}

TEST(MvThreadMgr, OneManagerForEveryThread)
{
    std::vector<MvThreadMgr*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot and the vector is never resized meanwhile, so the slots
    // need no lock. They are read after the joins.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = MvThreadMgr::GetThreadMgr(); });
    for (std::thread& t : threads)
        t.join();
    for (MvThreadMgr* m : seen)
        EXPECT_EQ(m, MvThreadMgr::GetThreadMgr());
    EXPECT_NE(seen[0], nullptr);
}

TEST(MvThreadMgr, CoreCountIsInjectable)
{
    MvThreadMgr* manager = MvThreadMgr::GetThreadMgr();
    const int original = manager->GetCoreCount();
    const int cores = GetCPUCount(false);
    // A processor count of 0 or less is taken as 1, and SetCoreCount(0) below ends at 1 too, so
    // code dividing work by cores never sees 0.
    EXPECT_EQ(original, cores > 0 ? cores : 1);
    manager->SetCoreCount(4);
    EXPECT_EQ(manager->GetCoreCount(), 4);
    manager->SetCoreCount(0);
    EXPECT_EQ(manager->GetCoreCount(), 1);
    // The manager is shared by the whole process, so the count has to be put back for later tests.
    manager->SetCoreCount(original);
}

TEST(MvThreadMgr, RegistryCountsReferencesAndStates)
{
    MvLogCapture quiet;
    MvThreadMgr* manager = MvThreadMgr::GetThreadMgr();
    const int before = manager->GetThreadCount();
    const int busyBefore = manager->CountBusyThreads();
    auto* kept = new FnThread([](FnThread&) {});
    auto* adopted = new FnThread([](FnThread&) {});
    adopted->AddRef();  // the test's own reference; the manager takes over the first

    // With false the manager adds a reference of its own: 1 becomes 2. With true, as for adopted,
    // it takes over the creator's, so the 2 reached by AddRef stays 2.
    manager->AddThread(kept, false, 0);
    EXPECT_EQ(kept->GetRefCount(), 2);
    manager->AddThread(adopted, true, 1);
    EXPECT_EQ(adopted->GetRefCount(), 2);
    // A null thread is ignored without an error, hence two entries more and not three.
    manager->AddThread(nullptr, false, 0);
    ASSERT_EQ(manager->GetThreadCount(), before + 2);

    EXPECT_EQ(manager->GetThread(before), kept);
    EXPECT_EQ(manager->IndexOf(adopted), before + 1);
    EXPECT_EQ(manager->GetThreadState(adopted), 1);
    EXPECT_EQ(manager->CountBusyThreads(), busyBefore + 1);
    manager->SetThreadState(kept, 1);
    EXPECT_EQ(manager->CountBusyThreads(), busyBefore + 2);

    auto* stranger = new FnThread([](FnThread&) {});
    // IndexOf answers -1 for an unknown thread, while the state calls raise 7. GetThread raises 7
    // as well for an index outside the list, and before + 2 is the first one past its end.
    EXPECT_EQ(manager->IndexOf(stranger), -1);
    EXPECT_MV_ERROR(manager->GetThreadState(stranger), 7);
    EXPECT_MV_ERROR(manager->SetThreadState(stranger, 1), 7);
    EXPECT_MV_ERROR(manager->GetThread(before + 2), 7);
    EXPECT_MV_ERROR(manager->GetThread(-1), 7);
    stranger->Release();

    kept->Release();  // the registry keeps both for the rest of the process
    adopted->Release();
    EXPECT_EQ(kept->GetRefCount(), 1);
    // The entries outlive this test, so they go back to 0 and do not count as busy later.
    manager->SetThreadState(kept, 0);
    manager->SetThreadState(adopted, 0);
}

TEST(MvThreadMgr, ClaimsUnderTheMutexNeverCollide)
{
    MvThreadMgr* manager = MvThreadMgr::GetThreadMgr();
    std::vector<MvThread*> pool;
    for (int i = 0; i < 4; ++i) {
        auto* t = new FnThread([](FnThread&) {});
        manager->AddThread(t, true, 0);
        pool.push_back(t);
    }
    std::atomic<int> claims{0};
    std::vector<std::thread> claimers;
    for (int c = 0; c < 8; ++c)
        claimers.emplace_back([&] {
            // The lock spans both the look at the state and its change. Without it two claimers
            // could read 0 for the same thread and both take it. With 8 claimers and 4 threads,
            // four succeed and four find nothing.
            const MvMutexLocker locker(manager->GetMutex());
            for (MvThread* t : pool)
                if (manager->GetThreadState(t) == 0) {
                    manager->SetThreadState(t, 1);
                    ++claims;
                    return;
                }
        });
    for (std::thread& t : claimers)
        t.join();
    EXPECT_EQ(claims.load(), 4);
    for (MvThread* t : pool) {
        EXPECT_EQ(manager->GetThreadState(t), 1);
        manager->SetThreadState(t, 0);
    }
}

TEST(MvSpinLock, ExcludesUnderContention)
{
    int serving = 1;
    int next = 0;
    long counter = 0;  // plain: only the lock protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i) {
                // Odd threads wait with a time limit and even ones with 0, which means no limit,
                // so both ways of waiting compete for the same tickets.
                const MvSpinLock lock(&serving, &next, 0, t % 2 ? 10000u : 0u);
                ASSERT_TRUE(lock.IsHeld());
                ++counter;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 8 * 3000);
    // Each of the 24000 passes moves both counters by one, so next ends at 24000 and serving at
    // 24001, the free state again.
    EXPECT_EQ(serving, next + 1);
}

TEST(MvSpinLock, ServesTicketsInTheOrderDrawn)
{
    int serving = 1;
    int next = 0;
    std::vector<int> order;
    std::vector<std::thread> waiters;
    {
        const MvSpinLock holder(&serving, &next);
        for (int w = 1; w <= 4; ++w) {
            waiters.emplace_back([&, w] {
                const MvSpinLock lock(&serving, &next, 1);
                // order is a plain vector: the push happens while the lock is held, so the waiters
                // cannot collide.
                order.push_back(w);
            });
            // the next waiter starts only once this one has drawn its ticket
            ASSERT_TRUE(WaitUntil([&] { return std::atomic_ref<int>(next).load() == w + 1; }));
        }
    }
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(MvSpinLock, ATimedOutWaiterDoesNotStallThoseBehindIt)
{
    int serving = 1;
    int next = 0;
    bool patientHeld = false;
    bool patientTimedOut = true;
    uint32_t waited = 0;
    bool timedOut = false;
    bool held = true;
    std::thread patient;
    {
        const MvSpinLock holder(&serving, &next);
        // The holder has ticket 1, this waiter draws 2 and the patient one 3. When 2 is given up,
        // serving must still get past it, or the patient waiter would be stuck behind a ticket
        // nobody uses.
        std::thread impatient([&] {
            const uint32_t start = GetClock();
            const MvSpinLock lock(&serving, &next, 0, 50);
            waited = GetElapsedClock(start);
            timedOut = lock.TimedOut();
            held = lock.IsHeld();
        });
        ASSERT_TRUE(WaitUntil([&] { return std::atomic_ref<int>(next).load() == 2; }));
        patient = std::thread([&] {
            const MvSpinLock lock(&serving, &next, 0, 5000);  // well within: must not time out
            patientTimedOut = lock.TimedOut();
            patientHeld = lock.IsHeld();
        });
        ASSERT_TRUE(WaitUntil([&] { return std::atomic_ref<int>(next).load() == 3; }));
        // Joined while the holder still has the lock, so the impatient waiter can end only by
        // timing out. The patient one must be joined after the block, since it needs the release.
        impatient.join();
        EXPECT_TRUE(timedOut);
        EXPECT_FALSE(held);
        EXPECT_GE(waited, 50u);
    }
    patient.join();
    EXPECT_TRUE(patientHeld);
    EXPECT_FALSE(patientTimedOut);
    // The limit turns a stalled lock into a failed check instead of a test that hangs.
    const MvSpinLock after(&serving, &next, 0, 1000);
    EXPECT_TRUE(after.IsHeld());
}

TEST(MvSpinLock, ManyTimeOutsKeepTheLockExclusiveAndAlive)
{
    int serving = 1;
    int next = 0;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> timeOuts{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // The limits cycle through 1, 2 and 3 ms. With 8 threads holding for about 0.3 ms
                // each, the last in line waits some 2.1 ms, so time-outs and successes mix.
                const MvSpinLock lock(&serving, &next, 0, unsigned(1 + (t + i) % 3));
                if (!lock.IsHeld()) {
                    ++timeOuts;
                    continue;
                }
                // fetch_add returns the value before the addition, so anything but 0 means another
                // thread is inside at the same time.
                if (inside.fetch_add(1) != 0)
                    ++overlaps;
                const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
                while (std::chrono::steady_clock::now() < until) { }
                inside.fetch_sub(1);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(overlaps.load(), 0);
    const MvSpinLock after(&serving, &next, 0, 1000);
    EXPECT_TRUE(after.IsHeld());
    // How many waits time out depends on scheduling, so the number is recorded and not checked.
    RecordProperty("timeOuts", timeOuts.load());
}

TEST(MvSpinLock, OneTimeGuardInitialisesOnce)
{
    int serving = 1;
    int next = 0;
    bool done = false;
    int initialisations = 0;
    int table = 0;  // what the guard protects
    std::atomic<int> ready{0};
    std::atomic<int> sawTable{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            ++ready;
            // Holds every thread until all 8 have arrived, so that they reach the guard together.
            while (ready < 8) { }
            const MvSpinLock guard(&serving, &next, 0, 0, &done, true);
            if (guard.IsHeld()) {
                ++initialisations;
                SleepMs(20);  // the others pile up behind the guard
                table = 42;
            } else {
                // A thread that did not get the guard must come back only after the initialiser
                // has finished, so all 7 should read 42 despite the 20 ms delay.
                sawTable += table == 42;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(initialisations, 1);
    EXPECT_EQ(sawTable.load(), 7);
    EXPECT_TRUE(done);
    EXPECT_EQ(serving, 1);  // a guard's release leaves serving where it is

    const int drawn = next;
    const MvSpinLock later(&serving, &next, 0, 0, &done, true);
    EXPECT_FALSE(later.IsHeld());
    EXPECT_EQ(next, drawn);  // no ticket taken
}

TEST(MvSpinLock, AGuardWhoseInitialiserThrowsLetsTheNextTry)
{
    int serving = 1;
    int next = 0;
    bool done = false;
    try {
        const MvSpinLock guard(&serving, &next, 0, 0, &done, true);
        ASSERT_TRUE(guard.IsHeld());
        // The guard is destroyed by the unwinding here. It then has to give up the lock but leave
        // done false, unlike the normal end of scope below, which sets it.
        throw std::runtime_error("table missing");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(done);
    {
        const MvSpinLock guard(&serving, &next, 0, 1000, &done, true);
        EXPECT_TRUE(guard.IsHeld());
    }
    EXPECT_TRUE(done);
}

TEST(MvSpinLock, NullCountersHoldNothing)
{
    int counter = 1;
    // If either counter is null, the lock is neither held nor timed out, and the other counter
    // stays at 1.
    const MvSpinLock a(nullptr, &counter);
    const MvSpinLock b(&counter, nullptr);
    EXPECT_FALSE(a.IsHeld());
    EXPECT_FALSE(b.IsHeld());
    EXPECT_FALSE(a.TimedOut());
    EXPECT_EQ(counter, 1);
}

TEST(MvMutexLocker, RecursiveAndExclusive)
{
    MvRecursiveMutex* mutex = NewRecursiveMutex();
    {
        const MvMutexLocker outer(mutex);
        const MvMutexLocker inner(mutex);  // the same thread may lock again
        const MvMutexLocker none(nullptr);
    }
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                const MvMutexLocker locker(mutex);
                ++counter;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 8 * 2000);
    // Freed only after all threads are joined, since none may still hold or wait for it. Null is
    // refused with error 3.
    FreeRecursiveMutex(mutex);
    MvLogCapture quiet;
    EXPECT_MV_ERROR(FreeRecursiveMutex(nullptr), 3);
}

TEST(MvSemaphore, CountsWaitsAndTimesOut)
{
    MvLogCapture quiet;
    MvSemaphore* semaphore = NewSemaphore(0);
    EXPECT_FALSE(WaitForObject(semaphore, 0));  // unsignalled: at once
    const uint32_t start = GetClock();
    EXPECT_FALSE(WaitForObject(semaphore, 30));
    EXPECT_GE(GetElapsedClock(start), 30u);

    EXPECT_TRUE(SignalSemaphore(semaphore));
    EXPECT_TRUE(WaitForObject(semaphore, 0));

    std::thread signaller([&] {
        SleepMs(10);
        SignalSemaphore(semaphore);
    });
    EXPECT_TRUE(WaitForObject(semaphore, -1));
    signaller.join();

    {
        // The last argument chooses how a time-out shows: false leaves it to TimedOut, true raises
        // 73. A null semaphore does neither, even with true.
        MvSemaphoreLock lock(semaphore, 10, false);
        EXPECT_TRUE(lock.TimedOut());
    }
    EXPECT_FALSE(WaitForObject(semaphore, 0));  // a timed-out lock gives nothing back
    EXPECT_MV_ERROR(MvSemaphoreLock(semaphore, 10, true), 73);
    {
        const MvSemaphoreLock none(nullptr, 10, true);
        EXPECT_FALSE(none.TimedOut());
    }
    CloseSemaphore(semaphore);

    MvSemaphore* full = NewSemaphore(kMvSemaphoreMax);
    // A signal at the maximum returns false and adds nothing. Once a wait has taken one away,
    // there is room for one again.
    EXPECT_FALSE(SignalSemaphore(full));  // at its maximum of 10000
    EXPECT_TRUE(WaitForObject(full, 0));
    EXPECT_TRUE(SignalSemaphore(full));
    CloseSemaphore(full);
    EXPECT_MV_ERROR(NewSemaphore(kMvSemaphoreMax + 1), 3);
    EXPECT_MV_ERROR(NewSemaphore(-1), 3);
}

TEST(MvSemaphore, LockBoundsTheNumberInside)
{
    MvSemaphore* semaphore = NewSemaphore(2);
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                const MvSemaphoreLock lock(semaphore, -1, true);
                const int now = ++inside;
                int seen = most;
                // Raises most to now unless it is already as high. A failed exchange reloads seen,
                // so the loop ends once the value is stored or another thread has stored one at
                // least as large.
                while (now > seen && !most.compare_exchange_weak(seen, now)) { }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                --inside;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_LE(most.load(), 2);
    EXPECT_TRUE(WaitForObject(semaphore, 0));
    EXPECT_TRUE(WaitForObject(semaphore, 0));
    EXPECT_FALSE(WaitForObject(semaphore, 0));  // all given back: exactly 2
    CloseSemaphore(semaphore);
}

TEST(MvThreads, ThreadIdsDiffer)
{
    const uint32_t mine = GetCurrentThreadID();
    uint32_t other = 0;
    // The calling thread stays alive throughout, so its id cannot be reused for the new one. The
    // join comes before other is read, so a plain variable will do.
    std::thread([&] { other = GetCurrentThreadID(); }).join();
    EXPECT_NE(mine, 0u);
    EXPECT_NE(other, 0u);
    EXPECT_NE(mine, other);
    EXPECT_EQ(mine, GetCurrentThreadID());
}
