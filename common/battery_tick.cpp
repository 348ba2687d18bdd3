/*
 * Measures a repeating period against one stored deadline, which restart() and passed() move.
 */
#include "battery_tick.h"

#include "clock.h"

void BatteryTick::restart() { due_ = clock_now_ms() + BATTERY_TICK_MS; }

bool BatteryTick::passed()
{
    uint64_t now = clock_now_ms();
    if (now <= due_)
        return false;
    due_ = now + BATTERY_TICK_MS;
    return true;
}

Uint32 BatteryTick::wait_deadline() const
{
    uint64_t now = clock_now_ms();
    // passed() needs now > due_, so the wait ends at due_ + 1.
    uint64_t left = due_ + 1 > now ? due_ + 1 - now : 0;
    if (left > BATTERY_TICK_MS + 1)
        left = BATTERY_TICK_MS + 1;
    return SDL_GetTicks() + Uint32(left);
}
