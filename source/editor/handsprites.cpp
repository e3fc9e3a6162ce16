/*
 * Defines a constant table of handentries rows with six integers each.
 */
#include "source/editor/sprites.h"
const int handsprites[handentries][6] = {};
