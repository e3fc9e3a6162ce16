#pragma once
// A call into JUCE's VST3 objects from one of the host's entries: whatever it
// throws (std::bad_alloc when a host's sizes ask for more memory than there
// is, or anything else) ends here as `failure`, never in the host.
#include <type_traits>

namespace velloranvst3
{
template <typename call>
std::invoke_result_t<call&> guardedcall (std::invoke_result_t<call&> failure, call&& c) noexcept
{
    try
    {
        return c();
    }
    catch (...)
    {
        return failure;
    }
}
} // namespace velloranvst3
