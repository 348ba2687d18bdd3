// The firmware updater: checks that the whole image set is in the memory
// folder and that the battery holds enough charge, asks the user, writes the
// five images to the card, shows how many reached it and waits for RESET.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

extern SDL_Event event;
extern TTF_Font *sfont;
extern int local;  // the interface language

// Sets each presence flag from an existence test of its image.
void check_file();

// Every pause of the program goes through this (tests shorten the pauses and
// press keys meanwhile).
extern void (*updater_sleep)(Uint32 ms);
// Called once the count screen is up, when set (tests look at the screen
// then). The program stays on that screen, reading no key, until a quit.
extern void (*updater_at_end)();

// The whole program; its exit status.
int updater_main();
