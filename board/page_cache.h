// The board's model of the kernel's page cache, for power-cut tests.
//
// While a power-cut run is on (its cut variable is set), or the journal alone
// is asked for (a home session of board/run: VX31_PAGE_JOURNAL), every change that
// a program makes through the kernel controls to a file under the board root
// is journaled in <root>/board/pagecache/: the first change of a file keeps a
// copy of what it held, a file sync keeps a copy of what is durable, and
// creates, renames and removals wait for a sync of their folder.
// board_power_loss() then turns the board into what the storage would hold
// after the power failed: data that no sync made durable is lost, in whole or
// in part, and folder changes that no folder sync made durable are lost, each
// on its own.
#pragma once

#include <string>

bool page_cache_active();

// One counted step of a save (a write, sync, truncation or rename through the
// kernel controls): in a power-cut run (VX31_CUT_AFTER=N) the process is
// killed with SIGKILL before its (N+1)-th step.
void power_cut_step();

// Hooks of the board's kernel controls; `path` is the host path. Each is
// called after the call it journals succeeded, except page_cache_before_change,
// which keeps the file's old content before an open or a truncation alters it.
void page_cache_before_change(const std::string &path);
void page_cache_opened(int fd, const std::string &path, bool created, bool truncated, bool directory);
void page_cache_written(int fd);
void page_cache_synced(int fd);
void page_cache_closed(int fd);
void page_cache_renamed(const std::string &from, const std::string &to);
void page_cache_unlinked(const std::string &path);

// Applies the power loss to the board at `root` and clears the journal.
// seed 0 loses everything that was not durable; another seed keeps or loses
// each part at random (the same seed, the same choices).
void board_power_loss(const std::string &root, unsigned seed = 0);
