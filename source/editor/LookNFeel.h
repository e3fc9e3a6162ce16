#pragma once
// The look of the editor's right-click menu: a dark rounded panel in the
// panel's three tones, a monospaced font found among the installed ones, a
// CJK-capable font for Japanese entries, a narrow-margin style for entries
// whose text starts with an apostrophe, metrics that grow with the editor's
// scale. Message thread.
#include "framework/loomworks_look_n_feel.h"

class LookNFeel : public loomworks_look_n_feel
{
public:
    LookNFeel();

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isseparator, bool isactive,
                            bool ishighlighted, bool isticked, bool hassubmenu, const juce::String& text,
                            const juce::String& shortcuttext, const juce::Drawable* icon,
                            const juce::Colour* textcolour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isseparator, int standardheight, int& idealwidth,
                                    int& idealheight) override;
    int getMenuWindowFlags() override { return 0; }
    int getPopupMenuBorderSize() override;

    // The font for entries whose text is not ASCII.
    juce::Font getcjkfont() const;
    // True when the entry is drawn with the CJK font (a non-ASCII character
    // at the start of its displayed text).
    static bool usescjkfont (const juce::String& text);

    juce::Colour backgroundcolour { 0xff282523 };
    juce::Colour dimcolour { 0xffc3c6c6 };
    juce::Colour textcolour { 0xfffcfcf9 };
    juce::String cjkfont;
    juce::String monofont;

    static constexpr const char* cjkpreferences
        = "Microsoft YaHei|Noto Sans CJK JP|Droid Sans Fallback|Lantinghei TC|MS PGothic|MS Gothic|GB18030 Bitmap";
    // When none of the above is installed: other families with Japanese glyphs
    // that Linux systems commonly carry, before the default font (which has none).
    static constexpr const char* cjkfallbacks = "IPAGothic|IPAPGothic|VL Gothic|TakaoPGothic|Noto Sans CJK SC|WenQuanYi Zen Hei";
    static constexpr const char* monopreferences
        = "Consolas|Noto Mono|DejaVu Sans Mono|Menlo|Andale Mono|SF Mono|Lucida Console|Liberation Mono";
};
