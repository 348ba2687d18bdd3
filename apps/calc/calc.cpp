#include "calc.h"

#include "event_poll.h"
#include "sound_screen.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char display[20] = "0";
double valHolder1 = 0, valHolder2 = 0, tmpValue = 0, memory = 0;
int memorySet = 0;
int calcFunc = 0;
int inputStatus = 0;
int hasDecimal = 0;
Uint8 cursorX = 0, cursorY = 0;
SDL_Surface *image_calc = nullptr, *image_vfont = nullptr;

namespace {

struct Button {
    int x, y;
    const char *label;
};

// "+" is there twice: one tall key over rows 3 and 4.
const Button buttons[] = {
    {0, 0, "HMS"}, {1, 0, "M+"}, {2, 0, "M-"}, {3, 0, "MR"}, {4, 0, "MC"}, {5, 0, "GT"},
    {0, 1, "AC"},  {1, 1, "7"},  {2, 1, "8"},  {3, 1, "9"},  {4, 1, "%"},  {5, 1, "SQ"},
    {0, 2, "+-"},  {1, 2, "4"},  {2, 2, "5"},  {3, 2, "6"},  {4, 2, "*"},  {5, 2, "/"},
    {0, 3, ">"},   {1, 3, "1"},  {2, 3, "2"},  {3, 3, "3"},  {4, 3, "+"},  {5, 3, "-"},
    {0, 4, "C"},   {1, 4, "0"},  {2, 4, "00"}, {3, 4, "."},  {4, 4, "+"},  {5, 4, "="},
    {-1, -1, ""},
};

constexpr int COLUMNS = 6, ROWS = 5;
constexpr int GLYPH_W = 10, GLYPH_H = 16;
constexpr int DISPLAY_RIGHT = 220, DISPLAY_Y = 40;
constexpr int MARK_X = 95, MARK_Y = 32;
constexpr size_t ENTRY_MAX = 11;  // an entry grows only while at most this long

// The value behind a result on the display. "%g" keeps six digits, so a
// result read back from its text would lose the rest in the next step; while
// the display holds the text of a result unchanged, its value is this one.
double shownValue = 0;
bool showsValue = false;

void set_display(const char *text)
{
    snprintf(display, sizeof display, "%s", text);
    showsValue = false;
}

void show_value(double v)
{
    snprintf(display, sizeof display, "%g", v);
    shownValue = v;
    showsValue = true;
}

void append_display(const char *text)
{
    strncat(display, text, sizeof display - strlen(display) - 1);
    showsValue = false;
}

double displayed_number() { return showsValue ? shownValue : strtod(display, nullptr); }

int operation_of(const char *label)
{
    static const char *const ops[] = {"+", "-", "*", "/"};
    for (int i = 0; i < 4; ++i)
        if (strcmp(label, ops[i]) == 0)
            return i + 1;
    return 0;
}

void digit_key(const char *label)
{
    if (inputStatus) {
        // A new number replaces what is shown whatever its length; only an
        // entry being typed is held to its length.
        if (strlen(display) <= ENTRY_MAX)
            append_display(label);
    } else if (strcmp(label, "0") != 0) {
        set_display(label);
        inputStatus = -1;
    }
}

void point_key()
{
    if (hasDecimal)
        return;
    if (!inputStatus || display[0] == '\0' || strcmp(display, "0") == 0) {
        // Not typing: the point starts a new number instead of joining the
        // result shown.
        set_display("0.");
    } else if (strlen(display) > ENTRY_MAX) {
        return;
    } else if (!strchr(display, '.')) {
        // A root shown while typing has its point already.
        append_display(".");
    }
    hasDecimal = -1;
    inputStatus = -1;
}

}  // namespace

