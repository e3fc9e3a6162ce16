#pragma once
// The URID map and unmap an LV2 host hands out, as the test host and the
// benchmarks' host offer them: every new URI gets the next number. Any
// thread (a lock), at instantiation and off the audio thread.
#include <lv2/urid/urid.h>

#include <deque>
#include <mutex>
#include <string>

namespace lv2test
{
class uridmap
{
public:
    uridmap();
    uridmap (const uridmap&) = delete;
    uridmap& operator= (const uridmap&) = delete;
    LV2_URID map (const std::string& uri);
    // "" for a number never handed out.
    std::string unmap (LV2_URID urid) const;
    // The last URI mapped that ends with `suffix`; empty when none.
    std::string endingwith (const std::string& suffix) const;
    LV2_URID_Map mapfeature {};
    LV2_URID_Unmap unmapfeature {};

private:
    mutable std::mutex lock;
    std::deque<std::string> uris; // unmap hands out c_str(): elements stay put
};
} // namespace lv2test
