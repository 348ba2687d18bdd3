/*
 * Shows a full-screen menu and starts other programs from it, with a file browser, a settings
 * editor, a key legend and a picture page beside the grid. home_main loops over events: key turns
 * an SDL key into a Key and hands it to the page's own handler, which changes the shared Home
 * state, and draw then paints the whole frame from that state. A program runs through run_program,
 * which blocks until it ends, except for one background watcher that the loop reaps later. Sound
 * is closed before a program starts and opened again after, and the settings file is re-read once
 * a waited program has ended.
 */
#include "home.h"

#include "battery_tick.h"
#include "battery_volume.h"
#include "event_poll.h"
#include "file_list.h"
#include "home_programs.h"
#include "home_texts.h"
#include "kernel_controls.h"
#include "kernel_records.h"
#include "launcher_file.h"
#include "program.h"
#include "regular_file.h"
#include "settings.h"
#include "sound_screen.h"

#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// ---- Layout ----

constexpr int GRID_COLUMNS = 6;
// Six cells of 80 fill the 480 pixel width. Three rows of 72 from 30 end at 246, and eight list
// rows of 26 from 34 end at 242, both just above the footer at 250.
constexpr int CELL_W = 80, CELL_H = 72, GRID_TOP = 30;
constexpr int ROWS_PER_PAGE = 8, ROW_H = 26, LIST_TOP = 34;
constexpr int FOOTER_Y = 250;

const SDL_Color AMBER = {255, 178, 84, 0};
const SDL_Color DIM = {170, 180, 200, 0};

enum Page { PAGE_GRID, PAGE_FILES, PAGE_SETTINGS, PAGE_HELP, PAGE_PICTURE };

// ---- State ----

struct Home {
    // Kept equal to what launcher_read last returned; edits go into the separate copy below until
    // the settings page is left.
    LauncherSettings settings;  // as the programs read them
    int language = LANG_CHINESE;
    SDL_Surface *wallpaper = nullptr;
    // A cache by name that owns its surfaces until home_main ends. A null entry records a failed
    // load.
    std::map<std::string, SDL_Surface *> pictures;
    TTF_Font *font = nullptr, *small = nullptr, *tiny = nullptr;

    Page page = PAGE_GRID;
    int focus = 0;  // the grid's place
    std::string message;  // a dialog over the page; any key closes it
    std::string status;   // the footer's last line, until the next key

    // The browser: the roots, or a folder read once.
    bool at_roots = true;
    // Holds the folder last read even after the browser has gone back to the roots, so at_roots
    // has to be checked before this is used.
    FileList list;
    int row = 0;
    // One entry is pushed for each folder entered and popped for each step back. Only the row is
    // used on the way back; the folder comes from file_list_parent.
    std::vector<std::pair<std::string, int>> trail;  // folders above, with the row chosen there

    // The settings page: the edited copy and its choices.
    LauncherSettings edit;
    int setting = 0;
    std::vector<std::string> backgrounds, click_sets;

    SDL_Surface *picture = nullptr;  // the framebuffer, after pwrshow
    int battery = 0;                 // the last reading shown
    SDL_Surface *gauge[3] = {};      // the player's gauge: empty, full, charging
    // -1 when there is none. The code tests for above 0 before it passes this to kill or waitpid.
    pid_t background_pid = -1;       // usbwatch while it runs
};

Home home;

const char *tr(Text t) { return t[home.language]; }

// ---- Pictures and text ----

SDL_Surface *home_picture(const std::string &name)
{
    auto it = home.pictures.find(name);
    if (it != home.pictures.end())
        return it->second;
    // The home's own pictures lie in the build, beside the program (a host
    // path: the home never runs on the device).
    std::string path = std::string(VX31_HOME_RES) + "/" + name + ".png";
    SDL_Surface *loaded = IMG_Load(path.c_str()), *converted = nullptr;
    if (loaded) {
        converted = SDL_DisplayFormatAlpha(loaded);
        SDL_FreeSurface(loaded);
    } else {
        printf("failed load to %s\n", path.c_str());
    }
    // A null is stored too, so a missing picture is looked for and reported once and not at each
    // redraw.
    home.pictures[name] = converted;
    return converted;
}

void put(const std::string &name, int x, int y)
{
    if (SDL_Surface *s = home_picture(name))
        sdl_draw_pic(x, y, s, screen);
}

