// The page-cache model of the board (see page_cache.h). The journal is plain
// text, one change a line, names relative to the board root:
//   touch NAME SNAPSHOT|-    the first change of NAME in a process: what it held
//   create NAME              a new file
//   write NAME               data changed (also a truncation)
//   sync NAME SNAPSHOT       a file sync: SNAPSHOT is what is now durable
//   rename FROM TO
//   unlink NAME
//   dirsync FOLDER           a folder sync: its creates, renames, removals durable
// with a tab between the fields. Snapshots are files of the journal's folder.
// A file whose name holds a tab or a line feed is not journaled.
#include "page_cache.h"

#include "board_base.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A power cut after this many counted steps of a save (write, sync, truncate,
// rename): the process is killed before it takes the next one.
constexpr const char *CUT_VARIABLE = "VX31_CUT_AFTER";
// The journal alone, without a cut: a home session sets it, so that a power
// cut by hand (board/ctl power-cut) finds what was not yet durable.
constexpr const char *JOURNAL_VARIABLE = "VX31_PAGE_JOURNAL";

std::mutex lock;
struct OpenFile {
    std::string name;
    bool directory;
};
std::map<int, OpenFile> open_files;    // fd -> journaled file
std::set<std::string> touched;         // host paths whose old content is journaled
std::atomic<unsigned> snapshots{0};

std::string journal_dir(const std::string &root) { return root + "/board/pagecache"; }

// The name under the root of a host path, or "" when it lies elsewhere.
std::string name_of(const std::string &path)
{
    std::string root = board_root();
    std::string p = path;
    if (p.empty() || p.find_first_of("\t\n") != std::string::npos)
        return "";
    if (p[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd))
            return "";
        p = std::string(cwd) + "/" + p;
    }
    p = board_normal_path(p);
    if (p.compare(0, root.size() + 1, root + "/") != 0 || p.compare(root.size(), 7, "/board/") == 0)
        return "";
    return p.substr(root.size());
}

bool read_file(const std::string &path, std::string &content)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    content = s.str();
    return true;
}

void write_file(const std::string &path, const std::string &content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

void journal(const std::string &line)
{
    std::string dir = journal_dir(board_root());
    mkdir((board_root() + "/board").c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "/journal", std::ios::app) << line << '\n';
}

// A copy of the file's content in the journal's folder, or "-" without one.
std::string snapshot(const std::string &root, const std::string &name)
{
    std::string content;
    if (!read_file(root + name, content))
        return "-";
    std::string id = std::to_string(getpid()) + "." + std::to_string(snapshots++);
    mkdir(journal_dir(root).c_str(), 0755);
    write_file(journal_dir(root) + "/" + id, content);
    return id;
}

void touch(const std::string &path)
{
    std::string name = name_of(path);
    if (name.empty() || !touched.insert(board_root() + name).second)
        return;
    journal("touch\t" + name + "\t" + snapshot(board_root(), name));
}

const OpenFile *file_of(int fd)
{
    auto it = open_files.find(fd);
    return it == open_files.end() ? nullptr : &it->second;
}

}  // namespace

void power_cut_step()
{
    static std::atomic<long> steps{0};
    static const char *cut = getenv(CUT_VARIABLE);
    if (!cut)
        return;
    if (steps++ >= atol(cut))
        kill(getpid(), SIGKILL);
}

bool page_cache_active()
{
    return getenv(CUT_VARIABLE) != nullptr || getenv(JOURNAL_VARIABLE) != nullptr;
}

void page_cache_before_change(const std::string &path)
{
    if (!page_cache_active())
        return;
    std::lock_guard<std::mutex> hold(lock);
    touch(path);
}

void page_cache_opened(int fd, const std::string &path, bool created, bool truncated, bool directory)
{
    if (!page_cache_active())
        return;
    std::lock_guard<std::mutex> hold(lock);
    std::string name = name_of(path);
    if (name.empty()) {
        open_files.erase(fd);
        return;
    }
    open_files[fd] = {name, directory};
    if (created)
        journal("create\t" + name);
    else if (truncated)
        journal("write\t" + name);
}

void page_cache_written(int fd)
{
    if (!page_cache_active())
        return;
    std::lock_guard<std::mutex> hold(lock);
    if (const OpenFile *f = file_of(fd); f && !f->directory)
        journal("write\t" + f->name);
}

void page_cache_synced(int fd)
{
    if (!page_cache_active())
        return;
    std::lock_guard<std::mutex> hold(lock);
    const OpenFile *f = file_of(fd);
    if (!f)
        return;
    if (f->directory)
        journal("dirsync\t" + f->name);
    else
        journal("sync\t" + f->name + "\t" + snapshot(board_root(), f->name));
}

void page_cache_closed(int fd)
{
    if (!page_cache_active())
        return;
    std::lock_guard<std::mutex> hold(lock);
    open_files.erase(fd);
}

