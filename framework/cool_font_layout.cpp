/*
 * Scans a channel's table from the front, so records may be in any order and the first match wins.
 */
#include "framework/cool_font_layout.h"

// A channel without a table gives null, not an error.
const glyph* findglyph (const fontmetrics& font, int channel, unsigned char code)
{
    if (channel < 0 || channel >= font.tablecount || font.tables == nullptr)
        return nullptr;
    const glyph* table = font.tables[channel];
    for (int i = 0; i < font.tablesizes[channel]; ++i)
    {
        if (table[i].code == -1)
            return nullptr;
        if (table[i].code == code)
            return &table[i];
    }
    return nullptr;
}
