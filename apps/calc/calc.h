// The pocket calculator: a keypad picture on a 320 x 240 screen, a selection
// moved over its 6 x 5 keys with the arrow keys and pressed with [A], and a
// display line drawn with a bitmap font. Double-precision numbers, one pending
// operation applied in the order keyed, percent, square root and a memory.
#pragma once

#include <SDL.h>

extern char display[20];  // the text shown: the entry or the last result
extern double valHolder1, valHolder2, tmpValue, memory;
extern int memorySet;    // non-zero: the memory mark is shown
extern int calcFunc;     // pending operation: 0 none, 1 add, 2 subtract, 3 multiply, 4 divide
extern int inputStatus;  // non-zero while a number is being typed
extern int hasDecimal;   // non-zero once the entry has its point
extern Uint8 cursorX, cursorY;
extern SDL_Surface *image_calc, *image_vfont;

// Video; 0, or 1 after its message when SDL or the video mode fails.
int Init_Screen();
// The pictures, from the current directory; a missing one is reported and
// left out of the drawing.
void Init_Vfont();
void Init_Calc();
void Draw_Calc();
// Each character of `text` as its 10 x 16 glyph, the i-th at (x + 10 i, y).
void draw_text(SDL_Surface *surface, int x, int y, const char *text);
// The label of the key at (column, row), "" where there is none.
const char *Find_Button(int column, int row);
// One key press; true for the leave key.
bool Key_Down(SDLKey key);
void Calc_Key(const char *label);
void CalculateTotals();
void CalculatePercent();

// Every variable back to its start value (pictures and screen excepted).
void calc_reset();
// The whole program; its exit status.
int calc_main();
