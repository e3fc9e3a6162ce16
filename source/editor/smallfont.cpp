/*
 * Supplies the base font class with an embedded atlas, a line height and two glyph tables, their
 * counts in matching order.
 */
#include "source/editor/smallfont.h"

#include <BinaryData.h>

smallfont::smallfont()
    : cool_font (BinaryData::tahoma8_png, BinaryData::tahoma8_pngSize, smallfontatlaswidth, smallfontatlasheight)
{
    lineheight = smallfontlineheight;
    settables ({ smallfontglyphs[0], smallfontglyphs[1] }, { smallfontglyphcount, smallfontglyphcount });
}
