// The pages of the radio: main menu, headset note, station list and its
// menu, and the tuning frame with the frequency digits, scale and pointer.
#include "radio_screen.h"

#include "list_menu.h"
#include "radio_pages.h"
#include "radio_state.h"
#include "sound_screen.h"
#include "station_store.h"

#include <cstdio>
#include <cstring>
#include <string>

SDL_Surface *fm_pic = nullptr, *bottom_background = nullptr, *select_pic1 = nullptr, *select_pic0 = nullptr;
SDL_Surface *speaker = nullptr, *point = nullptr;
SDL_Surface *figure[10] = {};
SDL_Surface *sub_background = nullptr, *sub_focus = nullptr;

// Only in-band slots get a row, so row and slot numbers differ once a slot is skipped.
// fm_draw_station_list() rebuilds both arrays together.
char list_row_text[40][20] = {};
unsigned char list_slot_of_row[40] = {};

namespace {

// A row's place must match its RadioText value, because radio_text() indexes with it. An id added
// without its row would leave null pointers here.
const char *const TEXTS[TEXT_COUNT][5] = {
    {"收音机", "Radio", "ラジオ", "Radio de", "Радио"},
    {"收听电台", "Listen radio", "ラジオを聴く", "Escuchar la radio", "Слушать радио"},
    {"电台列表", "Station list", "駅リスト", "Lista de emisoras", "Список станций"},
    {"更新电台列表", "Updated station list", "局のリストを更新", "Lista actualizada de la estación",
     "Обновить список станций"},
    {"电台", "Station", "ラジオ", "Radio de", "Станция"},
    {"手动调节", "Manual adjust", "マニュアル", "Ajuste manual", "Ручной поиск"},
    {"删除", "Delete", "削除", "Eliminar", "Удалить"},
    {"自动搜索", "Auto Search", "自動検索", "Automática", "Авто поиск"},
    {"正在搜索电台...", "Searching for Radio...", "ラジオを検索...", "Búsqueda de radio...", "Поиск"},
    {"无电台信息", "No Radio Information", "のラジオ情報", "No hay información de Radio", "Список пуст"},
    {"请连接耳机!", "Connect the headset!", "ヘッドセットを接続!", "Conectar el auricular!", "Подключите наушники!"},
    {"未找到收音机!", "No radio tuner found!", "ラジオが見つかりません!", "No se encuentra la radio!",
     "Радио не найдено!"},
};

const char *const HEADSET_NOTE = "/usr/local/apps/fm/resource/fm/hp_note_bk.png";
const SDL_Color WHITE = {255, 255, 255, 0};

constexpr int DIGITS_Y = 120, DIGIT_FRAME_Y = 93, POINTER_Y = 212, SCALE_Y = 200;
constexpr int LABEL_X = 20, LABEL_Y = 130;

// The frequency's digits in kHz, each 0 to 9 whatever the value.
int digit_of(int khz, int divisor)
{
    // The remainder keeps the sign of khz, so a negative value gives 0 to -9 and is turned round;
    // figure[] can then be indexed without a check. For 87500 and divisor 1000: 87 % 10 = 7.
    int d = (khz / divisor) % 10;
    return d < 0 ? -d : d;
}

void draw_digit(int x, int d) { sdl_draw_pic(x, DIGITS_Y, figure[d], screen); }

// Works whether char is signed or not: bytes from 0x80 up are either negative or above 0x7E, and
// both become a space. A zero byte does too, so it cannot cut a label short.
char shown(char c) { return c >= 0x20 && c < 0x7F ? c : ' '; }

// What the tuning frame draws the same every time (background, frame, scale
// and the fixed texts), composed once: the search thread draws the frame for
// every channel, and two full-screen blends each time cost it more than the
// rest of its step. None of the parts drawn on top overlaps the fixed texts.
SDL_Surface *tuning_frame = nullptr;

// Draws straight into the screen surface without a flip. lang_value and text_color must be set
// before fm_load_pictures() runs, since the copy taken there keeps the texts as they were drawn.
void draw_fixed_frame()
{
    sdl_draw_pic(0, 0, background, screen);
    sdl_draw_pic(0, 0, fm_pic, screen);
    sdl_draw_pic(0, SCALE_Y, bottom_background, screen);
    sdlDrawText(60, 0, lang_value == 4 ? "Стерео" : "STEREO", text_color);
    sdlDrawText(60, 30, radio_text(TEXT_STATION), text_color);
    sdlDrawText(420, 130, "MHz", text_color);
}

}  // namespace

const char *radio_text(RadioText id) { return fm_text(TEXTS[id]); }