int text_width(TTF_Font *font, const std::string &text)
{
    // The width is 0 without a font or on a failed measurement, which callers take as text that
    // fits, so nothing is shortened then.
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

// Text at (x, y); align 0 left, 1 centred on x, 2 right-aligned at x.
void text(TTF_Font *font, const std::string &s, int x, int y, const SDL_Color &colour, int align = 0)
{
    if (!font || s.empty())
        return;
    // A new surface is rendered for each call and freed below; only pictures are cached.
    SDL_Surface *t = TTF_RenderUTF8_Blended(font, s.c_str(), colour);
    if (!t)
        return;
    if (align == 1)
        x -= t->w / 2;
    else if (align == 2)
        x -= t->w;
    sdl_draw_pic(x, y, t, screen);
    SDL_FreeSurface(t);
}

const SDL_Color &ink() { return *get_sys_text_color(); }

// ---- Settings ----

// The home's own wallpapers among the launcher's on the board, so that the
// settings page has more than one to offer; a file already there stays.
void put_wallpapers()
{
    for (const char *name : {"vx31_dawn.png", "vx31_night.png"}) {
        std::string target = std::string("/usr/local/dmenu/wallpapers/") + name;
        struct stat st;
        if (kc_stat(target.c_str(), &st) == 0)
            continue;
        FILE *in = fopen((std::string(VX31_HOME_RES) + "/wallpapers/" + name).c_str(), "rb");
        if (!in)
            continue;
        std::vector<unsigned char> bytes;
        unsigned char block[8192];
        size_t got;
        while ((got = fread(block, 1, sizeof block, in)) > 0)
            bytes.insert(bytes.end(), block, block + got);
        fclose(in);
        // O_EXCL makes the open fail if the name has appeared since the check above, so an
        // existing file is never overwritten, and O_NOFOLLOW refuses a symbolic link.
        int fd = kc_open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            continue;
        bool ok = write_all(fd, bytes.data(), bytes.size());
        kc_close(fd);
        // A half-written file has to go: the check at the top of the loop would find it at the
        // next start and leave it as it is.
        if (!ok)
            kc_unlink(target.c_str());
    }
}

// Returns full paths of either the subfolders, each with a closing slash, or the files with the
// given extension. An unreadable folder gives an empty list. The extension may be null only when
// folders are asked for, since the file branch compares against it.
std::vector<std::string> folder_names(const char *folder, bool folders, const char *extension)
{
    std::vector<std::string> names;
    FileList list;
    if (file_list_read(&list, folder) != 0)
        return names;
    for (const FileEntry &e : list.entries) {
        bool is_folder = e.kind == FILE_FOLDER;
        size_t n = e.name.size(), m = extension ? strlen(extension) : 0;
        // The tail is compared without regard to case: "night.PNG" has 9 characters and ".png" has
        // 4, so the comparison starts at 5. Demanding n > m leaves out a file named just ".png".
        if (folders ? is_folder : (!is_folder && n > m && strcasecmp(e.name.c_str() + n - m, extension) == 0))
            names.push_back(std::string(folder) + "/" + e.name + (folders ? "/" : ""));
    }
    return names;
}

void open_fonts()
{
    const char *font = "/usr/share/fonts/vx31.ttf";
    home.font = load_font(font, 16);
    home.small = load_font(font, 13);
    home.tiny = load_font(font, 10);
    if (!home.font)
        printf("failed load to %s\n", font);
}

void close_fonts()
{
    for (TTF_Font **f : {&home.font, &home.small, &home.tiny})
        if (*f) {
            TTF_CloseFont(*f);
            *f = nullptr;
        }
}

// Takes the launcher's file as the programs will: after every program and
// after every save.
void reload_settings()
{
    // Sound must be closed when this is called, because it ends by opening it; run_program and
    // leave_settings see to that. The old wallpaper is freed before its pointer is replaced, and a
    // null from the load makes draw_frame fill the screen with a plain colour.
    home.settings = launcher_read();
    home.language = home.settings.language;
    if (home.wallpaper)
        SDL_FreeSurface(home.wallpaper);
    home.wallpaper = load_image(home.settings.background.c_str());
    sound_init();
}

// ---- Drawing ----

void draw_frame(const std::string &title, Text hint = nullptr)
{
    // The background covers the whole window, so each page starts from it and nothing of the
    // previous frame has to be erased.
    if (home.wallpaper)
        sdl_draw_pic(0, 0, home.wallpaper, screen);
    else
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 10, 14, 34));
    put("bar", 0, 0);
    text(home.font, title, 10, 5, ink());
    // The empty and full pictures are both required here, while the charging one is passed on even
    // if it is null.
    if (home.gauge[0] && home.gauge[1])
        draw_battery_gauge(home.battery, 440, 4, home.gauge[0], home.gauge[1], home.gauge[2], screen);
    if (home.background_pid > 0)
        text(home.tiny, std::string("USB: ") + tr(T_RUNNING), 430, 9, AMBER, 2);
    put("footer", 0, FOOTER_Y);
    if (hint)
        text(home.tiny, tr(hint), 470, FOOTER_Y + 6, DIM, 2);
}

