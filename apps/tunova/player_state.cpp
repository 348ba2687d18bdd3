#include "player_state.h"

namespace {
constexpr int START_VOLUME = 20;
int cur_vol = START_VOLUME;  // main thread only
}  // namespace

std::atomic<int> isPlaying{0};
std::atomic<int> isPause{0};
std::atomic<int> isStop{0};
std::atomic<int> change_flag{0};

int getIsPlaying() { return isPlaying; }
int getIsPause() { return isPause; }
int getIsStop() { return isStop; }

int ap_get_cur_vol() { return cur_vol; }
void ap_set_cur_vol(int vol) { cur_vol = vol; }

void player_state_reset()
{
    isPlaying = 0;
    isPause = 0;
    isStop = 0;
    change_flag = 0;
    cur_vol = START_VOLUME;
}