void fm_load_pictures()
{
    fm_load_menu_pictures(check_file() == 0 ? RADIO_BACKGROUND : nullptr);
    fm_pic = fm_load_picture("fm_big.png");
    bottom_background = fm_load_picture("select_tiao.png");
    select_pic1 = fm_load_picture("select_kuang.png");
    select_pic0 = fm_load_picture("select_kuang2.png");
    speaker = fm_load_picture("AudioSpeaker.png");
    point = fm_load_picture("point.png");
    for (int d = 0; d < 10; ++d)
        figure[d] = fm_load_picture((std::to_string(d) + ".png").c_str());
    sub_background = fm_load_picture("sub_bk.png");
    sub_focus = fm_load_picture("sub_item.png");
    if (screen) {
        // Comes after the loads because it needs their pictures. The screen surface serves as the
        // canvas and is then copied; if the copy fails, tuning_frame stays null and
        // fm_draw_tuning_frame() composes the parts on each call.
        draw_fixed_frame();
        tuning_frame = SDL_DisplayFormat(screen);
    }
}

void fm_free_pictures()
{
    fm_free_menu_pictures();
    // A picture added to fm_load_pictures() must be added here as well. tuning_frame is a surface
    // of its own, not an alias of screen, so it is released with the others.
    for (SDL_Surface **p : {&fm_pic, &bottom_background, &select_pic1, &select_pic0, &speaker, &point,
                            &sub_background, &sub_focus, &tuning_frame})
        fm_free_picture(*p);
    for (SDL_Surface *&d : figure)
        fm_free_picture(d);
}

void fm_draw_main_menu(int focus)
{
    fm_draw_menu_frame(focus, radio_text(TEXT_RADIO));
    fm_draw_menu_row(0, radio_text(TEXT_LISTEN));
    fm_draw_menu_row(1, radio_text(TEXT_STATION_LIST));
    fm_draw_menu_row(2, radio_text(TEXT_UPDATE_LIST));
    sdlFlipScreen();
}

void fm_draw_hp_note()
{
    // Painted over whatever page the surface holds, with no background first, unlike
    // fm_draw_no_tuner().
    sdlDrawPicture(140, 96, HEADSET_NOTE, 1);
    sdlDrawText_alignment(0, 126, radio_text(TEXT_CONNECT_HEADSET), text_color);
    sdlFlipScreen();
}

void fm_draw_no_tuner()
{
    sdl_draw_pic(0, 0, background, screen);
    sdlDrawText_alignment(0, NO_TUNER_Y, radio_text(TEXT_NO_TUNER), text_color);
    sdlFlipScreen();
}

void fm_list_row_text(char out[20], const char label[4], int khz)
{
    int mhz = khz / 1000;
    // 101700 gives mhz 101 and the hundreds digit '1'; 87500 gives 87 and a space, which keeps the
    // decimal points in one column. Anything below 100 kHz is cut off, not rounded. The text is
    // ten characters, well within the 20.
    char hundreds = mhz >= 100 ? char('0' + digit_of(khz, 100000)) : ' ';
    snprintf(out, 20, "%c%c%c%c %c%d%d.%d", shown(label[0]), shown(label[1]), shown(label[2]), shown(label[3]),
             hundreds, digit_of(khz, 10000), digit_of(khz, 1000), digit_of(khz, 100));
}

void fm_draw_station_list()
{
    // No focus row is passed, because the focus is only certain once the rows are counted; the
    // loop below draws its bar itself.
    fm_draw_menu_frame(-1, radio_text(TEXT_STATION_LIST));
    // Must run before the rows are built, as they copy the labels.
    fmSetChannelName();
    int rows = 0;
    for (int slot = 0; slot < FM_LIST_COUNT; ++slot) {
        if (!fm_in_band(pstInternalFmList[slot].freq))
            continue;
        // With slots 0 and 2 in the band and slot 1 outside it, the map starts 0, 2, so an action
        // on row 1 must go to slot 2.
        list_slot_of_row[rows] = static_cast<unsigned char>(slot);
        fm_list_row_text(list_row_text[rows], pstInternalFmList[slot].ch_label, pstInternalFmList[slot].freq);
        ++rows;
    }
    SetMenuCount(rows);
    if (rows == 0) {
        sdlDrawText_alignment(0, 110, radio_text(TEXT_NO_STATION), text_color);
        sdlFlipScreen();
        return;
    }
    // A focus left from a longer list would name a row that is gone.
    if (menu_cur >= rows || menu_cur < 0) {
        // Moves to the last row and scrolls so that it stands at the bottom of the view, or to the
        // top when all rows fit. With 3 rows left and a focus of 3, menu_cur becomes 2.
        menu_cur = rows - 1;
        menu_top = menu_cur > MENU_ROWS_IN_VIEW - 1 ? menu_cur - (MENU_ROWS_IN_VIEW - 1) : 0;
    }
    for (int row = menu_top; row < rows; ++row) {
        // The added 1 leaves the first row's height to the title.
        int y = MENU_ROW_HEIGHT * (row - menu_top + 1);
        if (row == menu_cur)
            sdl_draw_pic(0, y, focus_background, screen);
        sdlDrawText(0, y, list_row_text[row], text_color);
    }
    sdlFlipScreen();
}