void draw_grid()
{
    draw_frame(tr(T_TITLE), T_HINT_GRID);
    for (int i = 0; i < HOME_PLACE_COUNT; ++i) {
        // Place 7 has column 1 and row 1, which gives x = 80 and y = 30 + 72 = 102.
        int x = (i % GRID_COLUMNS) * CELL_W, y = GRID_TOP + (i / GRID_COLUMNS) * CELL_H;
        if (i == home.focus)
            put("focus", x + 2, y + 1);
        put(HOME_PLACES[i].picture, x + 16, y + 4);
        // A name too wide for its cell is cut; the footer shows it whole.
        std::string label = HOME_PLACES[i].names[home.language];
        if (text_width(home.tiny, label) > CELL_W - 4)
            label = display_name(label, 7);
        text(home.tiny, label, x + CELL_W / 2, y + 54, i == home.focus ? AMBER : ink(), 1);
        if (HOME_PLACES[i].action == HOME_BACKGROUND && home.background_pid > 0)
            put("running", x + 56, y + 4);
    }
    const HomePlace &p = HOME_PLACES[home.focus];
    // A status left by the last program takes the place of the focused name until a key clears it.
    std::string line = home.status.empty() ? std::string(p.names[home.language]) : home.status;
    text(home.small, line, 10, FOOTER_Y + 3, home.status.empty() ? ink() : AMBER);
}

const char *kind_picture(FileKind kind)
{
    switch (kind) {
    case FILE_FOLDER:
        return "row_folder";
    case FILE_PLAYABLE:
        return "row_music";
    case FILE_UPDATE_IMAGE:
        return "row_update";
    default:
        return "row_file";
    }
}

// The root list has two rows, drawn and opened from FILE_ROOTS by index. In a folder the count can
// be 0, which callers must allow for before they take a remainder by it or subtract 1.
int list_size() { return home.at_roots ? 2 : int(home.list.entries.size()); }

void draw_files()
{
    std::string title = tr(HOME_PLACES[13].names);
    draw_frame(home.at_roots ? title : title + "  " + display_name(home.list.folder, 40), T_HINT_FILES);
    int n = list_size();
    // The first row of the page that holds the chosen one: with row 19 and 8 rows a page this is
    // 16, and row 19 is drawn at 34 + 3 * 26 = 112.
    int first = file_list_page_of(home.row, ROWS_PER_PAGE) * ROWS_PER_PAGE;
    for (int i = first; i < n && i < first + ROWS_PER_PAGE; ++i) {
        int y = LIST_TOP + (i - first) * ROW_H;
        if (i == home.row)
            put("row_focus", 8, y - 2);
        std::string name;
        const char *pic;
        if (home.at_roots) {
            name = std::string(i == 0 ? tr(T_CARD) : tr(T_MEMORY)) + "  " + FILE_ROOTS[i];
            pic = "row_folder";
        } else {
            const FileEntry &e = home.list.entries[size_t(i)];
            name = display_name(e.name, 48);
            pic = kind_picture(e.kind);
        }
        put(pic, 14, y + 1);
        text(home.small, name, 42, y + 3, i == home.row ? AMBER : ink());
    }
    if (!home.at_roots && n == 0)
        text(home.small, tr(T_EMPTY), 42, LIST_TOP + 3, DIM);
    char footer[96];
    // The root list is a single page by definition; home.list may still describe the folder that
    // was left.
    int pages = home.at_roots ? 1 : file_list_pages(home.list, ROWS_PER_PAGE);
    snprintf(footer, sizeof footer, "%d / %d   %d %s", file_list_page_of(home.row, ROWS_PER_PAGE) + 1, pages, n,
             tr(T_FILES_COUNT));
    text(home.small, home.status.empty() ? footer : home.status, 10, FOOTER_Y + 3,
         home.status.empty() ? ink() : AMBER);
}

// The value shown in settings row `i`.
std::string setting_value(int i)
{
    const LauncherSettings &s = home.edit;
    auto base = [](const std::string &p) {
        std::string t = p;
        // Folder choices end in a slash, and the part after the last slash would be empty.
        // Stripped first, "a/sounds/soft/" gives "soft". A name with no slash comes out whole,
        // because npos + 1 is 0.
        while (!t.empty() && t.back() == '/')
            t.pop_back();
        return display_name(t.substr(t.rfind('/') + 1), 24);
    };
    switch (i) {
    case 0:
        return LANGUAGE_NAMES[s.language];
    case 1:
        return std::to_string(s.volume) + " %";
    case 2:
        return std::to_string(s.bright);
    case 3:
        // A delay of 0 or less is shown as the word for never, not as a number of seconds.
        return s.dimmer <= 0 ? tr(T_NEVER) : std::to_string(s.dimmer) + " s";
    case 4:
        return s.colour;
    case 5:
        return base(s.background);
    default:
        return base(s.sound);
    }
}

// The order is shared: setting_value, change_setting and the colour swatch in draw_settings all go
// by these row numbers, so a row moved here has to move there too.
const char *const *SETTING_LABELS[] = {T_LANGUAGE, T_VOLUME, T_BACKLIGHT, T_DIMMER, T_COLOUR, T_BACKGROUND, T_CLICKS};
constexpr int SETTING_COUNT = 7;

