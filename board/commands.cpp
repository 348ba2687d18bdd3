// The shell commands and child processes of the board's programs: their
// absolute paths lie on the board, and each is a line of
// <root>/board/commands.log.
#include "board_base.h"
#include "kernel_controls.h"
#include "kernel_controls_spawn.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string shell_quote(const std::string &s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// A shell command with every absolute path of it taken under the board root:
// a word starting with "/", also inside quotes ('/x', "/x"), and after the
// operators that start a word (; | & < > ( ) =), with its ".." folded so that
// it stays under the root. Command substitution and
// escapes could build a path that this cannot see: such a command is refused
// (false).
constexpr const char *WORD_END = " \t\n;|&<>()=";  // what ends a word outside quotes
constexpr const char *PLAIN_PATH_END = " \t\n;|&<>()='\"$`\\";

bool map_command(const char *command, const std::string &root, std::string &out)
{
    enum { PLAIN, SINGLE, DOUBLE } quote = PLAIN;
    bool word_start = true;
    for (const char *c = command; *c; ++c) {
        if (*c == '`' || (*c == '$' && c[1] == '(') || (*c == '\\' && quote != SINGLE))
            return false;
        if (quote == PLAIN && (*c == '\'' || *c == '"')) {
            quote = *c == '\'' ? SINGLE : DOUBLE;
            out += *c;
            continue;  // still at the start of the word
        }
        if ((quote == SINGLE && *c == '\'') || (quote == DOUBLE && *c == '"')) {
            quote = PLAIN;
            out += *c;
            word_start = false;
            continue;
        }
        if (word_start && *c == '/') {
            // The path runs to the end of the word or of its quoted part;
            // its ".." are folded, so that it cannot climb out of the root.
            // A word that goes on past it (a quote, a variable) could climb
            // back out: such a command is refused.
            const char *stops = quote == SINGLE ? "'" : quote == DOUBLE ? "\"$`\\" : PLAIN_PATH_END;
            size_t length = strcspn(c, stops);
            const char *after = c + length;
            if (quote != PLAIN && *after == (quote == SINGLE ? '\'' : '"'))
                ++after;
            if (*after && !strchr(WORD_END, *after))
                return false;
            std::string folded = board_fold_path(std::string(c, length));
            c += length - 1;
            if (quote == SINGLE) {
                for (char r : root)
                    out += r == '\'' ? std::string("'\\''") : std::string(1, r);
            } else if (quote == DOUBLE) {
                for (char r : root) {
                    if (strchr("$`\"\\", r))
                        out += '\\';
                    out += r;
                }
            } else {
                out += shell_quote(root);
            }
            out += folded;
            word_start = false;
            continue;
        }
        out += *c;
        word_start = quote == PLAIN && strchr(WORD_END, *c) != nullptr;
    }
    return quote == PLAIN;
}

// An argument as the log shows it: quoted only when a shell would split it.
std::string logged_word(const char *word)
{
    std::string w = word;
    bool plain = !w.empty();
    for (char c : w)
        plain = plain && (isalnum(static_cast<unsigned char>(c)) || strchr("/._-=+,:@%", c));
    return plain ? w : shell_quote(w);
}

}  // namespace

// Runs the command with its absolute paths on the board, so that
// "/usr/bin/x.sh" runs the board's script and "echo 1 > /sys/..." writes the
// board's file. The command is logged to <root>/board/commands.log, also when
// it is refused.
int kc_system(const char *command)
{
    if (!command)
        return system(nullptr);
    board_log("commands.log", command);
    std::string out;
    if (!map_command(command, board_root(), out)) {
        fprintf(stderr, "board: the command \"%s\" may name a path that the board cannot map; not run\n", command);
        errno = EINVAL;
        return -1;
    }
    return system(out.c_str());
}

// The board's engine configuration, <root>/board/mplayer, is handed to the
// child as MPLAYER_HOME when it exists. Standard input is a pipe at its end,
// which reads like /dev/null without touching the host's /dev. The command
// line is logged to <root>/board/commands.log.
pid_t kc_spawn(const char *const argv[], int *stdout_fd)
{
    if (!argv || !argv[0]) {
        errno = EINVAL;
        return -1;
    }
    std::string line;
    for (const char *const *a = argv; *a; ++a)
        line += (a == argv ? "" : " ") + logged_word(*a);
    board_log("commands.log", line);

    std::vector<std::string> env_text;
    std::string home = board_state_path("mplayer");
    struct stat st;
    bool has_home = stat(home.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (has_home) {
        for (char **e = environ; *e; ++e)
            if (strncmp(*e, "MPLAYER_HOME=", 13) != 0)
                env_text.push_back(*e);
        env_text.push_back("MPLAYER_HOME=" + home);
    }
    std::vector<char *> env;
    for (std::string &e : env_text)
        env.push_back(&e[0]);
    env.push_back(nullptr);

    int empty[2];
    if (pipe2(empty, O_CLOEXEC) != 0)
        return -1;
    close(empty[1]);
    pid_t pid = kc_spawn_with(argv, stdout_fd, empty[0], has_home ? env.data() : nullptr);
    int e = errno;
    close(empty[0]);
    errno = e;
    return pid;
}
