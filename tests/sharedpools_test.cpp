// The threads every instance shares: the background pool takes its tasks in
// turn, and the partition threads follow their poster's scheduling even when
// it is changed from outside the process's threads library (rtkit, chrt).
#include "framework/backgroundpool.h"
#include "framework/monotonic.h"
#include "source/convolution/partitionpool.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>

// With one pool thread (a single-CPU machine, a cgroup), two tasks that queue
// themselves again from their own run (curve drags, slot automation) leave a
// third its turn within two picks. (The search started with the first task
// registered, which then ran again and again.)
TEST (BackgroundPool, ATaskThatQueuesItselfLeavesTheOthersTheirTurn)
{
    auto pool = backgroundpool::makepool (1);
    std::atomic<int> picks { 0 };
    std::atomic<bool> stop { false };
    std::atomic<int> queuedat { -1 }, ranat { -1 };
    backgroundpool::task a, b, c;
    // The third task is queued from the pool's own thread, by the first task's
    // 21st run, so that the picks counted from there do not depend on when
    // this thread runs.
    for (auto* t : { &a, &b })
        t->run = [&, t]
        {
            const int pick = picks++;
            if (t == &a && pick >= 20 && queuedat.load() < 0)
            {
                queuedat = picks.load();
                backgroundpool::queue (c);
            }
            if (! stop.load())
                backgroundpool::queue (*t);
        };
    c.run = [&] { ranat = picks++; };
    for (auto* t : { &a, &b, &c })
        backgroundpool::attach (*t, pool);
    backgroundpool::queue (a);
    backgroundpool::queue (b);
    const bool ran = testsupport::eventually ([&] { return ranat.load() >= 0 || (queuedat.load() >= 0 && picks.load() > queuedat.load() + 100000); });
    stop = true;
    for (auto* t : { &a, &b, &c })
        backgroundpool::detach (*t);
    ASSERT_TRUE (ran);
    ASSERT_GE (ranat.load(), 0) << "the third task never ran";
    EXPECT_LE (ranat.load() - queuedat.load(), 2);
}

// The audio thread's scheduling changed from outside (sched_setscheduler, as
// rtkit does): a partition thread runs the poster's jobs in the real-time class
// within half a second. (The threads library's cached value was read: the pool
// stayed at normal priority.)
TEST (PartitionPool, FollowsAPriorityChangedFromOutside)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the pool keeps normal scheduling under ThreadSanitizer";
#endif
    partitionpool::job job;
    std::atomic<int> lastpolicy { -1 };
    std::atomic<int64_t> firstrealtime { 0 };
    job.context = &job;
    static std::atomic<int>* policy = nullptr;
    static std::atomic<int64_t>* reached = nullptr;
    policy = &lastpolicy;
    reached = &firstrealtime;
    job.work = [] (void*)
    {
        const int now = sched_getscheduler (0);
        policy->store (now);
        int64_t none = 0;
        if (now == SCHED_FIFO)
            reached->compare_exchange_strong (none, monotonicnanos());
    };
    partitionpool::attach (job);
    std::atomic<bool> stop { false };
    std::atomic<int> postertid { 0 };
    std::thread poster ([&]
    {
        postertid = static_cast<int> (syscall (SYS_gettid));
        while (! stop.load())
        {
            if (job.state.load() == partitionpool::idle)
            {
                job.due.store (monotonicnanos() + 1000000);
                job.poster.store (postertid.load());
                partitionpool::post (job);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });
    ASSERT_TRUE (testsupport::eventually ([&] { return lastpolicy.load() == SCHED_OTHER; }));
    sched_param realtime {};
    realtime.sched_priority = 10;
    const int64_t changed = monotonicnanos();
    const bool permitted = sched_setscheduler (postertid.load(), SCHED_FIFO, &realtime) == 0;
    const bool followed = permitted && testsupport::eventually ([&] { return firstrealtime.load() != 0; }, {}, 30);
    sched_param normal {};
    sched_setscheduler (postertid.load(), SCHED_OTHER, &normal);
    stop = true;
    poster.join();
    partitionpool::detach (job);
    if (! permitted)
        GTEST_SKIP() << "this system does not permit real-time scheduling";
    ASSERT_TRUE (followed);
    EXPECT_LT (firstrealtime.load() - changed, 500000000) << "ns";
}