void draw_settings()
{
    // The page speaks the language being chosen.
    int saved = home.language;
    // tr and draw_frame read home.language, so it is swapped for the length of this drawing and
    // put back at the end. Without that, the choice would take effect before it is saved.
    home.language = home.edit.language;
    draw_frame(tr(HOME_PLACES[14].names), T_HINT_SETTINGS);
    for (int i = 0; i < SETTING_COUNT; ++i) {
        int y = LIST_TOP + i * 30;
        if (i == home.setting)
            put("row_focus", 8, y - 1);
        const SDL_Color &c = i == home.setting ? AMBER : ink();
        text(home.small, SETTING_LABELS[i][home.language], 24, y + 4, c);
        text(home.small, "<", 260, y + 4, DIM);
        text(home.small, setting_value(i), 364, y + 4, c, 1);
        text(home.small, ">", 462, y + 4, DIM, 2);
        if (i == 4) {
            // The parsed colour is allocated memory that belongs to this function, hence the free
            // after the swatch is filled.
            SDL_Color *sw = parse_color_string(home.edit.colour.c_str());
            SDL_Rect r = {280, Sint16(y + 6), 16, 14};
            SDL_FillRect(screen, &r, SDL_MapRGB(screen->format, sw->r, sw->g, sw->b));
            free(sw);
        }
    }
    text(home.small, home.status, 10, FOOTER_Y + 3, AMBER);
    home.language = saved;
}

void draw_help()
{
    draw_frame(tr(HOME_PLACES[15].names));
    put("panel", 8, 34);
    int y = 36;
    for (int i = 0; i < HELP_LINE_COUNT; ++i) {
        const HelpLine &line = HELP_LINES[i];
        // A line without a key is a heading: it is drawn in amber at the left edge and has no
        // second column.
        if (!line.key) {
            text(home.small, line.meaning[home.language], 20, y + 2, AMBER);
        } else {
            text(home.small, line.key, 24, y, ink());
            text(home.small, line.meaning[home.language], 210, y, DIM);
        }
        y += 17;
    }
}

void draw_message()
{
    put("dialog", 60, 86);
    // Long messages (a file name) are cut into lines of the dialog's width.
    std::vector<std::string> lines;
    std::string rest = home.message;
    // At most four lines are shown, and text left after the fourth is dropped. Since take never
    // goes below 1, each pass removes something and the loop ends.
    while (!rest.empty() && lines.size() < 4) {
        size_t take = rest.size();
        while (take > 1 && text_width(home.small, rest.substr(0, take)) > 330) {
            --take;
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to
            // where that character starts. With a two-byte letter at bytes 5 and 6, a cut at 6
            // becomes a cut at 5.
            while (take > 1 && (static_cast<unsigned char>(rest[take]) & 0xC0) == 0x80)
                --take;
        }
        lines.push_back(rest.substr(0, take));
        rest.erase(0, take);
    }
    // Lines are 18 pixels apart, so half a line each is taken off the middle of the 272 pixel
    // screen: one line starts at 127, four start at 100.
    int y = 136 - int(lines.size()) * 9;
    for (const std::string &l : lines) {
        text(home.small, l, 240, y, ink(), 1);
        y += 18;
    }
}

void draw()
{
    // Paints into the back of the frame first and the dialog last, so a message lies over
    // whichever page is current. The flip comes once everything is in place.
    switch (home.page) {
    case PAGE_GRID:
        draw_grid();
        break;
    case PAGE_FILES:
        draw_files();
        break;
    case PAGE_SETTINGS:
        draw_settings();
        break;
    case PAGE_HELP:
        draw_help();
        break;
    case PAGE_PICTURE:
        if (home.picture)
            sdl_draw_pic(0, 0, home.picture, screen);
        break;
    }
    if (!home.message.empty())
        draw_message();
    SDL_Flip(screen);
}

// ---- Programs ----

void on_child(int) { event_poll_wake(); }

// The board's record of its cable watcher, which board/ctl reads: a cable
// plugged in starts no second watcher, and a power cut ends this one too.
const char *const USBWATCH_PID = "/board/usbwatch.pid";

pid_t recorded_usbwatch()
{
    char *text = nullptr;
    long n = read_regular_file(USBWATCH_PID, &text, 32);
    // A missing, empty or non-numeric record counts as 0, meaning no watcher. Numbers of 0 or
    // below are refused as well, because kill would take them for a process group or for many
    // processes.
    long pid = n > 0 ? strtol(text, nullptr, 10) : 0;
    free(text);
    return pid > 0 ? pid_t(pid) : 0;
}

// A pid above 0 writes the record, and 0 removes it. Removal happens only while the file still
// names the home's own child, so a record written by someone else stays.
void record_usbwatch(pid_t pid)
{
    if (pid > 0) {
        if (FILE *f = kc_fopen(USBWATCH_PID, "w")) {
            fprintf(f, "%d\n", int(pid));
            fclose(f);
        }
    } else if (recorded_usbwatch() == home.background_pid) {
        kc_unlink(USBWATCH_PID);
    }
}

void end_background()
{
    // Call this only with background_pid above 0: with -1, kill would signal every process the
    // user is allowed to signal. The wait blocks until the child has ended and collects it, so no
    // zombie remains.
    kill(home.background_pid, SIGTERM);
    waitpid(home.background_pid, nullptr, 0);
    // This has to come before the pid is reset, since record_usbwatch compares the file with
    // background_pid.
    record_usbwatch(0);
    home.background_pid = -1;
}

