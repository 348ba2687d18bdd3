// The radio's sound on the host: the board's tuner starts a sound process
// for the station it plays and stops it when the audio, the power, the
// codec's level or the device goes. Checked on the process itself, playing
// into the null output.
#include "board.h"
#include "kernel_controls.h"
#include "radio_sound.h"
#include "test_board.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The state letter of a process in /proc/PID/stat ('Z' for a zombie), or 0.
char process_state(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? 0 : stat[end + 2];
}

// The command line of a running process, its arguments joined by blanks;
// "" once it has ended. A process that is still inside its exec (its old
// image gone, the new one's arguments not yet in place) reads empty for a
// moment, also after the start of the sound returned: it is read again then.
std::string command_line(pid_t pid)
{
    for (int tries = 0; pid > 0 && kill(pid, 0) == 0 && tries < 2000; ++tries) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!all.empty() || process_state(pid) == 'Z') {
            for (char &c : all)
                if (c == '\0')
                    c = ' ';
            return all;
        }
        usleep(1000);
    }
    return "";
}

class RadioSound : public ::testing::Test {
public:
    void SetUp() override
    {
        setenv("VX31_RADIO_SOUND", "1", 1);
        board.silence_engine();
        board.write("/board/tuner.stations", "875 3\n901 2 own.ogg\n968 1 /mnt/sd/station.ogg\n1053 2\n");
        fd = kc_open("/dev/fm_rda5807p", O_RDWR);
        ASSERT_GE(fd, 0);
        mixer(60);
    }
    void TearDown() override
    {
        if (fd >= 0)
            kc_close(fd);
        unsetenv("VX31_RADIO_SOUND");
    }
    int request(unsigned long r, int value) { return kc_ioctl(fd, r, &value); }
    void mixer(int level)
    {
        int m = kc_open("/dev/mixer", O_WRONLY);
        ASSERT_GE(m, 0);
        int word = level | level << 8;
        ASSERT_EQ(kc_ioctl(m, SOUND_MIXER_WRITE_VOLUME, &word), 0);
        kc_close(m);
    }
    // Powered, tuned to `channel`, audio on: as the radio plays a station.
    void listen(int channel)
    {
        ASSERT_EQ(kc_ioctl(fd, FM_CMD_POWER_ON, nullptr), 0);
        ASSERT_EQ(request(FM_CMD_SET_FREQ, channel), 0);
        ASSERT_EQ(request(FM_CMD_SET_AUDIO, 1), 0);
    }
    TestBoard board;
    int fd = -1;
};

}  // namespace

TEST_F(RadioSound, AStationPlaysItsOwnSoundAtTheCodecLevelWhileTheAudioIsOn)
{
    struct Case {
        int channel;
        std::string file;
    } cases[] = {
        {875, board.root() + "/board/radio/875.wav"},
        {901, board.root() + "/board/own.ogg"},
        {968, board.root() + "/mnt/sd/station.ogg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channel);
        listen(c.channel);
        std::string line = command_line(radio_sound_pid());
        EXPECT_EQ(line.rfind("mplayer ", 0), 0u) << line;
        EXPECT_NE(line.find(" -volume 60 " + c.file), std::string::npos) << line;
    }
    // Each default sound is a tune of its own.
    request(FM_CMD_SET_FREQ, 1053);
    EXPECT_NE(board.read("/board/radio/875.wav"), board.read("/board/radio/1053.wav"));
    EXPECT_EQ(board.read("/board/radio/875.wav").compare(0, 4, "RIFF"), 0);

    // The volume keys reach the codec: the sound follows.
    pid_t before = radio_sound_pid();
    mixer(30);
    EXPECT_NE(command_line(radio_sound_pid()).find(" -volume 30 "), std::string::npos);
    EXPECT_EQ(command_line(before), "") << "the old level's process ended";
}

TEST_F(RadioSound, TheSoundStopsWithTheAudioThePowerTheCodecAndTheDevice)
{
    struct Case {
        const char *what;
        void (*stop)(RadioSound &);
    } cases[] = {
        {"audio off", [](RadioSound &t) { t.request(FM_CMD_SET_AUDIO, 0); }},
        {"power off", [](RadioSound &t) { kc_ioctl(t.fd, FM_CMD_POWER_OFF, nullptr); }},
        {"codec at 0 (headphones out)", [](RadioSound &t) { t.mixer(0); }},
        {"a channel without a station", [](RadioSound &t) { t.request(FM_CMD_SET_FREQ, 902); }},
        {"a probe of a station", [](RadioSound &t) { t.request(FM_CMD_PROBE, 901); }},
        {"the device closed", [](RadioSound &t) { kc_close(t.fd); t.fd = kc_open("/dev/fm_rda5807p", O_RDWR); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mixer(60);
        listen(875);
        pid_t pid = radio_sound_pid();
        ASSERT_NE(command_line(pid), "");
        c.stop(*this);
        EXPECT_EQ(radio_sound_pid(), -1);
        EXPECT_EQ(command_line(pid), "");
    }
    // Muted, nothing starts however the tuner is set.
    request(FM_CMD_SET_AUDIO, 0);
    request(FM_CMD_SET_FREQ, 875);
    EXPECT_EQ(radio_sound_pid(), -1);
}

TEST_F(RadioSound, TheSoundDiesWithTheProgramThatPlaysIt)
{
    // A program killed at once (as RESET does) takes its sound along.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t program = fork();
    if (program == 0) {
        listen(875);
        pid_t sound = radio_sound_pid();
        (void)!write(ready[1], &sound, sizeof sound);
        pause();
        _exit(0);
    }
    pid_t sound = -1;
    ASSERT_EQ(read(ready[0], &sound, sizeof sound), ssize_t(sizeof sound));
    ASSERT_NE(command_line(sound), "");
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    // The parent-death signal reaches it at once (init reaps it); a player
    // left running would still run after five seconds.
    std::string stat;
    for (int i = 0; i < 500; ++i) {
        std::ifstream in("/proc/" + std::to_string(sound) + "/stat");
        stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (stat.empty() || stat.find(") Z ") != std::string::npos)
            break;
        usleep(10000);
    }
    EXPECT_TRUE(stat.empty() || stat.find(") Z ") != std::string::npos) << stat;
    if (!stat.empty())
        kill(sound, SIGKILL);  // not left playing when the check fails
    close(ready[0]);
    close(ready[1]);
}

TEST_F(RadioSound, WithoutTheBoardsSoundSwitchNothingPlays)
{
    unsetenv("VX31_RADIO_SOUND");
    listen(875);
    EXPECT_EQ(radio_sound_pid(), -1);
    EXPECT_FALSE(board.exists("/board/radio/875.wav"));
}
