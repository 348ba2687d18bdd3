// The board's capture device /dev/dsp (format requests, looped and paced
// samples, overruns, injected failures, a host command as the microphone), and the two
// controls the recorder leaves behind: the block devices' cache flush and the
// alt switch.
#include "board.h"
#include "kernel_controls.h"
#include "test_board.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Holds one open of the device for the life of the object. The destructor closes it, and the close
// writes the log's CLOSE line, so a test that compares the log must end the Dsp's scope first.
struct Dsp {
    int fd;
    explicit Dsp(int flags = O_RDONLY) : fd(kc_open("/dev/dsp", flags)) { EXPECT_GE(fd, 0) << strerror(errno); }
    ~Dsp() { kc_close(fd); }
    // The answer of one request: the value handed back, or -1 - errno.
    int ask(unsigned long request, int value)
    {
        // Cleared first, so that a refusal can only report the errno of this call.
        errno = 0;
        int arg = value;
        // The device writes its answer back into arg. The offset of -1 keeps a refusal apart from
        // an answer of 0: EINVAL, which is 22, comes out as -23.
        return kc_ioctl(fd, request, &arg) == 0 ? arg : -1 - errno;
    }
    std::string read(size_t len)
    {
        std::string buf(len, '\0');
        ssize_t n = kc_read(fd, buf.data(), len);
        // A short read is cut to its real length, so the end of the sound reads as "" and a
        // failure as text such as "error 5". Tests can compare all three outcomes as plain
        // strings.
        return n < 0 ? "error " + std::to_string(errno) : buf.substr(0, size_t(n));
    }
};

std::string wav_of(const std::string &samples)
{
    // The pieces add up to 44 bytes: 4 + 4 + 8 + 20 + 4 + 4. The zero bytes need std::string(4,
    // '\0') because a literal would end at the first of them. The size fields stay 0, so they say
    // nothing true about the samples that follow.
    std::string header = "RIFF" + std::string(4, '\0') + "WAVEfmt " + std::string(20, '\x01') + "data" +
                         std::string(4, '\0');
    return header + samples;
}

}  // namespace