void reap_background()
{
    // WNOHANG returns 0 while the child still runs, so the event loop can call this on each pass
    // without stopping. Only a return equal to the pid means that it has ended.
    if (home.background_pid > 0 && waitpid(home.background_pid, nullptr, WNOHANG) == home.background_pid) {
        record_usbwatch(0);
        home.background_pid = -1;
    }
}

// What pwrshow left in the framebuffer, as a picture of the window's size.
SDL_Surface *framebuffer_picture()
{
    int fd = kc_open("/dev/fb0", O_RDONLY);
    if (fd < 0)
        return nullptr;
    fb_var_screeninfo var = {};
    SDL_Surface *out = nullptr;
    // Sizes are bounded before memory is taken for them: the largest accepted screen, 2048 x 2048
    // at 32 bits, needs 16 MB. Other depths than 16 and 32 give no picture, as the masks below
    // cover just these two.
    if (kc_ioctl(fd, FBIOGET_VSCREENINFO, &var) == 0 && var.xres > 0 && var.xres <= 2048 && var.yres > 0 &&
        var.yres <= 2048 && (var.bits_per_pixel == 16 || var.bits_per_pixel == 32)) {
        // For 480 x 272 at 16 bits the pitch is 960 bytes and the size 261120.
        size_t pitch = size_t(var.xres) * var.bits_per_pixel / 8, size = pitch * var.yres;
        std::vector<unsigned char> pixels(size);
        // A short read counts as a failure, so a partly filled picture is never shown.
        if (read_up_to(fd, pixels.data(), size) == ssize_t(size)) {
            SDL_Surface *raw =
                var.bits_per_pixel == 16
                    ? SDL_CreateRGBSurfaceFrom(pixels.data(), int(var.xres), int(var.yres), 16, int(pitch), 0xF800,
                                               0x07E0, 0x001F, 0)
                    : SDL_CreateRGBSurfaceFrom(pixels.data(), int(var.xres), int(var.yres), 32, int(pitch),
                                               0xFF0000, 0xFF00, 0xFF, 0);
            if (raw) {
                // The raw surface only points into the pixels vector, which goes away at the end
                // of this block. The converted surface has its own memory and can be returned; the
                // caller frees it.
                out = SDL_DisplayFormat(raw);
                SDL_FreeSurface(raw);
            }
        }
    }
    kc_close(fd);
    return out;
}

// Key events that reached the home's window while a program had the screen
// are not the user's answer to the home.
void drop_stale_keys()
{
    // SDL_PeepEvents does not gather input itself, so the waiting events are pumped into the queue
    // first. The mask takes out key events alone and leaves quit and expose events for the main
    // loop.
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_EVENTMASK(SDL_KEYDOWN) | SDL_EVENTMASK(SDL_KEYUP)) > 0) {
    }
}

// Runs `args` through the board's runner and waits for it; the home's
// window stays open behind the program's own and is drawn again after it.
void run_program(const std::vector<std::string> &args, HomeAction action)
{
    // args must not be empty: the first element is the program's name, used for the messages too.
    // A background program returns at once with its pid kept, and others hold the home here until
    // they end.
    const std::string &name = args[0];
    if (action == HOME_BACKGROUND && home.background_pid > 0) {
        // Its place again: the watcher ends, as the cable's program would
        // when the user leaves it.
        end_background();
        return;
    }
    if (action == HOME_BACKGROUND) {
        pid_t other = recorded_usbwatch();
        // Signal 0 sends nothing and only asks whether the process exists, so a record left behind
        // by a dead watcher does not block a new one.
        if (other > 0 && kill(other, 0) == 0) {
            // board/ctl started one when the cable came in.
            home.message = name + " " + tr(T_ALREADY_RUNNING);
            return;
        }
    }
    // From here each way out opens sound again: directly after a failed or a background start, and
    // through reload_settings after a program that was waited for.
    sound_deinit();
    // Puts the home's buffered output ahead of whatever the program prints to the same stream.
    fflush(stdout);
    pid_t pid = home_spawn(args);
    if (pid < 0) {
        home.message = name + " " + tr(T_NO_RUNNER) + " (" + home_runner() + ")";
        sound_init();
        return;
    }
    if (action == HOME_BACKGROUND) {
        home.background_pid = pid;
        record_usbwatch(pid);
        sound_init();
        return;
    }
    int status = 0;
    // An interrupted wait is repeated. It names this one pid, so a watcher that ends meanwhile is
    // left for reap_background to collect.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    drop_stale_keys();
    reload_settings();
    // 127 is the shell's usual status for a command that was not found. It opens a dialog, while
    // other failures only fill the footer line.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        home.message = name + " " + tr(T_NOT_INSTALLED);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        home.status = name + " " + tr(T_ENDED) + " " + std::to_string(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        // The framebuffer is read only after an exit status of 0, because the branches above take
        // the failures and signals first.
        home.status = name + " " + tr(T_KILLED) + " " + std::to_string(WTERMSIG(status));
    } else if (action == HOME_FRAMEBUFFER) {
        // The picture of an earlier run is still held after its page is closed, so it is freed
        // before the new one replaces it.
        if (home.picture)
            SDL_FreeSurface(home.picture);
        home.picture = framebuffer_picture();
        if (home.picture)
            home.page = PAGE_PICTURE;
        else
            home.message = tr(T_NO_PICTURE);
    }
}

