// Feeds any command line to flashput's option parser (arguments split at
// zero bytes) and checks what it makes of it: a known outcome, and on
// OPTIONS_WRITE exactly two of the given arguments as device and image, with
// every switch 0 or 1.
#include "flashput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <string>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        abort();
}

bool is_switch(int v) { return v == 0 || v == 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> words = {"flashput"};
    std::string word;
    for (size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += char(data[i]);
        }
    }
    if (!word.empty())
        words.push_back(word);
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(&w[0]);
    std::vector<char *> given = argv;
    argv.push_back(nullptr);

    opterr = 0;  // getopt's own complaints are not what is looked at here
    OptionsResult r = process_options(int(words.size()), argv.data());
    check(r == OPTIONS_WRITE || r == OPTIONS_HELP || r == OPTIONS_VERSION || r == OPTIONS_USAGE);
    check(markbad == 1);
    check(is_switch(autoplace) && is_switch(writeoob) && is_switch(pad) && is_switch(quiet));
    check(is_switch(forcelegacy) && is_switch(forcejffs2) && is_switch(noecc) && is_switch(forceyaffs));
    if (r == OPTIONS_WRITE) {
        bool device = false, image = false;
        for (char *g : given) {
            device = device || g == mtd_device;
            image = image || g == img;
        }
        check(device && image && mtd_device != img);
    }
    return 0;
}
