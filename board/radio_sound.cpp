// The radio's sound process (radio_sound.h). Every start and stop is a line of
// <root>/board/radio.log; the player's own output goes to board/radio.out.
#include "radio_sound.h"

#include "board_base.h"
#include "wav_header.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr const char *SOUND_VARIABLE = "VX31_RADIO_SOUND";

std::mutex lock;
pid_t player = -1;
bool tuned_on = false;
std::string tuned_file;
int level = -1;          // the codec's level, 0 to 100; -1 until known
std::string playing;     // file and level of the running player
int playing_level = -1;

int codec_level()
{
    if (level < 0)
        level = int(board_state_number("mixer", "volume", 0) & 0xff);
    return level > 100 ? 100 : level;
}

void stop_locked()
{
    if (player <= 0)
        return;
    kill(-player, SIGKILL);  // its process group: the player and any helper
    kill(player, SIGKILL);
    while (waitpid(player, nullptr, 0) < 0 && errno == EINTR) {
    }
    board_log("radio.log", "STOP");
    player = -1;
    playing.clear();
    playing_level = -1;
}

void start_locked(const std::string &file, int volume)
{
    std::string out = board_state_path("radio.out");
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int empty[2], report[2];
    if (out_fd < 0 || pipe2(empty, O_CLOEXEC) != 0) {
        if (out_fd >= 0)
            close(out_fd);
        return;
    }
    if (pipe2(report, O_CLOEXEC) != 0) {
        close(out_fd);
        close(empty[0]);
        close(empty[1]);
        return;
    }
    close(empty[1]);  // standard input reads as at its end
    std::string volume_text = std::to_string(volume);
    const char *argv[] = {"mplayer", "-really-quiet", "-nolirc", "-noconsolecontrols", "-vo", "null", "-loop", "0",
                          "-softvol", "-volume", volume_text.c_str(), file.c_str(), nullptr};
    // The board's engine configuration names the audio output.
    std::vector<std::string> env_text;
    for (char **e = environ; *e; ++e)
        if (strncmp(*e, "MPLAYER_HOME=", 13) != 0)
            env_text.push_back(*e);
    env_text.push_back("MPLAYER_HOME=" + board_state_path("mplayer"));
    std::vector<char *> env;
    for (std::string &e : env_text)
        env.push_back(&e[0]);
    env.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Dies with the program (also when it is killed), in a group of its own.
        setpgid(0, 0);
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        dup2(empty[0], 0);
        dup2(out_fd, 1);
        dup2(out_fd, 2);
        environ = env.data();
        execvp(argv[0], const_cast<char *const *>(argv));
        int e = errno;
        (void)!write(report[1], &e, sizeof e);
        _exit(127);
    }
    close(empty[0]);
    close(out_fd);
    close(report[1]);
    // The report pipe closes at the exec; a player that could not start
    // reports why.
    int child_errno = 0;
    ssize_t got = pid < 0 ? 0 : -1;
    while (got < 0 && (got = read(report[0], &child_errno, sizeof child_errno)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (pid < 0)
        return;
    if (got == ssize_t(sizeof child_errno)) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        board_log("radio.log", "PLAY " + file + " failed: mplayer could not be started: " + strerror(child_errno));
        return;
    }
    setpgid(pid, pid);
    player = pid;
    playing = file;
    playing_level = volume;
    board_log("radio.log", "PLAY " + file + " at " + volume_text);
}

// Brings the player in line with what the tuner plays and the codec's level.
void follow_locked()
{
    if (!radio_sound_enabled())
        return;
    // A player that ended by itself (no such program) is reaped.
    if (player > 0 && waitpid(player, nullptr, WNOHANG) == player) {
        player = -1;
        playing.clear();
    }
    int volume = codec_level();
    bool wanted = tuned_on && !tuned_file.empty() && volume > 0;
    if (!wanted) {
        stop_locked();
        return;
    }
    if (player > 0 && playing == tuned_file && playing_level == volume)
        return;
    stop_locked();
    start_locked(tuned_file, volume);
}

// The program's end stops its sound.
struct StopAtExit {
    ~StopAtExit()
    {
        std::lock_guard<std::mutex> hold(lock);
        stop_locked();
    }
} stop_at_exit;

void put_le(std::string &out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((v >> (8 * i)) & 0xff);
}

}  // namespace

bool radio_sound_enabled() { return getenv(SOUND_VARIABLE) != nullptr; }

void radio_sound_tune(bool on, const std::string &file)
{
    std::lock_guard<std::mutex> hold(lock);
    tuned_on = on;
    tuned_file = file;
    follow_locked();
}

void radio_sound_level(int volume_word)
{
    std::lock_guard<std::mutex> hold(lock);
    level = volume_word & 0xff;
    follow_locked();
}

void radio_sound_stop()
{
    std::lock_guard<std::mutex> hold(lock);
    tuned_on = false;
    stop_locked();
}

pid_t radio_sound_pid()
{
    std::lock_guard<std::mutex> hold(lock);
    return player;
}

std::string radio_default_sound(int channel)
{
    std::string dir = board_state_path("radio");
    std::string path = dir + "/" + std::to_string(channel) + ".wav";
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return path;
    // Eight seconds of a tune of its own: a phrase of eight notes of a
    // pentatonic scale picked by the channel, over a little hiss, 16-bit
    // mono at 22050 Hz.
    const int rate = 22050, seconds = 8;
    const double scale[] = {1.0, 9.0 / 8, 5.0 / 4, 3.0 / 2, 5.0 / 3, 2.0};
    uint32_t seed = uint32_t(channel) * 2654435761u;
    auto next = [&]() { return seed = seed * 1103515245u + 12345u; };
    double base = 180.0 + (channel % 40) * 6.0;
    double notes[8];
    for (double &n : notes)
        n = base * scale[(next() >> 16) % 6];
    std::string data;
    data.reserve(size_t(rate) * seconds * 2);
    for (int i = 0; i < rate * seconds; ++i) {
        double t = double(i) / rate;
        int note = int(t) % 8;
        double in_note = t - std::floor(t);
        double envelope = std::exp(-3.0 * in_note);
        double v = 0.45 * envelope * std::sin(2 * M_PI * notes[note] * t) +
                   0.15 * envelope * std::sin(4 * M_PI * notes[note] * t) +
                   0.05 * (double((next() >> 16) & 0x7fff) / 16384.0 - 1.0);
        put_le(data, uint32_t(int16_t(v * 20000)) & 0xffff, 2);
    }
    unsigned char header[WAV_HEADER_SIZE];
    pcm_wav_header(header, 1, uint32_t(rate), 16, uint32_t(data.size()));
    const std::string wav(reinterpret_cast<const char *>(header), sizeof header);
    mkdir(board_state_path("").c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    // Made whole under another name first: another program may be playing it.
    std::string part = path + "." + std::to_string(getpid());
    std::ofstream(part, std::ios::binary | std::ios::trunc) << wav << data;
    rename(part.c_str(), path.c_str());
    return path;
}