int Init_Screen()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
        return 1;
    }
    screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (!screen) {
        fprintf(stderr, "Couldn't set video mode: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    return 0;
}

namespace {

// Only a regular file is read: a FIFO or a device in a picture's place
// would hold the start-up for ever. The pictures are BMP files, which SDL
// reads itself: the calculator needs no SDL_image.
SDL_Surface *load_bitmap(const char *file)
{
    SDL_ClearError();
    SDL_RWops *rw = open_resource_file(file);
    SDL_Surface *s = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
    if (!s) {
        const char *why = SDL_GetError();
        fprintf(stderr, "Couldn't load %s: %s\n", file, why[0] ? why : "no such picture file");
    }
    return s;
}

}  // namespace

void Init_Vfont()
{
    image_vfont = load_bitmap("font10x16.bmp");
    if (image_vfont)
        SDL_SetColorKey(image_vfont, SDL_SRCCOLORKEY, SDL_MapRGB(image_vfont->format, 255, 255, 255));
}

void Init_Calc() { image_calc = load_bitmap("calc.bmp"); }

void draw_text(SDL_Surface *surface, int x, int y, const char *text)
{
    for (int i = 0; text[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        SDL_Rect glyph = {Sint16((c & 15) * GLYPH_W), Sint16((c >> 4) * GLYPH_H), GLYPH_W, GLYPH_H};
        SDL_Rect at = {Sint16(x + GLYPH_W * i), Sint16(y), 0, 0};
        if (SDL_BlitSurface(image_vfont, &glyph, surface, &at) < 0)
            fprintf(stderr, "BlitSurface error: %s\n", SDL_GetError());
    }
}

void Draw_Calc()
{
    if (image_calc) {
        SDL_Rect at = {Sint16((screen->w - image_calc->w) / 2), 0, 0, 0};
        SDL_BlitSurface(image_calc, nullptr, screen, &at);
    }
    draw_text(screen, DISPLAY_RIGHT - GLYPH_W * int(strlen(display)), DISPLAY_Y, display);
    if (memorySet)
        draw_text(screen, MARK_X, MARK_Y, "m");
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    // The pointer is the selection; the program draws no mark of its own.
    SDL_WarpMouse(Uint16(85 + 30 * cursorX), Uint16(113 + 27 * cursorY));
}

const char *Find_Button(int column, int row)
{
    for (const Button *b = buttons; b->x != -1; ++b)
        if (b->x == column && b->y == row)
            return b->label;
    return "";
}

bool Key_Down(SDLKey key)
{
    switch (key) {
    case SDLK_UP:
        cursorY = Uint8((cursorY + ROWS - 1) % ROWS);
        break;
    case SDLK_DOWN:
        cursorY = Uint8((cursorY + 1) % ROWS);
        break;
    case SDLK_LEFT:
        cursorX = Uint8((cursorX + COLUMNS - 1) % COLUMNS);
        break;
    case SDLK_RIGHT:
        cursorX = Uint8((cursorX + 1) % COLUMNS);
        break;
    case SDLK_LCTRL:
        Calc_Key(Find_Button(cursorX, cursorY));
        break;
    case SDLK_ESCAPE:
        return true;
    default:
        break;
    }
    return false;
}

void CalculateTotals()
{
    double v = displayed_number();
    valHolder2 = v;
    switch (calcFunc) {
    case 0: valHolder1 = v; break;
    case 1: valHolder1 = valHolder1 + v; break;
    case 2: valHolder1 = valHolder1 - v; break;
    case 3: valHolder1 = valHolder1 * v; break;
    case 4: valHolder1 = valHolder1 / v; break;
    }
    show_value(valHolder1);
    inputStatus = 0;
}

void CalculatePercent()
{
    double v = displayed_number();
    valHolder2 = v;
    switch (calcFunc) {
    case 0: valHolder1 = v * 100; break;
    case 1: valHolder1 = valHolder1 + (valHolder1 / 100) * v; break;
    case 2: valHolder1 = valHolder1 + (valHolder1 / -100) * v; break;
    case 3: valHolder1 = (valHolder1 / 100) * v; break;
    case 4: valHolder1 = (valHolder1 / v) * 100; break;
    }
    show_value(valHolder1);
    inputStatus = 0;
}

void Calc_Key(const char *label)
{
    if (strcmp(label, "AC") == 0) {
        set_display("0");
        valHolder1 = valHolder2 = 0;
        calcFunc = 0;
        inputStatus = 0;
        hasDecimal = 0;
    } else if (strcmp(label, "C") == 0) {
        set_display("0");
        inputStatus = 0;
        hasDecimal = 0;
    } else if (strcmp(label, "SQ") == 0) {
        tmpValue = sqrt(displayed_number());
        show_value(tmpValue);
        hasDecimal = 0;
    } else if (strcmp(label, "MC") == 0) {
        memory = 0;
        memorySet = 0;
    } else if (strcmp(label, "M+") == 0) {
        tmpValue = displayed_number();
        memory += tmpValue;
        memorySet = -1;
    } else if (strcmp(label, "M-") == 0) {
        tmpValue = displayed_number();
        memory -= tmpValue;
        memorySet = -1;
    } else if (strcmp(label, "MR") == 0) {
        show_value(memory);
    } else if (strcmp(label, "+-") == 0) {
        tmpValue = -displayed_number();
        show_value(tmpValue);
    } else if (int op = operation_of(label)) {
        if (calcFunc) {
            CalculateTotals();
        } else {
            valHolder1 = displayed_number();
            set_display("");
        }
        calcFunc = op;
        hasDecimal = 0;
    } else if (strcmp(label, "%") == 0) {
        if (calcFunc)
            CalculatePercent();
        calcFunc = 0;
        hasDecimal = 0;
    } else if (strcmp(label, "=") == 0) {
        CalculateTotals();
        calcFunc = 0;
        hasDecimal = 0;
    } else if (isdigit(static_cast<unsigned char>(label[0]))) {
        digit_key(label);
    } else if (strcmp(label, ".") == 0) {
        point_key();
    }
}

void calc_reset()
{
    set_display("0");
    valHolder1 = valHolder2 = tmpValue = memory = 0;
    memorySet = calcFunc = inputStatus = hasDecimal = 0;
    cursorX = cursorY = 0;
    shownValue = 0;
}

int calc_main()
{
    calc_reset();
    if (Init_Screen() != 0)
        return 1;
    Init_Vfont();
    Init_Calc();
    Draw_Calc();
    // Nothing is due but the next event: the wait sleeps until one comes.
    constexpr Uint32 IDLE_WAIT_MS = 60 * 1000;
    for (;;) {
        SDL_Event event;
        if (!poll_event_until(&event, SDL_GetTicks() + IDLE_WAIT_MS))
            continue;
        if (event.type == SDL_QUIT)
            break;
        if (event.type == SDL_KEYDOWN && Key_Down(event.key.keysym.sym))
            break;
        Draw_Calc();
    }
    SDL_FreeSurface(image_calc);
    SDL_FreeSurface(image_vfont);
    image_calc = image_vfont = nullptr;
    SDL_Quit();
    screen = nullptr;
    return 0;
}
