#pragma once
// The small font's regular and bold tables in the 368 x 334 design space, as
// the editor lays its labels out with them.
#include "framework/cool_font_layout.h"
#include "source/editor/handmedownglyphs.h"

namespace testsupport
{
inline fontmetrics smallfont()
{
    static const glyph* tables[] = { smallfontglyphs[0], smallfontglyphs[1] };
    static const int sizes[] = { smallfontglyphcount, smallfontglyphcount };
    fontmetrics m;
    m.width = 368;
    m.height = 334;
    m.atlaswidth = smallfontatlaswidth;
    m.atlasheight = smallfontatlasheight;
    m.lineheight = smallfontlineheight;
    m.tables = tables;
    m.tablesizes = sizes;
    m.tablecount = 2;
    return m;
}
} // namespace testsupport
