#pragma once

#include "canvas.h"
#include "lettering.h"
#include "pngout.h"

#include <string>

// Where the generator writes: resources/ and the generated source files.
struct outputs
{
    std::string resources;   // .../resources/
    std::string root;        // repository root, for generated tables
};

void makebase (const outputs& out);
void makepaper (const outputs& out);
void makehands (const outputs& out);
void makeoverlay (const outputs& out);
void makecurvelabels (const outputs& out);
void makenone (const outputs& out);
void makefonts (const outputs& out);

// The eight curve names by curve id, as the tabs and the chooser print them.
extern const char* const curvenames_en[8];
extern const char* const curvenames_jp[8];
