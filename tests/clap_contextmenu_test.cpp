// "clap.context-menu" both ways: the host's items for the parameter under the
// pointer in the editor's right-click menu, and the plug-in's items in the
// host's menus. In-process binding; the editor part needs an X display.
#include "tests/claphost/editorhost.h"
#include "tests/claphost/embeddedgui.h"

#include "source/editor/controls.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct item
{
    int id;
    juce::String text;
    bool enabled, ticked, submenu;
};

// The top level of a menu (`menu` outlives the iterator).
std::vector<item> itemsof (const juce::PopupMenu& menu)
{
    std::vector<item> out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        if (! i.isSeparator)
            out.push_back ({ i.itemID, i.text, i.isEnabled, i.isTicked, i.subMenu != nullptr });
    }
    return out;
}

const item* find (const std::vector<item>& items, const juce::String& text)
{
    for (const auto& i : items)
        if (i.text == text)
            return &i;
    return nullptr;
}

constexpr clap_id dry = 1, curve2 = 9;

void addhostitems (claphost::host& host)
{
    using kind = claphost::host::menuitem;
    host.menuitems = {
        kind { clap_context_menu_kind_title, "Track 1: Dry" },
        kind { clap_context_menu_kind_entry, "Show automation", 7 },
        kind { clap_context_menu_kind_check_entry, "MIDI learn", 8, true, true },
        kind { clap_context_menu_kind_separator, "" },
        kind { clap_context_menu_kind_begin_submenu, "Modulate with" },
        kind { clap_context_menu_kind_entry, "LFO 1", 9 },
        kind { clap_context_menu_kind_entry, "Envelope 2", 10, false },
        kind { clap_context_menu_kind_end_submenu, "" },
    };
}
} // namespace

TEST (ClapContextMenu, TheHostsItemsForTheParameterUnderThePointer)
{
    const claphost::xwindow display (8, 8);
    SKIP_WITHOUT_X_DISPLAY (display);
    claphost::eventloophost host;
    host.offercontextmenu = true;
    addhostitems (host);
    claphost::embeddedgui e (host, 1.0f);
    ASSERT_TRUE (e.embed (1.0));
    auto& editor = *e.editor;

    // The dry knob: the host is asked for parameter 1's items, which follow
    // the editor's own; its help text stays last.
    editor.panel.hover = 0;
    const auto menu = editor.buildmenu();
    const auto items = itemsof (menu);
    ASSERT_FALSE (host.populated.empty());
    EXPECT_EQ (host.populated.back().kind, clap_context_menu_target_kind_param);
    EXPECT_EQ (host.populated.back().id, dry);
    const auto* automate = find (items, "Show automation");
    const auto* learn = find (items, "MIDI learn");
    const auto* modulate = find (items, "Modulate with");
    ASSERT_TRUE (automate != nullptr && learn != nullptr && modulate != nullptr);
    EXPECT_TRUE (learn->ticked);
    EXPECT_TRUE (modulate->submenu);
    EXPECT_GE (automate->id, VelloranAudioProcessorEditor::firsthostitem);
    EXPECT_NE (find (items, "Track 1: Dry"), nullptr) << "the title";
    EXPECT_EQ (items.back().id, -1) << "the help text is still the last entry";
    EXPECT_LT (find (items, "'Language") - items.data(), automate - items.data()) << "after the editor's own items";

    // Chosen: the host performs its action on that parameter.
    editor.menuresult (automate->id);
    ASSERT_EQ (host.performed.size(), 1u);
    EXPECT_EQ (host.performed[0].first.id, dry);
    EXPECT_EQ (host.performed[0].second, 7u);
    int lfo = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == "LFO 1")
            lfo = it.getItem().itemID;
    editor.menuresult (lfo);
    ASSERT_EQ (host.performed.size(), 2u);
    EXPECT_EQ (host.performed[1].second, 9u);

    // A curve slot's button is its parameter too.
    editor.panel.hover = -6; // slot 2's button
    EXPECT_EQ (editor.hoveredparameter(), "curve2");
    editor.buildmenu();
    EXPECT_EQ (host.populated.back().id, curve2);

    // The curve background sets no parameter: the editor's own menu only.
    const size_t asked = host.populated.size();
    editor.panel.hover = hovercode::curvearea;
    const auto background = editor.buildmenu();
    EXPECT_EQ (host.populated.size(), asked);
    for (const auto& i : itemsof (background))
        EXPECT_LT (i.id, VelloranAudioProcessorEditor::firsthostitem) << i.text;
}

