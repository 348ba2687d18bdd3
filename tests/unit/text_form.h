// The form of the text converters and the detection that a test built
// against both is linked with: the player's form's target defines
// TESLI_PLAYER_FORM for its users. TEXT_FORM_SUITE names each form's suite,
// so that the two test programs' cases keep names of their own.
#pragma once

#ifdef TESLI_PLAYER_FORM
#include "program.h"
constexpr bool kPlayerForm = true;
#define TEXT_FORM_SUITE(library, player) player
#else
#include "tesli/areacode.h"
constexpr bool kPlayerForm = false;
#define TEXT_FORM_SUITE(library, player) library
#endif
