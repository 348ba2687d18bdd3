// Test main: SDL always runs headless in tests, so that no test reaches the
// host's display or sound devices.
#include <cstdlib>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
