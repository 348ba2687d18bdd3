// Test main: SDL always runs headless in tests, so that no test reaches the
// host's display or sound devices, and GoogleTest keeps its temporary files
// (captured output) under the build, not in the host's /tmp.
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::filesystem::create_directories(VX31_TEST_TMPDIR);
    setenv("TEST_TMPDIR", VX31_TEST_TMPDIR "/", 1);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
