// The right-click menu (message thread): curve and preset clipboard, UI scale,
// language, a host's items for the parameter under the pointer, and the help
// text of whatever is under the pointer.
#include "source/editor/VelloranAudioProcessorEditor.h"
#include "source/editor/menuactions.h"
#include "source/processor/VelloranAudioProcessor.h"

namespace
{
// The ids must stay apart because menuresult tells the entries from one another by number alone. 0
// is left out since JUCE reports it for a dismissed menu. Scale k takes 21 + k, so the scales come
// last and must stay below firsthostitem.
enum menuid
{
    copycurve = 1,
    pastecurve = 2,
    resetcurve = 3,
    copypreset = 4,
    pastepreset = 5,
    english = 11,
    japanese = 12,
    firstscale = 21
};
constexpr int helpwidth = 150;
} // namespace

juce::String VelloranAudioProcessorEditor::helptext() const
{
    const int h = panel.hover;
    // With the chooser open, hover codes 0 to 7 mean its cells, not knobs, so this case has to be
    // decided before the knob test.
    if (panel.chooserslot >= 1)
        return h >= 0 && h <= 7 && panel.chooserhover >= 0 ? panel.curvedescriptions[static_cast<size_t> (panel.chooserhover)] : juce::String();
    if (h >= 0 && h < panel.knobcount)
        return panel.knobs[static_cast<size_t> (h)].description;
    // Row codes start at -30, so -28 is the third visible row. The size check covers a hover code
    // left from a longer slider list.
    if (h >= -30 && h <= -21 && h + 30 < static_cast<int> (panel.visiblesliders.size()))
        return panel.sliders[static_cast<size_t> (panel.visiblesliders[static_cast<size_t> (h + 30)])].description;
    // Knob, slider and curve texts were already wrapped in controls::setup; only the fixed texts
    // below need wrapping here. The cast is there because this method is const.
    auto wrapped = [this] (const char* text) { return const_cast<LookNFeel&> (looknfeel).add_line_breaks (text, helpwidth); };
    if (h == hovercode::volumeslot)
        return wrapped (controls::volumedescription);
    if (h >= -9 && h <= -2)
    {
        // Two codes share each slot, the odd one for its body and the even one for its button: -9
        // and -8 give slot 1, -3 and -2 give slot 4.
        const int slot = h % 2 != 0 ? (h + 1) / 2 + 5 : h / 2 + 5;
        return panel.curvedescriptions[static_cast<size_t> (panel.curveslots[static_cast<size_t> (slot)])];
    }
    if (h == hovercode::seedbutton)
        return wrapped (controls::seeddescription);
    if (h == hovercode::logo)
        return wrapped (controls::logodescription);
    return {};
}

juce::String VelloranAudioProcessorEditor::hoveredparameter() const
{
    const int h = panel.hover;
    // While the chooser is open, the parameter is the slot being filled, whichever cell the
    // pointer is on.
    if (panel.chooserslot >= 1)
        return "curve" + juce::String (panel.chooserslot);
    if (h >= 0 && h < panel.knobcount)
        return panel.knobs[static_cast<size_t> (h)].id;
    if (h >= -30 && h <= -21 && h + 30 < static_cast<int> (panel.visiblesliders.size()))
        return panel.sliders[static_cast<size_t> (panel.visiblesliders[static_cast<size_t> (h + 30)])].id;
    if (h >= -9 && h <= -2)
        return "curve" + juce::String (h % 2 != 0 ? (h + 1) / 2 + 5 : h / 2 + 5);
    return {};
}

