// Any bytes as the engine's standard output: the reader splits them into
// lines, reads the answers and the exit notice, and ends at the end of the
// output, telling an exit notice from a death.
#include "engine_bridge.h"
#include "player_state.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
std::string output_file;
void remove_output_file() { unlink(output_file.c_str()); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    output_file = FUZZ_WORK_DIR "/engine-output." + std::to_string(getpid());
    std::atexit(remove_output_file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A file stands in for the pipe: the reader takes its end for the end
    // of the engine's output.
    FILE *out = fopen(output_file.c_str(), "w+b");
    if (!out)
        abort();
    if (size > 0 && fwrite(data, 1, size, out) != size)
        abort();
    rewind(out);
    isPlaying = 1;
    mp_thread_run = 1;
    mp_thread_id = 1;
    mp_exit_flag = 0;
    mp_engine_gone = 0;
    cur_time_pos = show_time_pos = time_length = 0;
    // On a thread of its own, as the player runs it (it blocks signals).
    std::thread reader([out] { mp_reader_thread(out); });
    reader.join();
    fclose(out);

    if (mp_thread_id != 0 || mp_exit_flag + mp_engine_gone != 1)
        abort();  // ended, by exactly one of the two ways
    for (int t : {int(cur_time_pos), int(show_time_pos), int(time_length)})
        if (t < 0 || t > MP_MAX_SECONDS)
            abort();
    return 0;
}