// A host without the extension, or with nothing to add, changes nothing.
TEST (ClapContextMenu, WithoutTheHostsItemsTheMenuIsTheEditorsOwn)
{
    const claphost::xwindow display (8, 8);
    SKIP_WITHOUT_X_DISPLAY (display);
    std::vector<std::vector<juce::String>> menus;
    for (const int variant : { 0, 1, 2 }) // none offered, offered empty, offered and refused
    {
        claphost::eventloophost host;
        host.offercontextmenu = variant > 0;
        if (variant == 2)
            host.menuitems = { { clap_context_menu_kind_end_submenu, "" } }; // refused by the builder
        claphost::embeddedgui e (host, 1.0f);
        ASSERT_TRUE (e.embed (1.0));
        e.editor->panel.hover = 0;
        const auto menu = e.editor->buildmenu();
        std::vector<juce::String> texts;
        for (const auto& i : itemsof (menu))
            texts.push_back (i.text);
        menus.push_back (texts);
    }
    EXPECT_EQ (menus[1], menus[0]);
    EXPECT_EQ (menus[2], menus[0]);
}

// The plug-in's items in the host's menus: the clipboard for the whole
// plug-in, and "Reset <name>" first for a parameter.
TEST (ClapContextMenu, ThePluginsItemsInTheHostsMenus)
{
    const claphost::xwindow display (8, 8); // the clipboard is X's
    SKIP_WITHOUT_X_DISPLAY (display);
    claphost::host host;
    velloranclap::instance binding (host.get());
    ASSERT_TRUE (binding.init());
    const auto* ext = static_cast<const clap_plugin_context_menu*> (binding.getextension (clapids::contextmenu));
    ASSERT_NE (ext, nullptr);
    EXPECT_EQ (binding.getextension (clapids::contextmenudraft), ext);

    struct collected
    {
        std::vector<std::pair<std::string, clap_id>> entries;
        std::vector<bool> enabled;
        int separators = 0;
    };
    const auto populate = [&] (const clap_context_menu_target* target, collected& out)
    {
        clap_context_menu_builder builder {};
        builder.ctx = &out;
        builder.add_item = [] (const clap_context_menu_builder* b, clap_context_menu_item_kind kind, const void* data)
        {
            auto& c = *static_cast<collected*> (b->ctx);
            if (kind == clap_context_menu_kind_separator)
                ++c.separators;
            else if (kind == clap_context_menu_kind_entry)
            {
                const auto& e = *static_cast<const clap_context_menu_entry*> (data);
                c.entries.emplace_back (e.label, e.action_id);
                c.enabled.push_back (e.is_enabled);
            }
            return true;
        };
        builder.supports = [] (const clap_context_menu_builder*, clap_context_menu_item_kind) { return true; };
        return ext->populate (binding.plugin(), target, &builder);
    };

    juce::SystemClipboard::copyTextToClipboard ("");
    collected global;
    ASSERT_TRUE (populate (nullptr, global));
    ASSERT_EQ (global.entries.size(), 5u);
    EXPECT_EQ (global.entries[0].first, "Copy preset");
    EXPECT_EQ (global.entries[1].first, "Paste preset");
    EXPECT_FALSE (global.enabled[1]) << "an empty clipboard cannot be pasted";
    EXPECT_EQ (global.entries[4].first, "Reset curve");

    const clap_context_menu_target dryparam { clap_context_menu_target_kind_param, dry };
    collected forparam;
    ASSERT_TRUE (populate (&dryparam, forparam));
    ASSERT_EQ (forparam.entries.size(), 6u);
    EXPECT_EQ (forparam.entries[0].first, "Reset Dry");
    const clap_context_menu_target unknown { clap_context_menu_target_kind_param, 999 };
    collected none;
    EXPECT_FALSE (populate (&unknown, none));
    const clap_context_menu_target otherkind { 7, 0 };
    EXPECT_FALSE (populate (&otherkind, none));

    // Copy preset puts the current program on the clipboard; Paste preset enables.
    auto& p = *binding.audioprocessor();
    ASSERT_TRUE (ext->perform (binding.plugin(), nullptr, global.entries[0].second));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), p.get_preset (p.getCurrentProgram(), ','));
    collected again;
    populate (nullptr, again);
    EXPECT_TRUE (again.enabled[1]);

    // Reset Dry: the default value, one undo step, and the host hears a gesture.
    auto* param = p.apvts().getParameter ("dry");
    param->setValueNotifyingHost (0.25f);
    claphost::inputevents in;
    claphost::outputevents drain;
    binding.flush (in.get(), drain.get());
    ASSERT_TRUE (ext->perform (binding.plugin(), &dryparam, forparam.entries[0].second));
    EXPECT_FLOAT_EQ (param->getValue(), param->getDefaultValue());
    EXPECT_EQ (p.undomanager().getUndoDescription(), "Reset Dry");
    claphost::outputevents out;
    binding.flush (in.get(), out.get());
    ASSERT_GE (out.events.size(), 3u);
    EXPECT_EQ (out.header (0).type, clap_event_param_gesture_begin_type);
    EXPECT_EQ (out.header (out.events.size() - 1).type, clap_event_param_gesture_end_type);
    EXPECT_FALSE (ext->perform (binding.plugin(), nullptr, forparam.entries[0].second)) << "a reset needs its parameter";
    EXPECT_FALSE (ext->perform (binding.plugin(), nullptr, 12345));
}
