#include "recorder.h"

#include "display_power.h"
#include "event_poll.h"
#include "kernel_controls.h"
#include "kernel_records.h"
#include "program.h"
#include "sound_screen.h"
#include "wav_file.h"

#include <SDL_ttf.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

int audio_fd = -1;
int RECORD_BYTES_PER_SEC = 176400;

namespace {

const char *const FONT_PATH = "/usr/share/fonts/vx31.ttf";
constexpr int FONT_SIZE = 18;
const char *const RECORD_DIR = "/mnt/memory/record";
const char *const RECORD_PREFIX = "/mnt/memory/record/record";
constexpr int RECORD_LAST_NUMBER = 16777214;
const char *const ALT_SWITCH = "/proc/jz/alt";
const char *const BLOCK_DEVICE = "/dev/mtdblock5";
constexpr int MIC_LEVEL = 0xEFEF;  // 239 on both sides
constexpr Uint32 KEY_WAIT_MS = 60000;  // a wait for keys asks again after this

TTF_Font *font = nullptr;
const SDL_Color WHITE = {255, 255, 255, 0};

enum Picture { BACKGROUND, PROGRESS_BACKGROUND, PAUSE, PLAY, CIRCLE, ZHUANGSHI, PDP, PICTURE_COUNT };
// In the order they are loaded.
const char *const PICTURE_FILES[PICTURE_COUNT] = {
    "./res/background.png", "./res/progress_background.png", "./res/pause.png", "./res/play.png",
    "./res/circle.png",     "./res/zhuangshi.png",           "./res/pdp.png",
};
SDL_Surface *pictures[PICTURE_COUNT] = {};

void reset_state()
{
    audio_fd = -1;
    RECORD_BYTES_PER_SEC = 176400;
    font = nullptr;
    for (SDL_Surface *&p : pictures)
        p = nullptr;
}

int total_seconds() { return RECORD_LIMIT_BYTES / RECORD_BYTES_PER_SEC; }

void draw(Picture p, int x, int y) { sdl_draw_pic(x, y, pictures[p], screen); }

void draw_time(int seconds, int x, int y)
{
    char text[32];
    snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    sdl_draw_text(x, y, font, &WHITE, text, screen);
}

void close_audio()
{
    if (audio_fd >= 0)
        kc_close(audio_fd);
    audio_fd = -1;
}

// One capture request; false when it failed (reported) or was answered
// with another value than `value`, unless `any_answer`.
bool dsp_request(unsigned long request, int value, const char *name, bool any_answer = false)
{
    int arg = value;
    if (kc_ioctl(audio_fd, request, &arg) < 0) {
        perror(name);
        return false;
    }
    return any_answer || arg == value;
}

bool set_mic_level()
{
    int mixer = kc_open("/dev/mixer", O_WRONLY | O_CLOEXEC);
    int level = MIC_LEVEL;
    bool ok = mixer >= 0 && kc_ioctl(mixer, SOUND_MIXER_WRITE_MIC, &level) >= 0;
    if (!ok)
        perror("/dev/mixer");
    if (mixer >= 0)
        kc_close(mixer);
    return ok;
}

enum class Key { NONE, RECORD, LEAVE };

Key key_of(const SDL_Event &e)
{
    // A window closed on a desktop leaves as the back key does.
    if (e.type == SDL_QUIT)
        return Key::LEAVE;
    if (e.type != SDL_KEYDOWN)
        return Key::NONE;
    if (e.key.keysym.sym == SDLK_LALT)
        return Key::LEAVE;
    return e.key.keysym.sym == SDLK_LCTRL ? Key::RECORD : Key::NONE;
}

// The idle page has nothing to do until a key comes: the wait sleeps.
Key wait_for_key()
{
    SDL_Event e;
    for (;;) {
        if (!poll_event_until(&e, SDL_GetTicks() + KEY_WAIT_MS))
            continue;
        Key k = key_of(e);
        if (k != Key::NONE)
            return k;
    }
}

// Whether the record folder is there, made when it is missing.
bool record_folder_ready()
{
    DIR *d = kc_opendir(RECORD_DIR);
    if (!d) {
        kc_system("mkdir /mnt/memory/record\n");
        d = kc_opendir(RECORD_DIR);
    }
    if (!d)
        return false;
    closedir(d);
    return true;
}

}  // namespace

int init_video()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || TTF_Init() < 0)
        return -1;
    font = load_font(FONT_PATH, FONT_SIZE);
    if (!font)
        return -1;
    SDL_ShowCursor(0);
    int fb = kc_open("/dev/fb0", O_RDWR | O_CLOEXEC);
    if (fb < 0) {
        fprintf(stderr, "Error opening /dev/fb0\n");
        exit(1);
    }
    fb_var_screeninfo var = {};
    int got = kc_ioctl(fb, FBIOGET_VSCREENINFO, &var);
    kc_close(fb);
    // Without the geometry there is no size to set.
    if (got < 0) {
        fprintf(stderr, "error: ioctl(FBIOGET_VSCREENINFO) failed\n");
        exit(1);
    }
    screen = SDL_SetVideoMode(int(var.xres), int(var.yres), int(var.bits_per_pixel), 0);
    if (!screen)
        return -1;
    SDL_EnableKeyRepeat(1000, 1000);
    return 0;
}

int load_images()
{
    for (int i = 0; i < PICTURE_COUNT; ++i) {
        pictures[i] = load_picture_file(PICTURE_FILES[i]);
        if (!pictures[i])
            return -1;
    }
    return 0;
}

