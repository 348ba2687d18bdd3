// The radio's sound on the host: while the board's tuner is powered, its
// audio on and its channel a station, the station plays through the host's
// sound as a child process of the program (mplayer with the board's engine
// configuration, so the null output where the machine has no sound device),
// at the codec's level. Only where VX31_RADIO_SOUND is set (board/run sets
// it), so that in-process tests stay silent unless they ask for it.
#pragma once

#include <string>
#include <sys/types.h>

bool radio_sound_enabled();

// What the tuner now plays: `file` is the station's sound ("" for no station
// or no sound), `on` whether power and audio are both on. Starts, restarts or
// stops the sound process.
void radio_sound_tune(bool on, const std::string &file);
// The codec's level changed (the mixer's volume word).
void radio_sound_level(int volume_word);
// Stops the sound (a probe, the device closed).
void radio_sound_stop();

// The sound process, -1 when none runs (for tests).
pid_t radio_sound_pid();

// The default sound of a station: <root>/board/radio/<channel>.wav, made on
// first use, different for every channel.
std::string radio_default_sound(int channel);
