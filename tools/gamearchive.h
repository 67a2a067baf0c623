#pragma once

#include "arcwriter.h"

// An archive laid out as a game's large one: count entries spread over areas × zones folders
// two levels deep ("data\area7\zone12\..."), a few at the top; names with the extensions of
// textures, sounds and text, every fifth without one; each entry's data beginning as its kind
// begins (those without an extension too), 256 to 4351 bytes long.
ArcWriter gameArchive(int count, int areas, int zones);