// ---- Pages ----

void open_folder(const std::string &folder)
{
    home.at_roots = false;
    // The old row belongs to the previous list and could lie beyond the end of this one.
    home.row = 0;
    if (file_list_read(&home.list, folder) != 0)
        home.status = tr(T_NO_FOLDER);
}

void files_back()
{
    if (home.at_roots) {
        home.page = PAGE_GRID;
        return;
    }
    // Worked out before open_folder replaces the list that it is taken from. An empty parent means
    // that the folder was a root, and the browser returns to the root list.
    std::string parent = file_list_parent(home.list.folder);
    int row = 0;
    if (!home.trail.empty()) {
        row = home.trail.back().second;
        home.trail.pop_back();
    }
    if (parent.empty()) {
        home.at_roots = true;
        home.row = row;
    } else {
        open_folder(parent);
        // The parent is read afresh and may have shrunk: a remembered row 9 in a folder that now
        // has 4 entries becomes 3, and in an empty one 0.
        home.row = std::min(row, std::max(0, list_size() - 1));
    }
}

void files_open()
{
    if (home.at_roots) {
        // The row is saved with an empty name, so that going back from a root chooses that root
        // again.
        home.trail.push_back({"", home.row});
        open_folder(FILE_ROOTS[home.row]);
        return;
    }
    if (home.list.entries.empty())
        return;
    size_t i = size_t(home.row);
    if (home.list.entries[i].kind == FILE_FOLDER) {
        home.trail.push_back({home.list.folder, home.row});
        open_folder(file_list_path(home.list, i));
        return;
    }
    std::vector<std::string> command = file_list_command(home.list, i);
    // An empty command means that there is no program for this kind of file, and the key does
    // nothing more.
    if (command.empty())
        return;
    run_program(command, HOME_RUN);
    // The folder may have changed meanwhile (a recording, an update).
    int row = home.row;
    file_list_read(&home.list, home.list.folder);
    home.row = std::min(row, std::max(0, list_size() - 1));
}

void open_settings()
{
    // The page works on a copy, so the values in force stay as they are until leave_settings
    // compares the two.
    home.edit = home.settings;
    home.setting = 0;
    home.backgrounds = folder_names("/usr/local/dmenu/wallpapers", false, ".png");
    home.click_sets = folder_names("/usr/local/dmenu/resources/sounds", true, nullptr);
    // What the file names now is always one of the choices.
    if (std::find(home.backgrounds.begin(), home.backgrounds.end(), home.edit.background) == home.backgrounds.end())
        home.backgrounds.insert(home.backgrounds.begin(), home.edit.background);
    // Besides keeping the present value selectable, this guarantees that the list is not empty,
    // which step_choice needs.
    if (std::find(home.click_sets.begin(), home.click_sets.end(), home.edit.sound) == home.click_sets.end())
        home.click_sets.insert(home.click_sets.begin(), home.edit.sound);
    home.page = PAGE_SETTINGS;
}

template <class T> void step_choice(T &value, const std::vector<T> &choices, int d)
{
    // Moves d places through the choices and wraps at both ends. A value that is not among them
    // counts as the first. The list must have at least one entry, as its size is the divisor
    // below.
    auto it = std::find(choices.begin(), choices.end(), value);
    int i = it == choices.end() ? 0 : int(it - choices.begin());
    int n = int(choices.size());
    // In C++ the remainder of a negative number is negative, so n is added before the second
    // remainder. With 7 delays, one step left from index 0 gives (-1 + 7) % 7 = 6, the last one.
    value = choices[size_t(((i + d) % n + n) % n)];
}

void change_setting(int d)
{
    // Built on the first call and kept: 21 values from 0 to 100 in steps of 5.
    static const std::vector<int> volumes = [] {
        std::vector<int> v;
        for (int i = 0; i <= 100; i += 5)
            v.push_back(i);
        return v;
    }();
    static const std::vector<int> levels = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    static const std::vector<int> delays = {0, 10, 15, 30, 60, 120, 300};
    static const std::vector<std::string> colours = {"#FFFFFF", "#00FF00", "#FFB254", "#80C8FF", "#FF6E6E", "#FFE066"};
    LauncherSettings &s = home.edit;
    switch (home.setting) {
    case 0:
        // Wraps over the five languages, so a step left from 0 gives 4. The number is also an
        // index into each table of texts and has to stay within 0 to 4.
        s.language = ((s.language + d) % 5 + 5) % 5;
        break;
    case 1:
        step_choice(s.volume, volumes, d);
        break;
    case 2:
        step_choice(s.bright, levels, d);
        break;
    case 3:
        step_choice(s.dimmer, delays, d);
        break;
    case 4:
        step_choice(s.colour, colours, d);
        break;
    case 5:
        step_choice(s.background, home.backgrounds, d);
        break;
    default:
        step_choice(s.sound, home.click_sets, d);
        break;
    }
}