int find_record_name(char *buffer)
{
    // A name is taken by whatever stands there, a link to nothing too;
    // looking never opens it (a FIFO planted there would hold the open).
    for (int n = 0; n <= RECORD_LAST_NUMBER; ++n) {
        snprintf(buffer, RECORD_NAME_SIZE, "%s%08d.wav", RECORD_PREFIX, n);
        struct stat st;
        if (kc_lstat(buffer, &st) != 0)
            return 0;
    }
    buffer[0] = '\0';
    return -1;
}

void draw_record_screen(int elapsed, int total, const char *path, bool recording)
{
    if (total <= 0)
        total = 1;
    const char *slash = strrchr(path, '/');
    draw(BACKGROUND, 0, 0);
    draw(ZHUANGSHI, 40, 16);
    draw(PDP, 110, 208);
    sdl_draw_text(90, 26, font, &WHITE, slash ? slash + 1 : path, screen);
    draw(PROGRESS_BACKGROUND, 80, 168);
    draw(recording ? PAUSE : PLAY, 80, 187);
    draw_time(elapsed, 85, 177);
    draw_time(total, 320, 177);
    draw(CIRCLE, 105 + elapsed * 272 / total, 194);
    SDL_Flip(screen);
}

int open_audio_dev()
{
    audio_fd = kc_open("/dev/dsp", O_RDONLY | O_CLOEXEC);
    if (audio_fd < 0) {
        perror("/dev/dsp");
        return -1;
    }
    bool ready = dsp_request(SNDCTL_DSP_SETFMT, AFMT_S16_LE, "SNDCTL_DSP_SETFMT") &&
                 dsp_request(SNDCTL_DSP_CHANNELS, 2, "SNDCTL_DSP_CHANNELS") &&
                 dsp_request(SNDCTL_DSP_SPEED, 44100, "SNDCTL_DSP_SPEED", true) && set_mic_level();
    if (!ready) {
        close_audio();
        return -1;
    }
    return 0;
}

void set_alt_switch()
{
    char record[32] = "1";
    int fd = kc_open(ALT_SWITCH, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    kc_write(fd, record, sizeof record);
    kc_close(fd);
}

int record_wav(const char *path, char *next)
{
    if (open_audio_dev() != 0)
        return -1;
    WavFile wav;
    if (wav_create(&wav, path) != 0) {
        close_audio();
        return -1;
    }
    RECORD_BYTES_PER_SEC = 176400;
    set_alt_switch();

    int result = 1;
    int shown = 0;
    static char block[RECORD_BLOCK];
    for (;;) {
        // Every waiting event is taken; a stop key ends the recording after
        // this round's block.
        bool stop = false;
        SDL_Event e;
        while (!stop && SDL_PollEvent(&e)) {
            Key k = key_of(e);
            if (k != Key::NONE) {
                result = k == Key::LEAVE ? -1 : 1;
                stop = true;
            }
        }
        ssize_t got = kc_read(audio_fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            perror("audio read");
            result = -1;
            break;
        }
        if (got == 0 || !wav_append(&wav, block, size_t(got))) {
            perror("write file error\n");
            result = -1;
            break;
        }
        int elapsed = int(wav.data_bytes / uint32_t(RECORD_BYTES_PER_SEC));
        if (elapsed > shown) {
            draw_record_screen(elapsed, total_seconds(), path, true);
            shown = elapsed;
            // Once a second the file is a whole WAV on the storage: a crash
            // or a power cut keeps the recording up to here.
            if (wav_checkpoint(&wav) != 0) {
                perror("write file error\n");
                result = -1;
                break;
            }
        }
        if (elapsed >= RECORD_LIMIT_SECONDS || stop)
            break;
    }
    // The page comes first; the key does not wait for the disk.
    if (result == 1 && next) {
        find_record_name(next);
        draw_record_screen(0, total_seconds(), next, false);
    }
    // The header tells what the file holds, whatever ended the recording.
    if (wav_finish(&wav) != 0) {
        perror("write file error\n");
        result = -1;
    }
    close_audio();
    return result;
}

void flush_block_cache()
{
    int fd = kc_open(BLOCK_DEVICE, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        printf("Open %s failed\n", BLOCK_DEVICE);
        return;
    }
    if (kc_ioctl(fd, BLKFLSBUF, nullptr) < 0)
        puts("flush catche failed");
    kc_close(fd);
}

void recorder_deinit()
{
    for (SDL_Surface *&p : pictures) {
        SDL_FreeSurface(p);
        p = nullptr;
    }
    if (font)
        TTF_CloseFont(font);
    font = nullptr;
    TTF_Quit();
    SDL_Quit();
    screen = nullptr;
}

int recorder_main()
{
    program_select(PROGRAM_RECORDER);
    reset_state();
    if (init_video() != 0 || load_images() != 0 || !record_folder_ready()) {
        recorder_deinit();
        return 0;
    }
    char name[RECORD_NAME_SIZE];
    bool free_name = find_record_name(name) == 0;
    draw_record_screen(0, total_seconds(), name, false);
    set_vx31_lcd_flush(1);

    for (;;) {
        set_alt_switch();
        if (wait_for_key() == Key::LEAVE)
            break;
        // With every number taken there is nowhere to record to.
        if (!free_name) {
            puts("no free record number");
            break;
        }
        draw_record_screen(0, total_seconds(), name, true);
        char next[RECORD_NAME_SIZE];
        if (record_wav(name, next) == -1)
            break;
        // The idle page shows the next name already.
        snprintf(name, sizeof name, "%s", next);
        free_name = name[0] != '\0';
    }

    set_vx31_lcd_flush(0);
    flush_block_cache();
    recorder_deinit();
    return 0;
}
