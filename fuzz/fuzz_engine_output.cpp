// Any bytes as the engine's standard output: the reader splits them into
// lines, takes answers only for requests the engine has read from the command
// FIFO, and ends at the end of the output, telling the end of the track (an
// exit notice as the last line) from a death. Forged answers and notices in
// the middle of the stream must change neither.
//
// The first byte chooses the requests: bits 0-1 length requests, bits 2-3
// position requests, bit 4 set when the engine has read them before it
// prints. The rest is the engine's output.
#include "engine_bridge.h"
#include "player_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
std::string output_file;
std::string fifo_path;
void remove_work_files()
{
    unlink(output_file.c_str());
    unlink(fifo_path.c_str());
}

// True when the reader's last piece of `out` is an exit notice: the last
// line begins with it and fits one piece of the line buffer.
bool ends_with_notice(const uint8_t *out, size_t size)
{
    if (size == 0)
        return false;
    size_t end = size;
    bool has_line_end = out[size - 1] == '\n';
    if (has_line_end)
        --end;
    size_t start = end;
    while (start > 0 && out[start - 1] != '\n')
        --start;
    size_t piece = end - start + (has_line_end ? 1 : 0);
    const size_t notice_len = strlen("Exiting...");
    return piece <= size_t(MP_LINE_SIZE - 1) && end - start >= notice_len &&
           memchr(out + start, '\0', notice_len) == nullptr &&
           strncasecmp(reinterpret_cast<const char *>(out + start), "Exiting...", notice_len) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    output_file = FUZZ_WORK_DIR "/engine-output." + std::to_string(getpid());
    fifo_path = FUZZ_WORK_DIR "/engine-cmd." + std::to_string(getpid());
    std::atexit(remove_work_files);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int length_requests = data[0] & 3;
    const int position_requests = (data[0] >> 2) & 3;
    const bool read_by_engine = (data[0] & 0x10) != 0;
    ++data;
    --size;

    // The command FIFO, both sides ours: its read side plays the engine.
    unlink(fifo_path.c_str());
    if (mkfifo(fifo_path.c_str(), 0600) != 0)
        abort();
    int engine_side = open(fifo_path.c_str(), O_RDONLY | O_NONBLOCK);
    int our_side = open(fifo_path.c_str(), O_WRONLY | O_NONBLOCK);
    if (engine_side < 0 || our_side < 0)
        abort();
    mp_cmd_fifo = fdopen(our_side, "w");
    if (!mp_cmd_fifo)
        abort();
    setvbuf(mp_cmd_fifo, nullptr, _IONBF, 0);
    mp_reset_requests();
    for (int i = 0; i < length_requests; ++i)
        mpSendCmd("get_time_length\n");
    for (int i = 0; i < position_requests; ++i)
        mpSendCmd("\nget_time_pos\n");
    if (read_by_engine) {
        char buf[256];
        while (read(engine_side, buf, sizeof buf) > 0) {
        }
    }

    // A file stands in for the pipe: the reader takes its end for the end
    // of the engine's output.
    FILE *out = fopen(output_file.c_str(), "w+b");
    if (!out)
        abort();
    if (size > 0 && fwrite(data, 1, size, out) != size)
        abort();
    rewind(out);
    player_state_reset();
    isPlaying = 1;
    mp_thread_run = 1;
    mp_thread_id = 1;
    mp_exit_flag = 0;
    mp_engine_gone = 0;
    cur_time_pos = time_length = -1;
    // On a thread of its own, as the player runs it (it blocks signals).
    std::thread reader([out] { mp_reader_thread(out); });
    reader.join();
    fclose(out);
    fclose(mp_cmd_fifo);
    mp_cmd_fifo = nullptr;
    close(engine_side);

    if (mp_thread_id != 0 || mp_exit_flag + mp_engine_gone != 1)
        abort();  // ended, by exactly one of the two ways
    if (mp_exit_flag != (ends_with_notice(data, size) ? 1 : 0))
        abort();  // the track ends exactly when the last line is the notice
    // Unasked or unread, nothing is an answer.
    if ((!read_by_engine || length_requests == 0) && time_length != -1)
        abort();
    if ((!read_by_engine || position_requests == 0) && cur_time_pos != -1)
        abort();
    for (int t : {int(cur_time_pos), int(time_length)})
        if (t != -1 && (t < 0 || t > MP_MAX_SECONDS))
            abort();
    return 0;
}
