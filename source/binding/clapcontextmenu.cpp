/*
 * Joins the host's context menu and the plug-in's in both directions. For the editor's menus, two
 * callbacks set on the editor ask the host for its items, gather them in a JUCE menu, and later
 * turn a chosen item id back into the host's action id. For the host's menus, the exported
 * extension adds the plug-in's own entries through the host's builder and carries out the one
 * chosen. The editor's callbacks share one record of the menu last shown, so an id is meaningful
 * only until the next menu is built.
 */
#include "source/binding/clapcontextmenu.h"

#include "source/binding/clapextensions.h"
#include "source/binding/clapinstance.h"
#include "source/editor/VelloranAudioProcessorEditor.h"
#include "source/editor/menuactions.h"
#include "source/processor/VelloranAudioProcessor.h"

namespace velloranclap
{
namespace
{
// Collects a host's items into a JUCE menu. Item ids are given out from
// `firstid` in order, each standing for one of the host's action ids.
class menucollector
{
public:
    // The builder handed to the host holds a raw pointer to this object, so the collector must
    // stay at its address, neither copied nor moved, while the host is adding items.
    explicit menucollector (int first) : firstid (first)
    {
        builder.ctx = this;
        builder.add_item = [] (const clap_context_menu_builder* b, clap_context_menu_item_kind kind, const void* data)
        { return static_cast<menucollector*> (b->ctx)->add (kind, data); };
        builder.supports = [] (const clap_context_menu_builder*, clap_context_menu_item_kind kind)
        { return kind <= clap_context_menu_kind_title; };
        // The root level is there from the start and add never closes it, so levels.back() is
        // valid for every item.
        levels.emplace_back();
    }

    const clap_context_menu_builder* get() const { return &builder; }

    // The menu, with submenus the host left open closed.
    juce::PopupMenu finish()
    {
        while (levels.size() > 1)
            closesubmenu();
        // Moves the root menu out, so finish is called once, after the last item is added.
        return std::move (levels.back().menu);
    }

    // The action at index i belongs to item id firstid + i; separators, titles and submenus take
    // no id.
    std::vector<clap_id> actions;

private:
    struct level
    {
        juce::PopupMenu menu;
        juce::String label;
        bool enabled = true;
    };

    static juce::String text (const char* t) { return juce::String::fromUTF8 (t != nullptr ? t : ""); }

    // Returns false, adding nothing, for an unknown kind or for missing data where the kind needs
    // it. Separators and submenu ends carry no data.
    bool add (clap_context_menu_item_kind kind, const void* data)
    {
        auto& menu = levels.back().menu;
        switch (kind)
        {
            case clap_context_menu_kind_entry:
            {
                if (data == nullptr)
                    return false;
                const auto& e = *static_cast<const clap_context_menu_entry*> (data);
                menu.addItem (nextid (e.action_id), text (e.label), e.is_enabled);
                return true;
            }
            case clap_context_menu_kind_check_entry:
            {
                if (data == nullptr)
                    return false;
                const auto& e = *static_cast<const clap_context_menu_check_entry*> (data);
                menu.addItem (nextid (e.action_id), text (e.label), e.is_enabled, e.is_checked);
                return true;
            }
            case clap_context_menu_kind_separator:
                menu.addSeparator();
                return true;
            case clap_context_menu_kind_begin_submenu:
            {
                if (data == nullptr)
                    return false;
                const auto& s = *static_cast<const clap_context_menu_submenu*> (data);
                // The push may reallocate levels and leave the reference `menu` dangling, so it
                // must not be used after this.
                levels.push_back ({ {}, text (s.label), s.is_enabled });
                return true;
            }
            case clap_context_menu_kind_end_submenu:
                // An end without a matching begin is refused, which keeps the root level in place.
                if (levels.size() < 2)
                    return false;
                closesubmenu();
                return true;
            case clap_context_menu_kind_title:
            {
                if (data == nullptr)
                    return false;
                menu.addSectionHeader (text (static_cast<const clap_context_menu_item_title*> (data)->title));
                return true;
            }
            default:
                return false;
        }
    }

    void closesubmenu()
    {
        // The level is moved out before the pop destroys it; back() is then its parent, which
        // receives the finished submenu.
        auto inner = std::move (levels.back());
        levels.pop_back();
        levels.back().menu.addSubMenu (inner.label, inner.menu, inner.enabled);
    }

    // With firstid 1000, the first action gets item id 1000 and the third 1002.
    int nextid (clap_id action)
    {
        actions.push_back (action);
        return firstid + static_cast<int> (actions.size()) - 1;
    }

