// vx31_power_cut SEED: leaves the board named by VX31_BOARD as its storage
// would be after the power failed (board_power_loss, page_cache.h). board/ctl
// runs it once every program of the board has been killed.
#include "board_base.h"
#include "page_cache.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    char *end = nullptr;
    errno = 0;
    unsigned long seed = argc == 2 ? strtoul(argv[1], &end, 10) : 0;
    if (argc != 2 || !*argv[1] || *end || errno || seed > 0xFFFFFFFFUL || argv[1][0] == '-') {
        fprintf(stderr, "usage: vx31_power_cut SEED (a number; 0 loses everything not yet durable)\n");
        return 2;
    }
    std::string root = board_root();
    board_power_loss(root, static_cast<unsigned>(seed));
    printf("power cut on %s (seed %lu)\n", root.c_str(), seed);
    return 0;
}
