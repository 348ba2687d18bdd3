/*
 * Builds a directory tree that stands in for the device's root, with helpers to fill it, read it
 * back and capture output. The constructor names the tree, lays it out from the layout file and
 * then sets VX31_BOARD; the destructor unsets the variable and deletes the tree. Device paths are
 * appended to the root as they stand, so they start with a slash. The variable belongs to the
 * whole process, so keep one board alive at a time.
 */
#include "test_board.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Keeps roots apart when one process builds several boards; the process id in the name does the
// same for processes running side by side.
std::atomic<int> boards{0};

// Lays out the board's folders, kernel files, device nodes and device state
// as the board's layout describes them (board/README.md), as make-board does.
void lay_out(const std::string &root)
{
    std::ifstream layout(VX31_BOARD_LAYOUT);
    ASSERT_TRUE(layout) << "no board layout at " << VX31_BOARD_LAYOUT;
    std::string line;
    while (std::getline(layout, line)) {
        std::istringstream words(line);
        std::string kind, path, text;
        words >> kind >> path;
        if (kind.empty() || kind[0] == '#')
            continue;
        std::getline(words >> std::ws, text);
        // When the text is empty or all blanks, find_last_not_of gives npos; adding 1 wraps it to
        // 0 and the whole string is erased.
        text.erase(text.find_last_not_of(" \t") + 1);
        ASSERT_EQ(path.compare(0, 1, "/"), 0) << "board layout: " << line;
        fs::path p = root + path;
        if (kind == "dir") {
            fs::create_directories(p);
        } else if (kind == "file" || kind == "node") {
            fs::create_directories(p.parent_path());
            // Append mode creates the file but keeps what an earlier entry wrote, so two "file"
            // entries for one path give two lines.
            std::ofstream out(p, std::ios::binary | std::ios::app);
            if (kind == "file" && !text.empty())
                out << text << '\n';
            out.close();
            if (kind == "node")
                fs::resize_file(p, text.empty() ? 0 : std::stoull(text));
        } else {
            FAIL() << "board layout: unknown entry " << line;
        }
    }
}
}  // namespace

const char *const PLAYER_TABLES[4] = {"big5_unicode_tbl.bin", "unicode_big5_tbl.bin",
                                      "gb18030_unicode_tbl.bin", "unicode_gb18030_tbl.bin"};

std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    return s;
}

std::string iconv_encoded(const char *to, const std::string &utf8)
{
    iconv_t cd = iconv_open(to, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no converter to " << to;
        return "";
    }
    // Four output bytes per input byte, plus 8 so that there is room for a byte order mark even
    // when the text is empty.
    std::string in = utf8, out(4 * utf8.size() + 8, '\0');
    char *src = in.data(), *dst = out.data();
    size_t src_left = in.size(), dst_left = out.size();
    EXPECT_NE(iconv(cd, &src, &src_left, &dst, &dst_left), static_cast<size_t>(-1)) << to;
    iconv_close(cd);
    out.resize(out.size() - dst_left);
    return out;
}

std::string host_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file fails the test but does not stop it: the caller goes on with an empty string.
    EXPECT_TRUE(in) << path;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TestBoard::TestBoard()
{
    const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = t ? std::string(t->test_suite_name()) + "." + t->name() : "board";
    // Parameterised tests have slashes in their names, which would otherwise become nested
    // folders.
    for (char &c : name)
        if (c == '/')
            c = '_';
    root_ = std::string(VX31_TEST_BOARDS) + "/" + name + "." + std::to_string(getpid()) + "." +
            std::to_string(boards++);
    fs::remove_all(root_);
    lay_out(root_);
    setenv("VX31_BOARD", root_.c_str(), 1);
}

TestBoard::~TestBoard()
{
    unsetenv("VX31_BOARD");
    // The overload with an error code does not throw on a file system error, which in a destructor
    // would end the program.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void TestBoard::write(const std::string &device_path, const std::string &bytes) const
{
    fs::path p = path(device_path);
    fs::create_directories(p.parent_path());
    // Truncates the existing file instead of replacing it, so a program that holds it open sees
    // the new content.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

void TestBoard::silence_engine() const { write("/board/mplayer/config", "ao=null\n"); }

void TestBoard::put_player_tables(const std::string &device_dir) const
{
    // The name is joined on without a separator, so device_dir has to end in a slash.
    for (const char *name : PLAYER_TABLES)
        write(device_dir + name, host_file(std::string(TESLI_PLAYER_TABLE_DIR) + "/" + name));
}

void TestBoard::put_font() const
{
    write("/usr/share/fonts/vx31.ttf", host_file("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"));
}

void TestBoard::put_artwork() const
{
    fs::copy(VX31_ARTWORK_DIR, root_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string TestBoard::read(const std::string &device_path) const
{
    std::ifstream in(path(device_path), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TestBoard::exists(const std::string &device_path) const { return fs::exists(path(device_path)); }

void TestBoard::remove(const std::string &device_path) const { fs::remove(path(device_path)); }

OutputCapture::OutputCapture(int fd) : fd_(fd)
{
    static std::atomic<int> captures{0};
    fs::create_directories(VX31_TEST_BOARDS);
    path_ = std::string(VX31_TEST_BOARDS) + "/capture." + std::to_string(getpid()) + "." +
            std::to_string(captures++);
    // Text buffered before the capture must leave through the old descriptor, or it would turn up
    // in the captured output.
    fflush(nullptr);
    saved_ = dup(fd_);
    int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, fd_);
    close(file);
}

OutputCapture::~OutputCapture()
{
    if (saved_ >= 0)
        finish();
}

std::string OutputCapture::finish()
{
    // Flushes while the descriptor still points at the file; after the dup2 below, buffered text
    // would miss the capture.
    fflush(nullptr);
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    fs::remove(path_);
    return s.str();
}