    clap_context_menu_builder builder {};
    std::vector<level> levels;
    int firstid;
};

// The plug-in's actions in the host's menus.
enum pluginaction : clap_id
{
    // These values go to the host as action ids and come back in menuperform, so the two must
    // agree.
    copypreset = 1,
    pastepreset = 2,
    copycurve = 3,
    pastecurve = 4,
    resetcurve = 5,
    resetparameter = 100
};

bool populate (const clap_plugin* p, const clap_context_menu_target* target, const clap_context_menu_builder* builder)
{
    return builder != nullptr && instance::from (p)->menupopulate (target, *builder);
}
bool perform (const clap_plugin* p, const clap_context_menu_target* target, clap_id action)
{
    return instance::from (p)->menuperform (target, action);
}
} // namespace

const clap_plugin_context_menu contextmenuextension { populate, perform };

void attachhostmenu (juce::AudioProcessorEditor& e, const guihost& host)
{
    auto* editor = dynamic_cast<VelloranAudioProcessorEditor*> (&e);
    if (editor == nullptr || host.menu == nullptr || host.menu->populate == nullptr || host.menu->perform == nullptr)
        return;
    // The menu last shown: its parameter and the host's actions by item id.
    struct shown
    {
        clap_context_menu_target target {};
        std::vector<clap_id> actions;
        int firstid = 0;
    };
    // Owned by both lambdas, so the target and actions stored when the menu is built are still
    // there when an item is chosen.
    auto last = std::make_shared<shown>();
    editor->hostitems = [host, last] (const juce::String& parameterid, int firstid)
    {
        // Cleared before the early returns, so after a failed build no id can trigger an action
        // from an earlier menu.
        last->actions.clear();
        const clap_id id = clapidof (parameterid.toRawUTF8());
        if (id == clap_invalid_id)
            return juce::PopupMenu();
        last->target = { clap_context_menu_target_kind_param, id };
        menucollector collect (firstid);
        // If the host reports failure, items it has already added are dropped along with the
        // collector.
        if (! host.menu->populate (host.host, &last->target, collect.get()))
            return juce::PopupMenu();
        auto menu = collect.finish();
        last->actions = std::move (collect.actions);
        last->firstid = firstid;
        return menu;
    };
    editor->hostperform = [host, last] (int id)
    {
        // With firstid 1000 and three actions, id 1001 gives index 1, while 999 and 1003 fall
        // outside and are ignored.
        const int index = id - last->firstid;
        if (index >= 0 && index < static_cast<int> (last->actions.size()))
            host.menu->perform (host.host, &last->target, last->actions[static_cast<size_t> (index)]);
    };
}

// A parameter target gets a reset entry ahead of the common ones; a null or global target gets
// only the common ones. Other kinds and unknown parameters return false before anything is added.
bool instance::menupopulate (const clap_context_menu_target* target, const clap_context_menu_builder& builder)
{
    assertmainthread();
    if (processor == nullptr || builder.add_item == nullptr)
        return false;
    const auto entry = [&builder] (const char* label, bool enabled, clap_id action)
    {
        // The entry exists only during the add_item call, and the reset label only until its block
        // ends, so the host cannot keep either pointer.
        const clap_context_menu_entry e { label, enabled, action };
        builder.add_item (&builder, clap_context_menu_kind_entry, &e);
    };
    const auto separator = [&builder] { builder.add_item (&builder, clap_context_menu_kind_separator, nullptr); };
    if (target != nullptr && target->kind == clap_context_menu_target_kind_param)
    {
        const auto* bound = find (target->id);
        if (bound == nullptr)
            return false;
        const auto label = ("Reset " + bound->parameter->getName (100)).toStdString();
        entry (label.c_str(), true, resetparameter);
        separator();
    }
    else if (target != nullptr && target->kind != clap_context_menu_target_kind_global)
        return false;
    const bool pasteable = menuactions::canpaste();
    entry ("Copy preset", true, copypreset);
    entry ("Paste preset", pasteable, pastepreset);
    separator();
    entry ("Copy curve", true, copycurve);
    entry ("Paste curve", pasteable, pastecurve);
    entry ("Reset curve", true, resetcurve);
    return true;
}

// Only the parameter reset looks at the target, checking it afresh; the preset and curve actions
// work on the whole processor whatever the target is. False means an unknown action or an unusable
// target.
bool instance::menuperform (const clap_context_menu_target* target, clap_id action)
{
    assertmainthread();
    if (processor == nullptr)
        return false;
    auto& p = *processor;
    switch (action)
    {
        case copypreset: menuactions::copypreset (p); return true;
        case pastepreset: menuactions::pastepreset (p); return true;
        case copycurve: menuactions::copycurve (p); return true;
        case pastecurve: menuactions::pastecurve (p); return true;
        case resetcurve: menuactions::resetcurve (p); return true;
        case resetparameter:
        {
            if (target == nullptr || target->kind != clap_context_menu_target_kind_param)
                return false;
            const auto* bound = find (target->id);
            if (bound == nullptr)
                return false;
            menuactions::resetparameter (p, *bound->parameter);
            return true;
        }
        default:
            return false;
    }
}
} // namespace velloranclap