void page_cache_renamed(const std::string &from, const std::string &to)
{
    if (!page_cache_active())
        return;
    std::lock_guard<std::mutex> hold(lock);
    std::string a = name_of(from), b = name_of(to);
    if (a.empty() || b.empty())
        return;
    journal("rename\t" + a + "\t" + b);
    for (auto &f : open_files)
        if (f.second.name == a)
            f.second.name = b;
}

void page_cache_unlinked(const std::string &path)
{
    if (!page_cache_active())
        return;
    std::lock_guard<std::mutex> hold(lock);
    std::string name = name_of(path);
    if (!name.empty())
        journal("unlink\t" + name);
}

namespace {

std::string folder_of(const std::string &name)
{
    size_t slash = name.rfind('/');
    return slash == 0 ? "/" : name.substr(0, slash);
}

// What the storage holds of one file.
struct Inode {
    Inode(std::string durable_content, bool written) : durable(std::move(durable_content)), dirty(written) {}
    std::string durable;  // content that survives the cut
    bool dirty;           // written since
    std::string current;  // content at the cut (before the power loss)
    bool has_current = false;
};

struct FolderChange {
    std::string folder, name;
    int inode;  // -1: the name is removed
};

}  // namespace

void board_power_loss(const std::string &root, unsigned seed)
{
    std::string dir = journal_dir(root);
    std::ifstream in(dir + "/journal");
    std::vector<Inode> inodes;
    std::map<std::string, int> durable, current;  // name -> inode
    std::set<std::string> known;
    std::vector<FolderChange> pending;
    auto snap = [&](const std::string &id) {
        std::string content;
        read_file(dir + "/" + id, content);
        return content;
    };
    auto inode_at = [&](const std::string &name) -> Inode * {
        auto it = current.find(name);
        return it == current.end() ? nullptr : &inodes[size_t(it->second)];
    };
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> field;
        std::istringstream fields(line);
        for (std::string f; std::getline(fields, f, '\t');)
            field.push_back(f);
        const std::string op = field.empty() ? "" : field[0];
        if (field.size() < 2)
            continue;
        const std::string &a = field[1];
        std::string b = field.size() > 2 ? field[2] : "";
        if (op == "touch" && b.size()) {
            if (!known.insert(a).second)
                continue;  // a later process: the model knows better
            if (b != "-") {
                inodes.emplace_back(snap(b), false);
                durable[a] = current[a] = int(inodes.size() - 1);
            }
        } else if (op == "create") {
            known.insert(a);
            inodes.emplace_back("", true);
            current[a] = int(inodes.size() - 1);
            pending.push_back({folder_of(a), a, current[a]});
        } else if (op == "write") {
            if (Inode *i = inode_at(a))
                i->dirty = true;
        } else if (op == "sync" && b.size()) {
            if (Inode *i = inode_at(a)) {
                i->durable = snap(b);
                i->dirty = false;
            }
        } else if (op == "rename" && b.size() && current.count(a)) {
            known.insert(b);
            int id = current[a];
            current.erase(a);
            current[b] = id;
            pending.push_back({folder_of(a), a, -1});
            pending.push_back({folder_of(b), b, id});
        } else if (op == "unlink") {
            current.erase(a);
            pending.push_back({folder_of(a), a, -1});
        } else if (op == "dirsync") {
            std::vector<FolderChange> left;
            for (const FolderChange &c : pending) {
                if (c.folder != a)
                    left.push_back(c);
                else if (c.inode < 0)
                    durable.erase(c.name);
                else
                    durable[c.name] = c.inode;
            }
            pending.swap(left);
        }
    }

    std::mt19937 random(seed);
    auto coin = [&]() { return seed != 0 && (random() & 1) != 0; };
    // Folder changes still in the cache: each reached the storage or not.
    for (const FolderChange &c : pending) {
        if (!coin())
            continue;
        if (c.inode < 0)
            durable.erase(c.name);
        else
            durable[c.name] = c.inode;
    }
    for (const auto &n : current)
        inodes[size_t(n.second)].has_current = read_file(root + n.first, inodes[size_t(n.second)].current);
    // Data still in the cache: lost, written back, or written back in part
    // over the old content.
    for (Inode &i : inodes) {
        if (!i.dirty || !i.has_current || seed == 0)
            continue;
        switch (random() % 3) {
        case 0:
            break;
        case 1:
            i.durable = i.current;
            break;
        default: {
            size_t kept = i.current.empty() ? 0 : random() % (i.current.size() + 1);
            std::string mixed = i.durable;
            if (mixed.size() < kept)
                mixed.resize(kept, '\0');
            mixed.replace(0, kept, i.current, 0, kept);
            i.durable = mixed;
        }
        }
    }
    for (const std::string &name : known) {
        auto it = durable.find(name);
        if (it == durable.end())
            unlink((root + name).c_str());
        else
            write_file(root + name, inodes[size_t(it->second)].durable);
    }
    // The cut ends the journal.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::lock_guard<std::mutex> hold(lock);
    touched.clear();
    open_files.clear();
}
