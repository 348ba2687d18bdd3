// The bridge to the outside media player: one engine process per track,
// commands through a FIFO, answers read from its standard output on a thread
// of its own.
#pragma once

#include <atomic>
#include <cstdio>

// The FIFO the engine reads its commands from.
constexpr const char *MP_CMD_FIFO = "/tmp/cmd";
constexpr int MP_LINE_SIZE = 1024;
// Answers are limited to what a track can be: 0 to 99:59:59.
constexpr int MP_MAX_SECONDS = 100 * 3600 - 1;

extern std::atomic<int> mp_thread_run;  // 1 while the reader should keep reading
extern std::atomic<int> mp_exit_flag;   // the engine announced its exit
extern std::atomic<int> mp_thread_id;   // 1 while a reader runs; its last act clears it
// How the engine's output ended, set by the reader and cleared by mpClose:
// with the exit notice (the track has ended; the player chooses the next
// one), or without it (the engine died; the player stops the track).
extern std::atomic<int> mp_track_ended;
extern std::atomic<int> mp_engine_gone;
extern FILE *mp_cmd_fifo;               // write side of the FIFO, or null
extern FILE *mp_out_pipe;               // the engine's standard output, or null
extern char mp_line_buf[MP_LINE_SIZE];  // the line last read

// Starts the engine on `track` (its path on the device): 1, or 0 when it
// could not be started (then nothing is left running).
int mpOpen(const char *track);
// Wakes a reader that waits while the player is paused: playing again, it
// reads at once.
void mp_reader_wake();
// Writes the whole command and flushes it: the number of bytes written. The
// requests among its lines (get_time_length, get_time_pos) are counted, so
// that their answers can be told from lines the engine merely prints.
int mpSendCmd(const char *cmd);
// A fresh connection has sent no request yet (mpOpen starts with it).
void mp_reset_requests();
// Ends the connection: quit (unless the engine is leaving on its own), waits
// for the reader, closes both streams and reaps the engine, ending whatever
// is left of its process group; what the engine answered (the time of
// player_state.h) is cleared with it. Always -1.
int mpClose();

// One answer line of the engine's output: the position or the length, into
// the player's time (player_state.h).
void catchOutput(const char *line);

// The reader's handling of the lines of one connection: an answer is taken
// only as the answer to a request the engine has read, and an exit notice
// counts only while nothing follows it.
struct EngineLines {
    // The read of the engine's output a piece was read in (counted from 1),
    // and the bytes of the command FIFO the engine had read right after the
    // read before it and right after it (-1 when not known).
    struct PieceSource {
        long read = 0;
        long taken_after_last = -1;
        long taken_after = -1;
    };
    long answered[2] = {};
    long answered_in_read[2] = {};  // the read of the last answer taken
    // The engine answers only once it plays, after it has printed the
    // track's tags: an answer taken before its "Starting playback..." line
    // may be a tag the reader read late (see take), and the first line of its
    // kind after that line replaces it.
    bool playing = false;
    bool provisional[2] = {};
    bool notice = false;  // the last line was an exit notice

    // One piece of output: a whole line, or (not `line_start`) the
    // continuation of an over-long one.
    void take(const char *piece, bool line_start, const PieceSource &from);
};

// 1 when `line` begins with `prefix`, ignoring case.
int output_has_prefix(const char *prefix, const char *line);
// The reader's body; `arg` is the engine's output stream (mp_out_pipe).
void *mp_reader_thread(void *arg);
