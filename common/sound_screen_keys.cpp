// The key-click sounds, apart from the screen kits. SDL_mixer and the many
// libraries it brings (decoders, sound servers) are opened at sound_init,
// which the programs call after their first frame, rather than by the loader
// before main: loading them costs more than all the rest of a start.
#include "sound_screen.h"

#include "event_poll.h"
#include "program.h"
#include "run_time_library.h"
#include "settings.h"

#include <cstdio>

Mix_Chunk *sound_effects[SOUND_EFFECT_COUNT] = {};

namespace {

// SDL_mixer 1.2 keeps this name across its releases.
const char *const SDL_MIXER_SONAME = "libSDL_mixer-1.2.so.0";

// The SDL_mixer functions the key sounds call, looked up once.
struct Mixer {
    decltype(&::Mix_OpenAudio) OpenAudio;
    decltype(&::Mix_CloseAudio) CloseAudio;
    decltype(&::Mix_QuerySpec) QuerySpec;
    decltype(&::Mix_LoadWAV_RW) LoadWAV_RW;
    decltype(&::Mix_PlayChannelTimed) PlayChannelTimed;
    decltype(&::Mix_Playing) Playing;
    decltype(&::Mix_HaltChannel) HaltChannel;
    decltype(&::Mix_FreeChunk) FreeChunk;
};

// SDL_mixer, opened at the first need and kept for the process; null when it
// is missing, which leaves the program without sounds as a missing device
// does.
const Mixer *mixer()
{
    static Mixer m;
    static const bool loaded = [] {
        void *lib = dlopen(SDL_MIXER_SONAME, RTLD_NOW | RTLD_LOCAL);
        return lib && look_up(lib, "Mix_OpenAudio", &m.OpenAudio) && look_up(lib, "Mix_CloseAudio", &m.CloseAudio) &&
               look_up(lib, "Mix_QuerySpec", &m.QuerySpec) && look_up(lib, "Mix_LoadWAV_RW", &m.LoadWAV_RW) &&
               look_up(lib, "Mix_PlayChannelTimed", &m.PlayChannelTimed) && look_up(lib, "Mix_Playing", &m.Playing) &&
               look_up(lib, "Mix_HaltChannel", &m.HaltChannel) && look_up(lib, "Mix_FreeChunk", &m.FreeChunk);
    }();
    return loaded ? &m : nullptr;
}

const char *const SOUND_FILES[SOUND_EFFECT_COUNT] = {nullptr, "2.wav", "3.wav", "4.wav", nullptr, nullptr};

// Whether the audio device is open now. SDL_mixer must not be halted or
// closed otherwise: after an earlier open and close it keeps its channel
// count but not its channels.
bool audio_opened = false;

// Whether sound_init opened it: the chunks are then in the device's format.
bool audio_usable = false;
int opened_rate = 0;
Uint16 opened_format = 0;
int opened_channels = 0;

// SDL 1.2's audio thread feeds the open device silence between the clicks
// (pausing does not stop it), waking the program dozens of times a second.
// So the device is let go once the clicks have died away for this long,
// while the program waits for keys, and opened again for the next click.
Uint32 release_delay_ms = 1000;

void open_audio()
{
    const Mixer *mix = mixer();
    audio_opened = mix && mix->OpenAudio(program_policy().key_sound_rate, AUDIO_S16LSB, 2, 1024) == 0;
}

void release_when_quiet();

void release_later(Uint32 after_ms)
{
    event_poll_when_idle(SDL_GetTicks() + after_ms, release_when_quiet);
}

void release_when_quiet()
{
    if (!audio_opened)
        return;
    if (mixer()->Playing(-1) > 0) {
        release_later(release_delay_ms);
        return;
    }
    mixer()->CloseAudio();
    audio_opened = false;
}

// Opens the device again for a click. The chunks were converted for the
// first opening; a device that now opens otherwise cannot play them.
bool reopen_audio()
{
    open_audio();
    if (!audio_opened)
        return false;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (mixer()->QuerySpec(&rate, &format, &channels) == 1 && rate == opened_rate && format == opened_format &&
        channels == opened_channels)
        return true;
    mixer()->CloseAudio();
    audio_opened = false;
    return false;
}

// The time the chunk plays for, in ms.
Uint32 play_time_ms(const Mix_Chunk *chunk)
{
    const Uint32 frame_bytes = Uint32(opened_channels) * ((opened_format & 0xFF) / 8);
    if (frame_bytes == 0 || opened_rate <= 0)
        return 0;
    return Uint32(uint64_t(chunk->alen) / frame_bytes * 1000 / Uint32(opened_rate));
}

Mix_Chunk *load_sound(const char *path)
{
    SDL_RWops *rw = open_resource_file(path);
    if (!rw)
        return nullptr;
    if (!mixer()) {
        SDL_RWclose(rw);
        return nullptr;
    }
    return mixer()->LoadWAV_RW(rw, 1);
}

void reset_for_program()
{
    for (Mix_Chunk *&chunk : sound_effects)
        chunk = nullptr;
    release_delay_ms = 1000;
}

const ProgramReset reset{reset_for_program};

}  // namespace

int sound_file_path(char *path, size_t size, const char *dir, int index)
{
    if (size == 0)
        return -1;
    path[0] = '\0';
    if (index < 0 || index >= SOUND_EFFECT_COUNT || !SOUND_FILES[index])
        return -1;
    int n = snprintf(path, size, "%s%s", dir, SOUND_FILES[index]);
    // A cut path would name another file: none at all is safer.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        path[0] = '\0';
        return -1;
    }
    return 0;
}

void sound_init()
{
    open_audio();
    audio_usable = audio_opened && mixer()->QuerySpec(&opened_rate, &opened_format, &opened_channels) == 1;
    if (!audio_opened)
        printf("Can't initialize Sounds.");
    puts("Sound Init Ok");
    for (int i = 1; i <= 3; i++) {
        char path[SOUND_PATH_SIZE];
        if (sound_file_path(path, sizeof path, get_sys_sound_dir(), i) == 0)
            sound_effects[i] = load_sound(path);
    }
    if (audio_opened)
        release_later(release_delay_ms);
}

void sound_out(int index)
{
    Mix_Chunk *chunk = index >= 0 && index < SOUND_EFFECT_COUNT ? sound_effects[index] : nullptr;
    if (!chunk) {
        puts("sound effect is NULL!");
        return;
    }
    // A device that will not open again leaves the click silent, as a
    // missing device does.
    if (!audio_opened && (!audio_usable || !reopen_audio()))
        return;
    mixer()->PlayChannelTimed(-1, chunk, 0, -1);
    release_later(play_time_ms(chunk) + release_delay_ms);
}

void sound_deinit()
{
    printf("De-initializing");
    if (audio_opened)
        mixer()->HaltChannel(-1);
    for (Mix_Chunk *&chunk : sound_effects) {
        if (chunk)
            mixer()->FreeChunk(chunk);
        chunk = nullptr;
    }
    if (audio_opened)
        mixer()->CloseAudio();
    audio_opened = audio_usable = false;
    event_poll_when_idle(0, nullptr);
}

void sound_set_release_delay(Uint32 ms)
{
    release_delay_ms = ms;
}