juce::PopupMenu VelloranAudioProcessorEditor::buildmenu()
{
    // Asked once per menu, so both paste entries agree.
    const bool pasteable = menuactions::canpaste();
    juce::PopupMenu menu, scales, languages;
    // The position in scalelist travels in the item id, and menuresult subtracts firstscale to get
    // it back. A scale of 1.5 reads "150%"; the current one is ticked.
    for (size_t k = 0; k < scalelist.size(); ++k)
        scales.addItem (firstscale + static_cast<int> (k), juce::String (juce::roundToInt (100.0f * scalelist[k])) + "%", true,
                        static_cast<juce::int64> (k) == scaleindex);
    languages.addItem (english, "English", true, ! japanese);
    // The qualifier is needed: inside the class, plain `japanese` is the editor's bool, which
    // hides the enumerator.
    languages.addItem (menuid::japanese, juce::String::fromUTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"), true, japanese);
    menu.setLookAndFeel (&looknfeel);
    // With the chooser closed, codes from knobcount up are curve points and tension handles, so
    // the curve entries also appear over those.
    if (panel.hover == hovercode::curvearea || panel.hover >= panel.knobcount)
    {
        menu.addItem (copycurve, "'Copy curve");
        menu.addItem (pastecurve, "'Paste curve", pasteable);
        menu.addItem (resetcurve, "'Reset curve");
        menu.addSeparator();
    }
    menu.addItem (copypreset, "'Copy preset");
    menu.addItem (pastepreset, "'Paste preset", pasteable);
    menu.addSeparator();
    menu.addSubMenu (japanese ? juce::String::fromUTF8 ("'\xe3\x82\xb9\xe3\x82\xb1\xe3\x83\xbc\xe3\x83\xab") : juce::String ("'Scale"), scales);
    menu.addSubMenu (japanese ? juce::String::fromUTF8 ("'\xe8\xa8\x80\xe8\xaa\x9e") : juce::String ("'Language"), languages);
    if (hostitems)
    {
        // The host is asked only when a parameter is under the pointer, and an empty answer adds
        // no separator.
        const auto id = hoveredparameter();
        const auto host = id.isNotEmpty() ? hostitems (id, firsthostitem) : juce::PopupMenu();
        if (host.getNumItems() > 0)
        {
            menu.addSeparator();
            // Items are copied with their ids, which is how menuresult can hand the chosen one
            // back to the host.
            for (juce::PopupMenu::MenuItemIterator it (host); it.next();)
                menu.addItem (it.getItem());
        }
    }
    const auto help = helptext();
    if (help.isNotEmpty())
    {
        menu.addSeparator();
        // The help is a disabled entry: it can be read but not chosen, so its id needs no case in
        // menuresult.
        menu.addItem (-1, "'" + help, false);
    }
    return menu;
}

void VelloranAudioProcessorEditor::showmenu()
{
    // The result may arrive after the editor has gone: it is ignored then.
    juce::Component::SafePointer<VelloranAudioProcessorEditor> self (this);
    // The call returns at once and the choice comes later on the message thread, so the lambda
    // must hold nothing that could die with this call.
    buildmenu().showMenuAsync (juce::PopupMenu::Options(), [self] (int result)
    {
        if (self != nullptr)
            self->menuresult (result);
    });
}

void VelloranAudioProcessorEditor::menuresult (int result)
{
    auto& p = audioprocessor;
    // Host ids are tested first because the default case would take them for scale numbers.
    if (result >= firsthostitem)
    {
        if (hostperform)
            hostperform (result);
        return;
    }
    switch (result)
    {
        case copycurve: menuactions::copycurve (p); break;
        case pastecurve: menuactions::pastecurve (p); break;
        case resetcurve: menuactions::resetcurve (p); break;
        case copypreset: menuactions::copypreset (p); break;
        case pastepreset: menuactions::pastepreset (p); break;
        case english:
        case menuid::japanese:
            // The editor and the panel each keep a language flag, and hit testing reads the
            // panel's, so both change together.
            japanese = panel.japanese = result == menuid::japanese;
            p.storelanguage (japanese);
            break;
        default:
            // Stored and applied at once, unless the window's owner refuses the size.
            if (result >= firstscale)
                choosescale (result - firstscale);
            break;
    }
}
