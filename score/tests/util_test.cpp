// Tests of the pieces under every layer: Expected, temporary files, waiting
// for a child, hexadecimal, blocks of work side by side and written in order.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <csignal>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "score/util/expected.h"
#include "score/util/hex.h"
#include "score/util/side_by_side.h"
#include "score/util/temporary_file.h"
#include "score/util/thread_pool.h"
#include "score/util/wait.h"
#include "tests/support/temp_dir.h"

namespace locate_score {

namespace {

// A value and a reason of the same type stay apart, and the side that is not
// there cannot be read.
TEST(Expected, HoldsAValueOrAReason) {
  const struct {
    const char* name;
    Expected<std::string> made;
    bool hasValue;
    std::string held;
  } rows[] = {
      {"a value", std::string("TOP"), true, "TOP"},
      {"an empty value is still a value", std::string(), true, ""},
      {"a reason", Error("no '=>' on the line"), false, "no '=>' on the line"},
      {"an empty reason is still a reason", Error(""), false, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.hasValue, row.made.has_value());
    EXPECT_EQ(row.hasValue, static_cast<bool>(row.made));
    if (row.hasValue) {
      EXPECT_EQ(row.held, *row.made);
      EXPECT_EQ(row.held.size(), row.made->size());
      EXPECT_THROW(static_cast<void>(row.made.error()), std::bad_variant_access);
    } else {
      EXPECT_EQ(row.held, row.made.error());
      EXPECT_THROW(static_cast<void>(*row.made), std::bad_variant_access);
    }
  }
}

// An errno is a reason beside an int value, and nothing is a value of its own.
TEST(Expected, ErrnoReasonsAndNothing) {
  const Expected<int, int> status = 3;
  const Expected<int, int> failed = Error(ECHILD);
  EXPECT_TRUE(status.has_value());
  EXPECT_EQ(3, *status);
  EXPECT_FALSE(failed.has_value());
  EXPECT_EQ(ECHILD, failed.error());

  const Expected<void> done;
  const Expected<void> refused = Error("two reports to one file 'r'");
  const Expected<void, int> closed = Error(EIO);
  EXPECT_TRUE(done.has_value());
  EXPECT_THROW(static_cast<void>(done.error()), std::bad_variant_access);
  EXPECT_FALSE(refused.has_value());
  EXPECT_EQ("two reports to one file 'r'", refused.error());
  EXPECT_EQ(EIO, closed.error());
}

TEST(Expected, MovesAValueOut) {
  Expected<std::unique_ptr<int>> made = std::make_unique<int>(7);
  const std::unique_ptr<int> taken = *std::move(made);
  ASSERT_NE(nullptr, taken);
  EXPECT_EQ(7, *taken);
}

// A temporary file is made beside its target and is gone when it goes; only a
// commit leaves it, as the target, and a commit that fails does not.
TEST(TemporaryFile, RemovedUnlessCommitted) {
  const struct {
    const char* name;
    bool oldTarget;
    bool targetIsFolder;
    bool commit;
    int commitError;
    std::string target;  // what the target holds at the end; empty for none
  } rows[] = {
      {"dropped, no target made", false, false, false, 0, ""},
      {"dropped, the old target as it was", true, false, false, 0, "old"},
      {"committed, the target made", false, false, true, 0, "new"},
      {"committed over the old target", true, false, true, 0, "new"},
      {"committed over a folder, refused and removed", false, true, true, EISDIR, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TempDir dir;
    const std::string target = dir / "report";
    if (row.oldTarget) WriteFile(target, "old");
    if (row.targetIsFolder) {
      ASSERT_EQ(0, mkdir(target.c_str(), 0700));
    }
    {
      Expected<TemporaryFile, int> temporary = TemporaryFile::Beside(target);
      ASSERT_TRUE(temporary.has_value()) << temporary.error();
      EXPECT_EQ(dir.path + "/.report.", temporary->Path().substr(0, temporary->Path().size() - 6));
      ASSERT_EQ(3, write(temporary->File().Get(), "new", 3));
      if (row.commit) {
        const Expected<void, int> committed = temporary->Commit();
        EXPECT_EQ(row.commitError == 0, committed.has_value());
        if (!committed) {
          EXPECT_EQ(row.commitError, committed.error());
        }
      }
    }
    const std::vector<std::string> left = row.oldTarget || row.commit || row.targetIsFolder
                                              ? std::vector<std::string>{"report"}
                                              : std::vector<std::string>{};
    EXPECT_EQ(left, NamesIn(dir.path));
    if (!row.targetIsFolder) {
      EXPECT_EQ(row.target, ReadFile(target));
    }
  }
}

// Moved, the file is removed once, by the object that holds it last.
TEST(TemporaryFile, MovedFileRemovedOnce) {
  const TempDir dir;
  Expected<TemporaryFile, int> first = TemporaryFile::Beside(dir / "report");
  ASSERT_TRUE(first.has_value());
  const std::string path = first->Path();
  {
    const TemporaryFile moved = std::move(*first);
    EXPECT_EQ(path, moved.Path());
    EXPECT_TRUE(first->Path().empty());
  }
  EXPECT_TRUE(NamesIn(dir.path).empty());
}

TEST(TemporaryFile, FolderMissing) {
  const TempDir dir;
  const Expected<TemporaryFile, int> temporary = TemporaryFile::Beside(dir / "missing/report");
  ASSERT_FALSE(temporary.has_value());
  EXPECT_EQ(ENOENT, temporary.error());
}

void OnUser1(int /*signal*/) {}

// The status of a child however it ends, through a signal that interrupts the
// wait; a process that is no child is waitpid's errno.
TEST(WaitForChild, ReapsThroughInterruptions) {
  struct sigaction interrupting {};
  interrupting.sa_handler = OnUser1;  // no SA_RESTART: the signal cuts waitpid short
  sigemptyset(&interrupting.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(0, sigaction(SIGUSR1, &interrupting, &before));
  const pid_t parent = getpid();
  const struct {
    const char* name;
    void (*child)(pid_t parent);
    bool signalled;
    int code;  // the exit status or the signal
  } rows[] = {
      {"exits with status 3", [](pid_t) { _exit(3); }, false, 3},
      {"killed",
       [](pid_t) {
         raise(SIGKILL);
         _exit(0);
       },
       true, SIGKILL},
      {"interrupts the wait, then exits",
       [](pid_t waiting) {
         usleep(50'000);
         kill(waiting, SIGUSR1);
         usleep(50'000);
         _exit(7);
       },
       false, 7},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) row.child(parent);
    const Expected<int, int> status = WaitForChild(pid);
    ASSERT_TRUE(status.has_value()) << status.error();
    EXPECT_EQ(row.signalled, WIFSIGNALED(*status));
    EXPECT_EQ(row.code, row.signalled ? WTERMSIG(*status) : WEXITSTATUS(*status));
    const Expected<int, int> again = WaitForChild(pid);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(ECHILD, again.error());
  }
  sigaction(SIGUSR1, &before, nullptr);
}

TEST(Hex, BothCases) {
  const struct {
    std::string bytes;
    std::string lower;
    std::string upper;
  } rows[] = {
      {"", "", ""},
      {"\n", "0a", "0A"},
      {std::string("\0\xff", 2), "00ff", "00FF"},
      {"Az", "417a", "417A"},
      {"\x9c\xb1\xde", "9cb1de", "9CB1DE"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.lower);
    EXPECT_EQ(row.lower, Hex(row.bytes, HexLetters::Lower));
    EXPECT_EQ(row.upper, Hex(row.bytes, HexLetters::Upper));
  }
}

// Every item falls in exactly one block, each block the items from k × size,
// the last block shorter, and none for no items.
TEST(RunBlocksSideBySide, EachItemInOneBlockInOrder) {
  const struct {
    std::size_t count;
    std::size_t size;
    std::size_t blocks;
  } rows[] = {
      {0, 4, 0}, {1, 4, 1}, {4, 4, 1}, {5, 4, 2}, {12, 4, 3}, {100000, 7, 14286}, {3, 1, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.count) + " items in blocks of " + std::to_string(row.size));
    ASSERT_EQ(row.blocks, BlockCount(row.count, row.size));
    std::vector<std::atomic<int>> visits(row.count);
    std::vector<std::pair<std::size_t, std::size_t>> ranges(row.blocks);
    std::atomic<std::size_t> calls{0};
    RunBlocksSideBySide(row.count, row.size, [&](std::size_t k, std::size_t first, std::size_t last) {
      ++calls;
      ranges.at(k) = {first, last};
      for (std::size_t i = first; i < last; ++i) ++visits.at(i);
    });
    EXPECT_EQ(row.blocks, calls.load());
    for (std::size_t k = 0; k < row.blocks; ++k) {
      EXPECT_EQ(k * row.size, ranges[k].first) << "block " << k;
      EXPECT_EQ(std::min(row.count, (k + 1) * row.size), ranges[k].second) << "block " << k;
    }
    EXPECT_TRUE(std::all_of(visits.begin(), visits.end(), [](const std::atomic<int>& v) { return v == 1; }));
  }
}

// The blocks' text comes out in order and whole, however many blocks are held
// at once and however many threads the pool has, and a block that throws stops
// the writing without a hang.
TEST(WriteBlocksSideBySide, BlocksInOrderWhateverHeldAtOnce) {
  const struct {
    std::size_t count;
    std::size_t size;
    std::size_t most;
    std::size_t threads;
  } rows[] = {
      {0, 4, 2, 3},       {1, 4, 1, 3},    {8, 4, 2, 3},    {9, 1, 1, 8},    {1000, 3, 2, 4},
      {1000, 7, 16, 15}, {1000, 7, 64, 8}, {5000, 1, 3, 8}, {50, 1, 4, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.count) + " items in blocks of " + std::to_string(row.size) + ", " +
                 std::to_string(row.most) + " held at once, on " + std::to_string(row.threads) + " threads");
    ThreadPool pool(row.threads);
    const SideBySideOn onPool(pool);
    std::string expected;
    for (std::size_t i = 0; i < row.count; ++i) expected += std::to_string(i) + '\n';
    std::ostringstream out;
    WriteBlocksSideBySide(out, row.count, row.size, row.most, [](std::string& text, std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) text += std::to_string(i) + '\n';
    });
    EXPECT_EQ(expected, out.str());
  }
  ThreadPool pool(8);
  const SideBySideOn onPool(pool);
  std::ostringstream out;
  const auto failing = [](std::string& text, std::size_t first, std::size_t) {
    if (first == 40) throw std::runtime_error("block 40");
    text += std::to_string(first) + '\n';
  };
  EXPECT_THROW(WriteBlocksSideBySide(out, 1000, 1, 4, failing), std::runtime_error);
  EXPECT_EQ(0U, out.str().find("0\n1\n"));
  EXPECT_EQ(std::string::npos, out.str().find("\n40\n"));
}

}  // namespace

}  // namespace locate_score