// Two settings are equal when they would be written as the same text, so opening and leaving the
// page without a change causes no write.
bool same(const LauncherSettings &a, const LauncherSettings &b) { return launcher_text(a) == launcher_text(b); }

// Leaving the page saves what changed: drawn first, then written.
void leave_settings()
{
    home.page = PAGE_GRID;
    if (same(home.edit, home.settings))
        return;
    // Set early so that the grid drawn next already uses the new language while the save is still
    // to come.
    home.language = home.edit.language;
    draw();
    if (launcher_save(home.edit) != 0)
        home.message = tr(T_SAVE_FAILED);
    sound_deinit();
    // Read back even after a failed save, so the home goes on with what the file holds and not
    // with the edited copy.
    reload_settings();
}

void start_place(int i)
{
    const HomePlace &p = HOME_PLACES[i];
    switch (p.action) {
    case HOME_FILES:
        // Back leaves the browser only from its root list, so it opens there again, with the last
        // chosen root still marked.
        home.page = PAGE_FILES;
        return;
    case HOME_SETTINGS:
        open_settings();
        return;
    case HOME_HELP:
        home.page = PAGE_HELP;
        return;
    case HOME_MUSIC: {
        std::string track = home_first_track();
        if (track.empty())
            home.message = tr(T_NO_TRACK);
        else
            run_program({p.program, track}, HOME_RUN);
        return;
    }
    // The places without a program name are all handled above. One that got here would build a
    // std::string from a null pointer, so a new place of that sort needs a case of its own.
    default:
        run_program({p.program}, p.action);
        return;
    }
}

// ---- Keys ----

enum Key { K_NONE, K_UP, K_DOWN, K_LEFT, K_RIGHT, K_OK, K_BACK, K_TAB };

Key key_of(SDLKey sym)
{
    switch (sym) {
    case SDLK_UP:
        return K_UP;
    case SDLK_DOWN:
        return K_DOWN;
    case SDLK_LEFT:
        return K_LEFT;
    case SDLK_RIGHT:
        return K_RIGHT;
    // OK and Back each have two keys, and the handlers see only the resulting Key.
    case SDLK_LCTRL:
    case SDLK_RETURN:
        return K_OK;
    case SDLK_LALT:
    case SDLK_ESCAPE:
        return K_BACK;
    case SDLK_TAB:
        return K_TAB;
    default:
        return K_NONE;
    }
}

void grid_key(Key k)
{
    int n = HOME_PLACE_COUNT, f = home.focus;
    switch (k) {
    case K_LEFT:
        f = (f + n - 1) % n;
        break;
    case K_RIGHT:
        f = (f + 1) % n;
        break;
    case K_UP:  // from the top row to the same column's lowest place
        // With 16 places, Up from 3 gives 3 + 6 * (12 / 6) = 15, and from 4 gives 4 + 6 * (11 / 6)
        // = 10, since the last row has only four places.
        f = f >= GRID_COLUMNS ? f - GRID_COLUMNS : f + GRID_COLUMNS * ((n - 1 - f) / GRID_COLUMNS);
        break;
    case K_DOWN:
        // Down is the reverse: from 10 the next row would be 16, which does not exist, so 10 % 6 =
        // 4 takes it back to the top.
        f = f + GRID_COLUMNS < n ? f + GRID_COLUMNS : f % GRID_COLUMNS;
        break;
    case K_OK:
        sound_out(2);
        start_place(f);
        return;
    case K_TAB:
        home.page = PAGE_HELP;
        return;
    default:
        return;
    }
    // Only a move comes this far; the other keys return earlier and leave the focus where it was.
    sound_out(1);
    home.focus = f;
}

void files_key(Key k)
{
    int n = list_size();
    switch (k) {
    case K_UP:
        // An empty folder has no row to move to, and the remainder by 0 must not be taken.
        if (n)
            home.row = (home.row + n - 1) % n;
        break;
    case K_DOWN:
        if (n)
            home.row = (home.row + 1) % n;
        break;
    case K_LEFT:  // a page up
        home.row = std::max(0, home.row - ROWS_PER_PAGE);
        break;
    case K_RIGHT:  // a page down
        if (n)
            home.row = std::min(n - 1, home.row + ROWS_PER_PAGE);
        break;
    case K_OK:
        sound_out(2);
        files_open();
        return;
    case K_BACK:
        sound_out(3);
        files_back();
        return;
    default:
        return;
    }
    sound_out(1);
}

void settings_key(Key k)
{
    switch (k) {
    case K_UP:
        home.setting = (home.setting + SETTING_COUNT - 1) % SETTING_COUNT;
        break;
    case K_DOWN:
        home.setting = (home.setting + 1) % SETTING_COUNT;
        break;
    case K_LEFT:
        change_setting(-1);
        break;
    case K_RIGHT:
    // OK steps forward just like Right. Back is the only way off the page, and it saves, so there
    // is no way to leave without keeping the changes.
    case K_OK:
        change_setting(1);
        break;
    case K_BACK:
        sound_out(3);
        leave_settings();
        return;
    default:
        return;
    }
    sound_out(1);
}