void fm_draw_station_menu(int option)
{
    fm_draw_menu_frame(option, radio_text(TEXT_STATION_LIST));
    fm_draw_menu_row(0, radio_text(TEXT_LISTEN));
    fm_draw_menu_row(1, radio_text(TEXT_DELETE));
    sdlFlipScreen();
}

int fm_pointer_x(int khz)
{
    // Counted in 100 kHz channels. An empty or reversed band would divide by zero below, so the
    // pointer then rests at the scale's left end.
    int range = (max_freq - min_freq) / 100;
    if (range <= 0)
        return 31;
    // Maps min_freq to x 31 and max_freq to 437, dividing once at the end to lose the least. In a
    // band of 87000 to 108000, range is 210 and 97500 lies 105 channels in: (6510 + 42630) / 210 =
    // 234. A frequency outside the band is not clamped.
    return (range * 31 + ((khz - min_freq) / 100) * 406) / range;
}

void fm_draw_tuning_frame(int khz)
{
    // The copy covers the old pointer, digits and label, so callers draw their changing parts
    // afterwards, on every redraw.
    if (tuning_frame)
        sdl_draw_pic(0, 0, tuning_frame, screen);
    else
        draw_fixed_frame();
    fm_draw_battery();
    sdl_draw_pic(fm_pointer_x(khz), POINTER_Y, select_pic1, screen);
}

void fm_draw_freq_digits(int khz)
{
    // Five characters start at x 140 and four at 160, which keeps both forms roughly centred. The
    // positions must stay in step with fm_digit_frame_x().
    if (khz >= 100000) {
        draw_digit(140, digit_of(khz, 100000));
        draw_digit(180, digit_of(khz, 10000));
        draw_digit(220, digit_of(khz, 1000));
        sdl_draw_pic(260, DIGITS_Y, point, screen);
        draw_digit(280, digit_of(khz, 100));
    } else {
        draw_digit(160, digit_of(khz, 10000));
        draw_digit(200, digit_of(khz, 1000));
        sdl_draw_pic(240, DIGITS_Y, point, screen);
        draw_digit(260, digit_of(khz, 100));
    }
}

int fm_digit_frame_x(int khz, int digit)
{
    // Indexed like adjust_digit: tenths, tens, units. Each x is 14 left of its digit in
    // fm_draw_freq_digits(), for example 146 for the tens at 160. The hundreds digit has no frame,
    // as no step changes it directly.
    static const int below_100[3] = {246, 146, 186}, from_100[3] = {266, 166, 206};
    int d = digit >= 0 && digit < 3 ? digit : 0;
    return khz >= 100000 ? from_100[d] : below_100[d];
}

void fm_draw_digit_frame(int khz, int digit)
{
    sdl_draw_pic(fm_digit_frame_x(khz, digit), DIGIT_FRAME_Y, select_pic0, screen);
}

void fm_draw_channel_number(int number)
{
    char text[8];
    // Only the last two digits are kept: 7 gives "CH07" and 123 gives "CH23", so the text always
    // fits.
    snprintf(text, sizeof text, "CH%d%d", digit_of(number, 10), digit_of(number, 1));
    sdlDrawText(LABEL_X, LABEL_Y, text, text_color);
}

void fm_draw_listen_page(int khz)
{
    fm_draw_tuning_frame(khz);
    sdl_draw_pic(430, 27, speaker, screen);
    char volume[16];
    snprintf(volume, sizeof volume, "%2d", fmGetVolume());
    sdlDrawText(450, 25, volume, &WHITE);
    // The index may name no usable slot, and then the label is left out rather than read.
    if (fm_slot_valid(nFmListCurIndex)) {
        const char *label = pstInternalFmList[nFmListCurIndex].ch_label;
        // The fifth character ends the string here, so the label itself needs no terminator.
        char text[5] = {shown(label[0]), shown(label[1]), shown(label[2]), shown(label[3]), '\0'};
        sdlDrawText(LABEL_X, LABEL_Y, text, text_color);
    }
    fm_draw_freq_digits(khz);
    if (adjust_mode == 1) {
        sdlDrawText_alignment(0, 80, radio_text(TEXT_MANUAL), text_color);
        fm_draw_digit_frame(khz, adjust_digit);
    }
    sdlFlipScreen();
}

int fm_freq_step(int khz, int digit, bool up)
{
    // The same digit order as fm_digit_frame_x(), with the same fallback to tenths, so the framed
    // digit is the one that moves.
    static const int steps[3] = {100, 10000, 1000};
    int step = steps[digit >= 0 && digit < 3 ? digit : 0];
    // A step past an end lands exactly on the other end and drops the excess: with max_freq
    // 108000, 107500 plus 1000 gives min_freq. A frequency that starts in the band therefore stays
    // in it.
    if (up)
        return khz + step > max_freq ? min_freq : khz + step;
    return khz - step < min_freq ? max_freq : khz - step;
}
