// The editor as an LV2 host opens it: the UI of the plug-in's own binary,
// given the host's window as parent, the instance (instance-access) and the
// host's resize and touch, and driven by idle calls on this thread.
#include "tests/claphost/xwindow.h"
#include "tests/lv2host/lv2support.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <chrono>
#include <dlfcn.h>
#include <thread>

using namespace lv2test;

namespace
{
struct hostside
{
    std::vector<std::pair<uint32_t, float>> writes;
    std::vector<std::pair<uint32_t, bool>> touches;
    int width = 0, height = 0;

    bool wrote (uint32_t port, float value) const
    {
        return std::find (writes.begin(), writes.end(), std::make_pair (port, value)) != writes.end();
    }
};

constexpr uint32_t wetport = 10;

const LV2UI_Descriptor* uidescriptor (installedworld& w)
{
    char* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_library_uri (w.plugin)), nullptr);
    void* library = dlopen (path, RTLD_NOW); // the binary lilv loaded: the same instance of the code
    lilv_free (path);
    if (library == nullptr)
        return nullptr;
    using entry = const LV2UI_Descriptor* (*) (uint32_t);
    auto* descriptor = reinterpret_cast<entry> (dlsym (library, "lv2ui_descriptor"));
    return descriptor != nullptr ? descriptor (0) : nullptr;
}
} // namespace

TEST (Lv2Gui, TheEditorOpensInTheHostsWindowAndTheHostFollowsItsValues)
{
    installedworld w;
    hostedplugin p (w);
    ASSERT_NE (p.instance, nullptr);
    p.run (256);
    claphost::xwindow parent (900, 800, 0xFF00FF);
    if (! parent.isopen())
        GTEST_SKIP() << "no X display";
    const auto* ui = uidescriptor (w);
    ASSERT_NE (ui, nullptr);

    hostside host;
    LV2UI_Resize resize { &host, [] (LV2UI_Feature_Handle h, int width, int height)
                          {
                              static_cast<hostside*> (h)->width = width;
                              static_cast<hostside*> (h)->height = height;
                              return 0;
                          } };
    LV2UI_Touch touch { &host, [] (LV2UI_Feature_Handle h, uint32_t port, bool grabbed)
                        { static_cast<hostside*> (h)->touches.emplace_back (port, grabbed); } };
    const LV2_Feature instancefeature { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (p.instance) };
    const LV2_Feature parentfeature { LV2_UI__parent, reinterpret_cast<void*> (parent.id()) };
    const LV2_Feature resizefeature { LV2_UI__resize, &resize };
    const LV2_Feature touchfeature { LV2_UI__touch, &touch };
    const LV2_Feature mapfeature { LV2_URID__map, &p.urids.mapfeature };
    const LV2_Feature* features[] = { &instancefeature, &parentfeature, &resizefeature, &touchfeature, &mapfeature, nullptr };
    const auto write = [] (LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t protocol, const void* data)
    {
        if (size == sizeof (float) && protocol == 0)
            static_cast<hostside*> (c)->writes.emplace_back (port, *static_cast<const float*> (data));
    };
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle = ui->instantiate (ui, pluginuri, w.folder.c_str(), write, &host, &widget, features);
    ASSERT_NE (handle, nullptr);
    EXPECT_NE (widget, nullptr);
    EXPECT_GT (host.width, 300);
    EXPECT_GT (host.height, 300);
    // Opening, the host is told every value (wet: the default 0.57).
    EXPECT_EQ (host.writes.size(), 16u);
    EXPECT_TRUE (host.wrote (wetport, 0.57f));
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface));
    ASSERT_NE (idle, nullptr);
    const auto idlefor = [&] (int calls)
    {
        for (int i = 0; i < calls; ++i)
        {
            EXPECT_EQ (idle->idle (handle), 0);
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
        }
    };

    // The panel is drawn from the idle calls alone.
    long drawn = 0;
    for (int k = 0; k < 300 && drawn < host.width * host.height / 2; ++k)
    {
        idlefor (1);
        drawn = parent.drawnpixels (host.width, host.height);
    }
    EXPECT_GE (drawn, host.width * host.height / 2);

    // A change the host made through a port reaches the editor, and is not
    // sent back to the host.
    host.writes.clear();
    p.setcontrol ("wet", 0.25f);
    p.run (256);
    idlefor (5);
    EXPECT_TRUE (host.writes.empty());

    // A state loaded while the editor is open: the host is told the loaded
    // values, so that its controls show what plays.
    hostedplugin other (w);
    other.setcontrol ("wet", 0.75f);
    other.run (256);
    ASSERT_EQ (p.restore (std::string (pluginuri) + "#state", LV2_ATOM__String, other.chunk()), LV2_STATE_SUCCESS);
    idlefor (2);
    EXPECT_TRUE (host.wrote (wetport, 0.75f));

    ui->cleanup (handle);

    // With the editor closed again, the process sleeps.
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    const double perSecond = wakeupspersecond (2.0);
    RecordProperty ("wakeups_per_s_after_editor", std::to_string (perSecond));
    EXPECT_LT (perSecond, 20.0);
}
