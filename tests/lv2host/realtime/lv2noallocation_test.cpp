// The LV2 plug-in's run allocates nothing once it plays: every heap call of
// the process is counted here (this executable's malloc, calloc and realloc
// stand in front of the C library's for the plug-in's shared object too), on
// the thread that runs the plug-in, while port values change, the host's
// transport arrives and the host bypasses and enables it again.
#include "tests/lv2host/lv2support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <thread>

extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);

namespace
{
thread_local bool counting = false;
std::atomic<long> allocations { 0 };

void count()
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

class countedscope
{
public:
    countedscope() { counting = true; }
    ~countedscope() { counting = false; }
};
} // namespace

extern "C" void* malloc (size_t n)
{
    count();
    return __libc_malloc (n);
}
extern "C" void* calloc (size_t n, size_t size)
{
    count();
    return __libc_calloc (n, size);
}
extern "C" void* realloc (void* p, size_t n)
{
    count();
    return __libc_realloc (p, n);
}

using namespace lv2test;

TEST (Lv2Realtime, RunAllocatesNothingOnceItPlays)
{
    installedworld w;
    hostedplugin p (w, 256);
    ASSERT_NE (p.instance, nullptr);
    ASSERT_TRUE (p.playuntilreverb (256));

    const float values[] = { 0.1f, 0.9f, std::nanf (""), 2.0f, 0.5f };
    long counted = 0;
    for (int block = 0; block < 200; ++block)
    {
        const float v = values[block % 5];
        p.setcontrol ("wet", v);
        p.setcontrol ("dry", 1.0f - v);
        p.setcontrol ("depth", v);
        p.setcontrol ("speed", v);
        p.setcontrol ("enabled", block % 50 == 25 ? 0.0f : 1.0f);
        if (block % 20 == 0)
            p.sendtempo (120.0 + block % 3);
        allocations = 0;
        {
            const countedscope scope;
            p.run (256);
        }
        counted += allocations.load();
    }
    EXPECT_EQ (counted, 0);

    // The count sees the plug-in's own heap calls: a state save makes some
    // (the host's store function here makes none).
    const auto* state = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (p.instance, LV2_STATE__interface));
    ASSERT_NE (state, nullptr);
    allocations = 0;
    {
        const countedscope scope;
        state->save (
            lilv_instance_get_handle (p.instance), [] (LV2_State_Handle, uint32_t, const void*, size_t, uint32_t, uint32_t) { return LV2_STATE_SUCCESS; },
            nullptr, 0, nullptr);
    }
    EXPECT_GT (allocations.load(), 0);
}