TEST(BoardCapture, AnswersFormatRequestsAsTheDriverDoes)
{
    struct Step {
        unsigned long request;
        int asked, answer;  // answer -1 - errno for a refusal
    };
    // All steps of a case run on one open, so each sees the format the step before it left. In the
    // second case 0 only asks and gets 8, 16 is taken, and 0x200 (512 in the log) is answered with
    // the 16 still in use.
    struct Case {
        const char *what;
        std::vector<std::pair<const char *, const char *>> state;
        std::vector<Step> steps;
        // Null where the answers alone are checked.
        const char *log;
    } cases[] = {
        {"the recorder's format",
         {},
         {{SNDCTL_DSP_SETFMT, AFMT_S16_LE, AFMT_S16_LE}, {SNDCTL_DSP_CHANNELS, 2, 2}, {SNDCTL_DSP_SPEED, 44100, 44100}},
         "OPEN\nSETFMT 16 -> 16\nCHANNELS 2 -> 2\nSPEED 44100 -> 44100\nUNKNOWN 0x7fff0001\nCLOSE after 0 bytes\n"},
        {"a query, then a format it lacks keeps the one in use",
         {},
         {{SNDCTL_DSP_SETFMT, 0, 8}, {SNDCTL_DSP_SETFMT, 16, 16}, {SNDCTL_DSP_SETFMT, 0x200, 16}},
         "OPEN\nSETFMT 0 -> 8\nSETFMT 16 -> 16\nSETFMT 512 -> 16\nUNKNOWN 0x7fff0001\nCLOSE after 0 bytes\n"},
        {"an 8-bit driver answers 8",
         {{"formats", "8"}},
         {{SNDCTL_DSP_SETFMT, AFMT_S16_LE, 8}},
         "OPEN\nSETFMT 16 -> 8\nUNKNOWN 0x7fff0001\nCLOSE after 0 bytes\n"},
        {"channels: at most what it has, none refused",
         {},
         {{SNDCTL_DSP_CHANNELS, 1, 1}, {SNDCTL_DSP_CHANNELS, 6, 2}, {SNDCTL_DSP_CHANNELS, 0, -1 - EINVAL}},
         "OPEN\nCHANNELS 1 -> 1\nCHANNELS 6 -> 2\nCHANNELS 0 refused\nUNKNOWN 0x7fff0001\nCLOSE after 0 bytes\n"},
        {"a mono driver", {{"channels", "1"}}, {{SNDCTL_DSP_CHANNELS, 2, 1}}, nullptr},
        {"rates: the nearest it has",
         {},
         {{SNDCTL_DSP_SPEED, 44000, 44100}, {SNDCTL_DSP_SPEED, 96000, 48000}, {SNDCTL_DSP_SPEED, 1, 8000},
          {SNDCTL_DSP_SPEED, -5, -1 - EINVAL}},
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        for (auto &kv : c.state)
            board_state_set("dsp", kv.first, kv.second);
        {
            // The inner scope closes the device before the log is read; otherwise the CLOSE line
            // would be missing from it.
            Dsp dsp;
            for (const Step &s : c.steps)
                EXPECT_EQ(dsp.ask(s.request, s.asked), s.answer) << s.asked;
            // Sent after the steps of every case, which is why each expected log has an UNKNOWN
            // line just before CLOSE.
            EXPECT_EQ(dsp.ask(0x7fff0001UL, 0), -1 - ENOTTY);
        }
        if (c.log) {
            EXPECT_EQ(board.read("/board/dsp.log"), c.log);
        }
    }
}

TEST(BoardCapture, ReadsLoopTheSourceOrGiveSilence)
{
    struct Case {
        const char *what;
        const char *source;      // null: no state line
        std::string file;        // written at /board/mic.raw
        // The position carries over from read to read. With a source of ten bytes, 4 gives "0123",
        // 12 gives "456789" and then "012345" from the start again, and 3 goes on with "678". The
        // WAV case wraps to "a", not to "RIFF": the header is left out of every round, not just
        // the first.
        std::vector<size_t> reads;
        std::vector<std::string> got;
    } cases[] = {
        {"looped", nullptr, "0123456789", {4, 12, 3}, {"0123", "456789012345", "678"}},
        {"a WAV file's header is skipped", nullptr, wav_of("abcdef"), {8, 4}, {"abcdefab", "cdef"}},
        {"another source file", "/mnt/memory/voice.raw", "", {5}, {"xyzxy"}},
        {"no source: silence", nullptr, "", {6}, {std::string(6, '\0')}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        // Only the content matters here; the timing has its own test, with speeds 1 and 2.
        board_state_set("dsp", "speed", "0");
        if (c.source) {
            board_state_set("dsp", "source", c.source);
            board.write(c.source, "xyz");
        }
        // An empty text leaves mic.raw unwritten. The silence case depends on that: it has neither
        // this file nor a source line.
        if (!c.file.empty())
            board.write("/board/mic.raw", c.file);
        Dsp dsp;
        for (size_t i = 0; i < c.reads.size(); ++i)
            EXPECT_EQ(dsp.read(c.reads[i]), c.got[i]) << i;
    }
    TestBoard board;
    Dsp playback(O_WRONLY);
    // The descriptor is open for writing only, so a read is refused with EBADF as on any file,
    // while a write reports its full count.
    EXPECT_EQ(playback.read(4), "error " + std::to_string(EBADF));
    EXPECT_EQ(kc_write(playback.fd, "abcd", 4), 4) << "playback is dropped";
}

TEST(BoardCapture, AReadFailsAfterTheInjectedNumberOfBytesOfEachOpen)
{
    TestBoard board;
    board_state_set("dsp", "speed", "0");
    board_state_set("dsp", "fail_after", "10000");
    // The second round shows that the count of bytes starts again at each open: if it carried
    // over, the first read of that round would already fail.
    for (int open = 0; open < 2; ++open) {
        Dsp dsp;
        EXPECT_EQ(dsp.read(4096).size(), 4096u);
        EXPECT_EQ(dsp.read(4096).size(), 4096u);
        // Two reads have taken 8192 of the 10000 bytes, so 1808 are left. The error comes only
        // with the next read, so that the reader still gets every byte before the limit.
        EXPECT_EQ(dsp.read(4096).size(), 1808u) << "the read that crosses the limit stops at it";
        EXPECT_EQ(dsp.read(4096), "error " + std::to_string(EIO));
    }
    EXPECT_EQ(board.read("/board/dsp.log"), "OPEN\nREAD failed after 10000 bytes\nCLOSE after 10000 bytes\n"
                                            "OPEN\nREAD failed after 10000 bytes\nCLOSE after 10000 bytes\n");
}

TEST(BoardCapture, ReadsWaitUntilTheirSamplesWouldHaveBeenCaptured)
{
    // 17640 bytes are 0.1 s of 16-bit stereo at 44100 Hz; at speed 2 they
    // take 0.05 s. A read may come late, never early.
    struct Case {
        const char *speed;
        double seconds;
    } cases[] = {{"1", 0.1}, {"2", 0.05}};
    for (const Case &c : cases) {
        TestBoard board;
        board_state_set("dsp", "speed", c.speed);
        Dsp dsp;
        // The answers are not checked here, as the format test covers them. The requests matter
        // because the byte rate follows from them: 44100 frames of 4 bytes are 176400 bytes a
        // second.
        dsp.ask(SNDCTL_DSP_SETFMT, AFMT_S16_LE);
        dsp.ask(SNDCTL_DSP_CHANNELS, 2);
        dsp.ask(SNDCTL_DSP_SPEED, 44100);
        auto from = std::chrono::steady_clock::now();
        // Ten reads of 441 frames, each worth 10 ms at speed 1. Splitting the sound shows that the
        // waits add up over several reads.
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(dsp.read(1764).size(), 1764u);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - from;
        // Only the lower bound is checked, since a busy host may delay a read by any amount.
        EXPECT_GE(took.count(), c.seconds) << "speed " << c.speed;
    }
}

TEST(BoardCapture, AReaderThatComesLateLosesWhatTheBufferCouldNotHold)
{
    // Frame i of the source holds the number i, so the first frame of a read
    // tells where in the sound it starts. At speed 10, 4096 bytes are 2.3 ms
    // of sound; a stall of 50 ms outgrows a buffer of 4096 bytes by more than
    // 80000 bytes.
    std::string counting;
    // The 65536 frames take 262144 bytes, after which the source loops and the numbers start again
    // at 0.
    for (uint32_t i = 0; i < 65536; ++i)
        counting.append(reinterpret_cast<const char *>(&i), 4);
    auto first_frame = [](const std::string &block) {
        uint32_t v = 0;
        // Copied because the characters of a string need not be aligned for a uint32_t. The block
        // must hold at least 4 bytes.
        memcpy(&v, block.data(), 4);
        return v;
    };
    struct Case {
        const char *what;
        // The speed sets how much sound a stall is worth. At speed 10 a second carries 1764000
        // bytes, so 50 ms are 88200; less the 4096 that the buffer holds, about 84000 are lost.
        const char *speed, *buffer;  // buffer null: the driver's own
        int stall_ms;
        bool loses;
    } cases[] = {
        {"a late reader", "10", "4096", 50, true},
        {"a reader in time", "1", nullptr, 0, false},
        {"an endless buffer", "10", "0", 50, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        board.write("/board/mic.raw", counting);
        board_state_set("dsp", "speed", c.speed);
        if (c.buffer)
            board_state_set("dsp", "buffer", c.buffer);
        // Declared outside the device's scope because it is compared after the close, together
        // with the log.
        uint32_t next = 0;
        {
            Dsp dsp;
            dsp.ask(SNDCTL_DSP_SETFMT, AFMT_S16_LE);
            dsp.ask(SNDCTL_DSP_CHANNELS, 2);
            dsp.ask(SNDCTL_DSP_SPEED, 44100);
            // This read takes 4096 bytes, or frames 0 to 1023, so a reader that loses nothing
            // finds frame 1024 next.
            ASSERT_EQ(first_frame(dsp.read(4096)), 0u);
            std::this_thread::sleep_for(std::chrono::milliseconds(c.stall_ms));
            next = first_frame(dsp.read(4096));
        }
        std::string log = board.read("/board/dsp.log");
        const std::string overrun = "OVERRUN ";
        size_t at = log.find(overrun);
        if (!c.loses) {
            EXPECT_EQ(next, 1024u) << "the sound goes on";
            EXPECT_EQ(at, std::string::npos) << log;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << log;
        // The number follows "OVERRUN " directly, and stoul stops at the first character that is
        // no digit.
        unsigned long lost = std::stoul(log.substr(at + overrun.size()));
        EXPECT_GE(lost, 80000u);
        // A loss that split a frame would shift the channels and make the frame numbers
        // unreadable.
        EXPECT_EQ(lost % 4, 0u) << "whole frames";
        EXPECT_NE(log.find(" bytes dropped after 4096 bytes\n", at), std::string::npos) << log;
        // A loss of 84104 bytes is 21026 frames, so the next read would start at frame 1024 +
        // 21026 = 22050. The remainder covers a stall so long that the source has looped.
        EXPECT_EQ(next, (1024 + lost / 4) % 65536) << "the read goes on after what was lost";
        // Two reads of 4096 bytes. The dropped bytes are not counted.
        EXPECT_NE(log.find("CLOSE after 8192 bytes"), std::string::npos) << "what the reader got";
    }
}

TEST(BoardCapture, AHostCommandCanBeTheMicrophone)
{
    TestBoard board;
    // The file is there as well, to show that the command takes precedence over it.
    board.write("/board/mic.raw", "file");
    board_state_set("dsp", "host_command", "printf 'from the host'");
    {
        Dsp dsp;
        // The read asks for 64 bytes and gets the 13 the command printed: a command's output is
        // not looped to fill a read as a file is.
        EXPECT_EQ(dsp.read(64), "from the host");
        EXPECT_EQ(dsp.read(64), "") << "the command's end is the end of the sound";
    }
    // A command that never ends is stopped at close.
    board_state_set("dsp", "host_command", "yes");
    {
        Dsp dsp;
        EXPECT_EQ(dsp.read(4), "y\ny\n");
    }
    // The log goes on over both opens, and each CLOSE counts only the bytes of its own open: 13,
    // then 4.
    EXPECT_EQ(board.read("/board/dsp.log"), "OPEN host command\nCLOSE after 13 bytes\nOPEN host command\nCLOSE after 4 bytes\n");
}

TEST(BoardCapture, TheBlockCacheFlushAndTheAltSwitchAreLogged)
{
    TestBoard board;
    // Both rounds use one board, so the log compared at the end holds the granted flush and then
    // the refused one.
    for (const char *refuse : {"0", "1"}) {
        board_state_set("mtdblock", "refuse_flush", refuse);
        int fd = kc_open("/dev/mtdblock5", O_RDONLY);
        ASSERT_GE(fd, 0);
        bool refused = refuse[0] == '1';
        errno = 0;
        EXPECT_EQ(kc_ioctl(fd, BLKFLSBUF, nullptr), refused ? -1 : 0);
        if (refused) {
            EXPECT_EQ(errno, EIO);
        }
        kc_close(fd);
    }
    EXPECT_EQ(board.read("/board/mtdblock.log"), "BLKFLSBUF /dev/mtdblock5\nBLKFLSBUF /dev/mtdblock5 refused\n");

    int alt = kc_open("/proc/jz/alt", O_WRONLY | O_TRUNC);
    ASSERT_GE(alt, 0);
    // The initializer fills the other 31 bytes with zeros, so the whole record has known content.
    char record[32] = "1";
    EXPECT_EQ(kc_write(alt, record, sizeof record), 32);
    kc_close(alt);
    // The log shows the record's text without its zero bytes, while the node keeps all 32 bytes,
    // as the next check proves.
    EXPECT_EQ(board.read("/board/alt.log"), "WRITE 1\n");
    EXPECT_EQ(board.read("/proc/jz/alt"), std::string("1") + std::string(31, '\0'));
}
