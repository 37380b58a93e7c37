// Tests of --watch on a pseudo-terminal: a report on start, another after a
// save by rename, a save in place and Enter, and the end on q or Ctrl-C;
// refused off a terminal and in CI.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "score/tests/score_run.h"

namespace locate_score {

namespace {

// locate-score --watch FILE on a pseudo-terminal of its own.
class WatchOnTerminal {
 public:
  explicit WatchOnTerminal(const std::string& file) {
    pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      char term[] = "TERM=dumb";
      char noColour[] = "NO_COLOR=1";
      char* const envp[] = {term, noColour, nullptr};
      execle(LOCATE_SCORE_PATH, LOCATE_SCORE_PATH, "--watch", file.c_str(), nullptr, envp);
      _exit(127);
    }
  }
  ~WatchOnTerminal() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) close(terminal_);
  }
  WatchOnTerminal(const WatchOnTerminal&) = delete;
  WatchOnTerminal& operator=(const WatchOnTerminal&) = delete;
  WatchOnTerminal(WatchOnTerminal&&) = delete;
  WatchOnTerminal& operator=(WatchOnTerminal&&) = delete;

  [[nodiscard]] bool Started() const { return pid_ > 0 && terminal_ >= 0; }

  // The report of the next round, from the screen's clearing to its last
  // line; "" when none comes within ten seconds.
  std::string NextRound() {
    const std::string clear = "\033[H\033[2J";
    const std::string last = "Enter scores again, q quits\r\n";
    for (;;) {
      const std::size_t start = seen_.find(clear);
      const std::size_t end = start == std::string::npos ? start : seen_.find(last, start);
      if (end != std::string::npos) {
        std::string round = seen_.substr(start + clear.size(), end + last.size() - start - clear.size());
        seen_.erase(0, end + last.size());
        return round;
      }
      if (!ReadMore()) return "";
    }
  }

  void Press(const std::string& keys) const {
    EXPECT_EQ(static_cast<ssize_t>(keys.size()), write(terminal_, keys.data(), keys.size()));
  }

  // The exit status once it ends, -1 when it does not end within ten seconds.
  int Status() {
    while (ReadMore()) {
    }
    int wstatus = 0;
    if (waitpid(pid_, &wstatus, 0) != pid_ || !WIFEXITED(wstatus)) return -1;
    ended_ = true;
    return WEXITSTATUS(wstatus);
  }

 private:
  bool ReadMore() {
    pollfd wait = {terminal_, POLLIN, 0};
    if (poll(&wait, 1, 10'000) != 1) return false;
    char buffer[4096];
    const ssize_t got = read(terminal_, buffer, sizeof buffer);
    if (got <= 0) return false;
    seen_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int terminal_ = -1;
  bool ended_ = false;
  std::string seen_;
};

// Saves `text` as a new file renamed over `path`, as many editors do.
void SaveByRename(const std::string& path, const std::string& text) {
  WriteFile(path + ".new", text);
  ASSERT_EQ(0, std::rename((path + ".new").c_str(), path.c_str()));
}

struct WatchStep {
  const char* name;
  std::function<void(WatchOnTerminal&, const std::string& path)> act;
  std::string summary;  // the first line of the round's report
};

TEST(LocateScoreWatch, ReportsAgainOnEverySaveAndEnter) {
  const std::string careless = ReadFile(kCareless);
  const std::string allThirteen = ReadFile(kAllThirteen);
  const WatchStep steps[] = {
      {"start", [](WatchOnTerminal&, const std::string&) {}, "exposed 2 of 13"},
      {"save by rename", [&](WatchOnTerminal&, const std::string& path) { SaveByRename(path, allThirteen); },
       "exposed 13 of 13"},
      {"save in place", [&](WatchOnTerminal&, const std::string& path) { WriteFile(path, careless); },
       "exposed 2 of 13"},
      {"Enter", [](WatchOnTerminal& watch, const std::string&) { watch.Press("\r"); }, "exposed 2 of 13"},
  };
  for (const char* quit : {"q", "\x03"}) {
    SCOPED_TRACE(quit[0] == 'q' ? "quit with q" : "quit with Ctrl-C");
    const TempDir dir;
    const std::string path = dir / "student.cases";
    WriteFile(path, careless);
    WatchOnTerminal watch(path);
    ASSERT_TRUE(watch.Started());
    for (const WatchStep& step : steps) {
      SCOPED_TRACE(step.name);
      step.act(watch, path);
      const std::string round = watch.NextRound();
      EXPECT_TRUE(round.starts_with(step.summary + " faulty implementations")) << round;
      const std::string tail = "\r\n" + FirstLine(round).substr(0, FirstLine(round).size() - 1) + " · ";
      EXPECT_NE(std::string::npos, round.find(tail)) << "the summary and the time under the report: " << round;
      EXPECT_NE(std::string::npos, round.find(" s\r\nwatching 1 file for saves")) << round;
    }
    watch.Press(quit);
    EXPECT_EQ(2, watch.Status()) << "the status of the last round";
  }
}

TEST(LocateScoreWatch, OnlyOnATerminalAndNeverInCi) {
  const struct {
    const char* name;
    std::vector<std::string> environment;
    std::string err;
  } cases[] = {
      {"not a terminal", {}, "locate-score: --watch needs a terminal on standard input and standard output\n"},
      {"in CI", {"CI=true"}, "locate-score: --watch is not for CI jobs (CI is set)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunScore({"--watch", kCareless}, "", c.environment);
    EXPECT_EQ(c.err, outcome.err);
    EXPECT_EQ("", outcome.out);
    EXPECT_EQ(1, outcome.status);
  }
}

}  // namespace

}  // namespace locate_score
