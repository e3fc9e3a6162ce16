#pragma once

// Constant tables that address the editor's artwork atlases.

// One sprite: source rectangle in the atlas (texels from its top-left corner)
// and the destination offset inside the sprite's drawing box.
enum spritefield { spritesx = 0, spritesy, spritew, spriteh, spritedx, spritedy };

// Curve chooser note, English (0) then Japanese (1): frames 0..16 from fully
// open to folded, entry 17 the strike-through marks. Destination box 640 x 640.
constexpr int choosersheets = 2;
constexpr int chooserentries = 18;
constexpr int chooserbox = 640;
constexpr int chooserstrike = 17;
extern const int choosersprites[choosersheets][chooserentries][6];

// Paper atlas sizes per language.
constexpr int paperwidth[choosersheets] = { 1897, 1714 };
constexpr int paperheight[choosersheets] = { 1355, 1504 };

// Pointing hands: entry = 32 * hand + 16 * set + pose. Destination box 256 x 256.
constexpr int handentries = 64;
constexpr int handbox = 256;
constexpr int handsatlaswidth = 2048;
constexpr int handsatlasheight = 509;
extern const int handsprites[handentries][6];

// Pieces of the base artwork that the glitch animation moves, with the texel
// rectangle (inclusive, from the top-left of the 736 x 668 image) that holds
// every texel of the pieces firstid..lastid.
struct artworkpiece
{
    int firstid, lastid;
    int x0, x1, y0, y1;
};
constexpr int artworkpiececount = 8;
extern const artworkpiece artworkpieces[artworkpiececount];

// Size of the base artwork and the row boundaries of its three bands.
constexpr int basewidth = 736;
constexpr int baseheight = 668;
constexpr int basetitlerows = 112;   // rows 0..111: title band
constexpr int basebottomrow = 528;   // rows 528..667: knob-label band
constexpr int basejpfirstrow = 501;  // base_jp holds rows 501..667
