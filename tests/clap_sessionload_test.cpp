// Opening a saved session, as a CLAP host does it: the plug-in's state is
// loaded first, then the host restores its own copies of the parameter values
// from the session. Nothing in that may look like an edit to the host (no
// dirty mark, no change reported by the plug-in, no reread of the values
// before the host has restored its copies), or the host shows an untouched
// session as modified.
#include "tests/claphost/velloranmodule.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
constexpr clap_id wetid = 2, lengthid = 4, curve2id = 9, shimmerpitchid = 16;
constexpr size_t wholestream = 1 << 20;

size_t valueorgestureevents (const claphost::outputevents& out)
{
    size_t n = 0;
    for (size_t i = 0; i < out.events.size(); ++i)
    {
        const auto type = out.header (i).type;
        n += type == clap_event_param_value_type || type == clap_event_param_gesture_begin_type
             || type == clap_event_param_gesture_end_type;
    }
    return n;
}
} // namespace

TEST (ClapSession, OpeningASavedSessionIsNoEdit)
{
    REQUIRE_VELLORAN_CLAP();
    // The session as saved: changed settings, the state and the host's copies.
    claphost::host savinghost;
    claphost::instance saving (claphost::velloran(), savinghost);
    claphost::inputevents changes;
    changes.paramvalue (0, wetid, 0.8);
    changes.paramvalue (0, lengthid, 0.7);
    changes.paramvalue (0, curve2id, 6);
    changes.paramvalue (0, shimmerpitchid, -7);
    saving.flush (changes);
    std::vector<unsigned char> state;
    ASSERT_TRUE (saving.save (state, wholestream));
    std::map<clap_id, double> hostcopies;
    for (clap_id id = 1; id <= 16; ++id)
        hostcopies[id] = saving.value (id);

    for (const bool active : { false, true })
    {
        SCOPED_TRACE (active ? "loaded while active" : "loaded while inactive");
        claphost::host host;
        claphost::instance opened (claphost::velloran(), host);
        if (active)
            ASSERT_TRUE (opened.activate (48000.0, 1, 512));
        ASSERT_TRUE (opened.load (state, 4096));
        EXPECT_EQ (host.dirtymarks, 0);
        EXPECT_EQ (host.rescans, 0) << "the values were reread before the host restored its copies";

        // The host restores its copies, then runs the callback it was asked for.
        claphost::inputevents restore;
        for (const auto& [id, value] : hostcopies)
            restore.paramvalue (0, id, value);
        claphost::outputevents out;
        opened.flush (restore, &out);
        EXPECT_EQ (valueorgestureevents (out), 0u);
        opened.runcallback (host);
        EXPECT_EQ (host.rescans, 1);
        EXPECT_NE (host.rescanflags & clap_param_rescan_values, 0u);
        for (const auto& [id, value] : hostcopies)
            EXPECT_EQ (opened.value (id), value) << "parameter " << id;
        claphost::outputevents later;
        opened.flush (claphost::inputevents {}, &later);
        EXPECT_EQ (valueorgestureevents (later), 0u);
        EXPECT_EQ (host.dirtymarks, 0);
    }
}

// A host that loads a state alone (a preset, a duplicate) still hears of the
// new values, from the callback it runs next.
TEST (ClapSession, AStateLoadedAloneHasItsValuesReread)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::host savinghost, host;
    claphost::instance saving (claphost::velloran(), savinghost), opened (claphost::velloran(), host);
    claphost::inputevents changes;
    changes.paramvalue (0, wetid, 0.3);
    saving.flush (changes);
    std::vector<unsigned char> state;
    ASSERT_TRUE (saving.save (state, wholestream));
    ASSERT_TRUE (opened.load (state, wholestream));
    EXPECT_GE (host.callbackrequests, 1);
    opened.runcallback (host);
    EXPECT_EQ (host.rescans, 1);
    EXPECT_EQ (opened.value (wetid), saving.value (wetid));
    // A refused chunk asks for nothing.
    opened.runcallback (host);
    EXPECT_FALSE (opened.load (std::vector<unsigned char> (10, 'x'), wholestream));
    opened.runcallback (host);
    EXPECT_EQ (host.rescans, 1);
}
