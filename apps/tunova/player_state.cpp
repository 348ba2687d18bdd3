#include "player_state.h"

namespace {
constexpr int START_VOLUME = 20;
int cur_vol = START_VOLUME;

// Position answers so far: the main thread takes an answer into
// show_time_pos when it sees the count move.
std::atomic<unsigned> position_answers{0};

// Main thread only.
int show_pos = 0;
int seeking = 0;
unsigned answers_taken = 0;

// show_time_pos follows the answers that came while no seek key was held.
// Taken in before show_time_pos or seek_flag is read or changed, so that an
// answer counts as of when it came.
void take_answers()
{
    unsigned answers = position_answers;
    if (answers == answers_taken)
        return;
    answers_taken = answers;
    if (!seeking)
        show_pos = cur_time_pos;
}
}  // namespace

std::atomic<int> isPlaying{0};
std::atomic<int> isPause{0};
std::atomic<int> isStop{0};
std::atomic<int> change_flag{0};
int key_long_press = 0;

std::atomic<int> cur_time_pos{0};
std::atomic<int> time_length{0};
int last_show_time_pos = 0;

int getIsPlaying() { return isPlaying; }
int getIsPause() { return isPause; }
int getIsStop() { return isStop; }

int ap_get_cur_vol() { return cur_vol; }
void ap_set_cur_vol(int vol) { cur_vol = vol; }

void report_time_pos(int pos)
{
    cur_time_pos = pos;
    ++position_answers;  // after the value: whoever sees the count sees it
}

int get_show_time_pos()
{
    take_answers();
    return show_pos;
}

void set_show_time_pos(int pos)
{
    take_answers();
    show_pos = pos;
}

int get_seek_flag() { return seeking; }

void set_seek_flag(int flag)
{
    take_answers();
    seeking = flag;
}

int ap_shown_position(int pos, int len, int last, int seek_held)
{
    if (pos > len)
        pos = len;
    // In 64 bits: the difference of two ints need not fit one.
    long long jump = static_cast<long long>(pos) - last;
    if (!seek_held && (jump > 5 || jump < -5))
        pos = last;
    return pos;
}

int settle_show_time_pos()
{
    take_answers();
    show_pos = ap_shown_position(show_pos, time_length, last_show_time_pos, seeking);
    last_show_time_pos = show_pos;
    return show_pos;
}

void player_state_reset()
{
    isPlaying = 0;
    isPause = 0;
    isStop = 0;
    change_flag = 0;
    key_long_press = 0;
    cur_vol = START_VOLUME;
    cur_time_pos = 0;
    time_length = 0;
    last_show_time_pos = 0;
    show_pos = 0;
    seeking = 0;
    answers_taken = position_answers;
}