void key(SDLKey sym)
{
    Key k = key_of(sym);
    // A key without a meaning here leaves everything as it is, an open dialog included.
    if (k == K_NONE)
        return;
    home.status.clear();
    // The key that closes a dialog is used up by that and does not also act on the page beneath.
    if (!home.message.empty()) {
        home.message.clear();
        return;
    }
    switch (home.page) {
    case PAGE_GRID:
        grid_key(k);
        break;
    case PAGE_FILES:
        files_key(k);
        break;
    case PAGE_SETTINGS:
        settings_key(k);
        break;
    case PAGE_HELP:
    case PAGE_PICTURE:
        // Tab opens the help from the grid, and here it closes it again.
        if (k == K_BACK || k == K_OK || k == K_TAB)
            home.page = PAGE_GRID;
        break;
    }
}

}  // namespace

int home_main(int, char **)
{
    puts("VX31 home");
    program_select(PROGRAM_NONE);
    // The programs it starts are those of this build, unless told otherwise.
    setenv("VX31_BUILD", VX31_BUILD_DIR, 0);
    // Must come before reload_settings reads the file, so that the home starts from the completed
    // save.
    if (launcher_recover())
        puts("home: finished an interrupted save of the launcher's settings");
    put_wallpapers();

    struct sigaction sa = {};
    // The handler only wakes the event wait; the child is collected later by reap_background in
    // the loop. It is installed before the first program can start.
    sa.sa_handler = on_child;
    // SA_NOCLDSTOP limits the signal to children that end, leaving out those merely stopped, and
    // SA_RESTART lets restartable system calls carry on after it.
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &sa, nullptr);

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, "home: %s\n", SDL_GetError());
        return 1;
    }
    SDL_WM_SetCaption("VX31 home", "vx31_home");
    // The window must exist before pictures are loaded, because SDL_DisplayFormatAlpha converts
    // them with the display's format in mind.
    screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, 16, SDL_SWSURFACE);
    if (!screen || TTF_Init() != 0) {
        fprintf(stderr, "home: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_ShowCursor(SDL_DISABLE);
    // A held key repeats after 400 ms and then each 80 ms, which lets a long list or a value be
    // run through.
    SDL_EnableKeyRepeat(400, 80);
    open_fonts();
    reload_settings();
    // The gauge of the programs' status bars, from the music player's pictures.
    const char *const gauge[3] = {"/usr/local/apps/tunova/res/batzero_b.png", "/usr/local/apps/tunova/res/batfull_b.png",
                                  "/usr/local/apps/tunova/res/charge_b.png"};
    for (int i = 0; i < 3; ++i)
        home.gauge[i] = load_image(gauge[i]);
    battery_init();
    home.battery = get_bat_val();
    // The battery is read again as often as the programs' status bars do.
    BatteryTick battery_tick;
    battery_tick.restart();

    bool running = true;
    bool dirty = true;
    while (running) {
        bool was_running = home.background_pid > 0;
        reap_background();
        // The watcher's mark and its footer-independent label in the title bar depend on this, so
        // a change of its state asks for a new frame.
        dirty = dirty || was_running != (home.background_pid > 0);
        if (dirty)
            draw();
        dirty = false;
        SDL_Event e;
        // It sleeps until an event, the battery's tick, or the end of a
        // background program (SIGCHLD wakes the wait).
        if (!poll_event_until(&e, battery_tick.wait_deadline())) {
            // A wait that ends without an event may be the tick or a wake by SIGCHLD. Only the
            // tick reads the battery, and both go back to the top, where the child is reaped.
            if (battery_tick.passed()) {
                int reading = get_bat_val();
                // The frame is redrawn only if the gauge would look different, while the reading
                // itself is stored each time.
                dirty = dirty || battery_gauge_split(reading) != battery_gauge_split(home.battery);
                home.battery = reading;
            }
            continue;
        }
        switch (e.type) {
        case SDL_KEYDOWN:
            key(e.key.keysym.sym);
            dirty = true;
            break;
        case SDL_VIDEOEXPOSE:
        case SDL_ACTIVEEVENT:
            dirty = true;
            break;
        case SDL_QUIT:
            running = false;
            break;
        default:
            break;
        }
    }

    // The watcher does not outlive the home, and its record is removed along with it.
    if (home.background_pid > 0)
        end_background();
    sound_deinit();
    // Surfaces and fonts are released before the libraries they came from are shut down below. The
    // cache can hold null entries from failed loads.
    for (auto &p : home.pictures)
        if (p.second)
            SDL_FreeSurface(p.second);
    home.pictures.clear();
    battery_deinit();
    for (SDL_Surface **s : {&home.wallpaper, &home.picture, &home.gauge[0], &home.gauge[1], &home.gauge[2]})
        if (*s) {
            SDL_FreeSurface(*s);
            *s = nullptr;
        }
    close_fonts();
    TTF_Quit();
    SDL_Quit();
    return 0;
}
