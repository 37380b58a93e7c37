// Tests of --watch on a pseudo-terminal: a report on start, another after a
// save by rename, a save in place, Enter and a save a swap file follows, and
// the end on q or Ctrl-C; saves still seen in a replaced folder and through a
// link, and a linked folder gone named; the terminal's mode put back when a
// signal ends it and while it is stopped; refused off a terminal and in CI.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "score/tests/score_run.h"

namespace locate_score {

namespace {

// Runs locate-score --watch with `args` after it.
void StartWatch(const std::vector<std::string>& args) {
  char term[] = "TERM=dumb";
  char noColour[] = "NO_COLOR=1";
  char* const envp[] = {term, noColour, nullptr};
  std::vector<std::string> words = {LOCATE_SCORE_PATH, "--watch"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execve(LOCATE_SCORE_PATH, argv.data(), envp);
  _exit(127);
}

// What a shell with job control does for one job: it starts the job in a
// process group of its own in the foreground, says "[stopped]" when the job
// stops, continues it on SIGUSR1 (fg), stops it on SIGUSR2 (as kill -TSTP),
// and exits as the job did.
[[noreturn]] void RunAsJob(const std::vector<std::string>& args) {
  sigset_t told;
  sigemptyset(&told);
  for (const int signal : {SIGUSR1, SIGUSR2, SIGCHLD}) sigaddset(&told, signal);
  sigset_t old;
  sigprocmask(SIG_BLOCK, &told, &old);
  signal(SIGTTOU, SIG_IGN);
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    StartWatch(args);
  }
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  for (;;) {
    const int signal = sigwaitinfo(&told, nullptr);
    if (signal == SIGUSR1) kill(-job, SIGCONT);
    if (signal == SIGUSR2) kill(-job, SIGTSTP);
    int wstatus = 0;
    while (signal == SIGCHLD && waitpid(job, &wstatus, WUNTRACED | WNOHANG) == job) {
      if (WIFSTOPPED(wstatus)) {
        const std::string said = "\r\n[stopped]\r\n";
        static_cast<void>(write(STDOUT_FILENO, said.data(), said.size()));
        continue;
      }
      _exit(WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus));
    }
  }
}

// locate-score --watch FILE (or other arguments) on a pseudo-terminal of its
// own, run directly or as a job of a shell.
class WatchOnTerminal {
 public:
  explicit WatchOnTerminal(const std::string& file, bool asJob = false)
      : WatchOnTerminal(std::vector<std::string>{file}, asJob) {}
  explicit WatchOnTerminal(const std::vector<std::string>& args, bool asJob = false) {
    pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (asJob) RunAsJob(args);
      StartWatch(args);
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

  // Whether `text` comes within ten seconds; what came before it is passed.
  bool WaitFor(const std::string& text) {
    for (;;) {
      if (const std::size_t at = seen_.find(text); at != std::string::npos) {
        seen_.erase(0, at + text.size());
        return true;
      }
      if (!ReadMore()) return false;
    }
  }

  // The local modes of the terminal now (ECHO, ICANON, ISIG, ...).
  [[nodiscard]] tcflag_t LocalModes() const {
    const int side = open(ptsname(terminal_), O_RDWR | O_NOCTTY);
    termios mode{};
    EXPECT_EQ(0, tcgetattr(side, &mode));
    if (side >= 0) close(side);
    return mode.c_lflag;
  }

  void Signal(int signal) const { EXPECT_EQ(0, kill(pid_, signal)); }

  // The signal that ended it, or -1 when it exited.
  int EndSignal() {
    int wstatus = 0;
    if (waitpid(pid_, &wstatus, 0) != pid_) return -1;
    ended_ = true;
    return WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : -1;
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
      {"save, then an editor's swap file written within the quiet time",
       [&](WatchOnTerminal&, const std::string& path) {
         WriteFile(path, allThirteen);
         for (int write = 0; write < 3; ++write) {
           usleep(20'000);
           WriteFile(path + ".swp", "swap " + std::to_string(write));
         }
       },
       "exposed 13 of 13"},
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
    EXPECT_EQ(0, watch.Status()) << "the status of the last round";
  }
}

// The count of cases in the row of `student` of an --each round's table, ""
// when it has no row.
std::string CasesOf(const std::string& round, const std::string& student) {
  std::istringstream lines(round);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string file;
    std::string cases;
    words >> file >> cases;
    if (file.ends_with("/" + student)) return cases;
  }
  return "";
}

// With --each, a folder given is watched with the students' folders in it:
// a save in one is seen, and a new student's folder is scored, then watched.
TEST(LocateScoreWatch, EachFolderWatchedWithItsStudents) {
  const std::string careless = ReadFile(kCareless);    // 8 cases
  const std::string allThirteen = ReadFile(kAllThirteen);  // 15 cases
  const TempDir dir;
  const std::string batch = dir / "batch";
  std::filesystem::create_directories(batch + "/alice");
  WriteFile(batch + "/alice/cases.txt", careless);
  const struct {
    const char* name;
    std::function<void()> act;
    const char* student;
    const char* cases;
  } steps[] = {
      {"start", [] {}, "alice", "8"},
      {"a save in a student's folder", [&] { WriteFile(batch + "/alice/cases.txt", allThirteen); }, "alice", "15"},
      {"a new student's folder",
       [&] {
         std::filesystem::create_directory(batch + "/bob");
         WriteFile(batch + "/bob/cases.txt", careless);
       },
       "bob", "8"},
      {"a save in the new student's folder", [&] { SaveByRename(batch + "/bob/cases.txt", allThirteen); }, "bob",
       "15"},
  };
  WatchOnTerminal watch(std::vector<std::string>{"--each", batch});
  ASSERT_TRUE(watch.Started());
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    const std::string round = watch.NextRound();
    EXPECT_EQ(step.cases, CasesOf(round, step.student)) << round;
  }
  watch.Press("q");
  EXPECT_EQ(0, watch.Status()) << "both students expose all thirteen";
}

// The modes --watch turns off to read keys one by one.
constexpr tcflag_t kKeysOff = ECHO | ICANON | ISIG;

// A folder replaced by another of the same name (a checkout, a copy over it)
// or a file that is a link to one elsewhere: the save that makes the file
// expose all thirteen is seen, and so is a save in place after it.
TEST(LocateScoreWatch, SavesSeenInAReplacedFolderAndThroughALink) {
  const std::string careless = ReadFile(kCareless);
  const std::string allThirteen = ReadFile(kAllThirteen);
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    const char* watched;  // the path given to --watch, under the test's folder
    const char* saved;    // where the file's text is, under the test's folder
    const char* link;     // the target of `watched`, a link, or nullptr
    std::function<void(const std::string& root)> replace;  // leaves all thirteen at `watched`
    const char* savedAfter;  // where the save in place after it goes
  } cases[] = {
      {"folder replaced", "sub/student.cases", "sub/student.cases", nullptr,
       [&](const std::string& root) {
         fs::create_directory(root + "/sub.new");
         WriteFile(root + "/sub.new/student.cases", allThirteen);
         fs::rename(root + "/sub", root + "/sub.old");
         fs::rename(root + "/sub.new", root + "/sub");
       },
       "sub/student.cases"},
      {"folder above replaced", "a/b/student.cases", "a/b/student.cases", nullptr,
       [&](const std::string& root) {
         fs::create_directories(root + "/a.new/b");
         WriteFile(root + "/a.new/b/student.cases", allThirteen);
         fs::rename(root + "/a", root + "/a.old");
         fs::rename(root + "/a.new", root + "/a");
       },
       "a/b/student.cases"},
      {"linked file saved by rename", "student.cases", "real/cases.txt", "real/cases.txt",
       [&](const std::string& root) { SaveByRename(root + "/real/cases.txt", allThirteen); }, "real/cases.txt"},
      {"link pointed elsewhere", "student.cases", "real/cases.txt", "real/cases.txt",
       [&](const std::string& root) {
         fs::create_directory(root + "/other");
         WriteFile(root + "/other/cases.txt", allThirteen);
         fs::create_symlink("other/cases.txt", root + "/link.new");
         fs::rename(root + "/link.new", root + "/student.cases");
       },
       "other/cases.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const std::string root = dir / "t";
    const std::string saved = root + "/" + c.saved;
    fs::create_directories(fs::path(saved).parent_path());
    WriteFile(saved, careless);
    if (c.link != nullptr) fs::create_symlink(c.link, root + "/" + c.watched);
    {
      WatchOnTerminal watch(root + "/" + c.watched);
      ASSERT_TRUE(watch.Started());
      EXPECT_TRUE(watch.NextRound().starts_with("exposed 2 of 13 "));
      c.replace(root);
      EXPECT_TRUE(watch.NextRound().starts_with("exposed 13 of 13 ")) << "the save that replaced it";
      WriteFile(root + "/" + c.savedAfter, careless);
      EXPECT_TRUE(watch.NextRound().starts_with("exposed 2 of 13 ")) << "a save after it";
      watch.Press("q");
      EXPECT_EQ(2, watch.Status());
    }
  }
}

// A folder reached through a link, once what the link points to is gone, is
// said missing by the name of what is gone; put back, it is watched again.
TEST(LocateScoreWatch, NamesTheFolderMissingBehindALink) {
  namespace fs = std::filesystem;
  const TempDir dir;
  const std::string root = fs::canonical(dir.path).string();
  fs::create_directory(root + "/real");
  WriteFile(root + "/real/student.cases", ReadFile(kCareless));
  fs::create_directory_symlink("real", root + "/lnk");
  WatchOnTerminal watch(root + "/lnk/student.cases");
  ASSERT_TRUE(watch.Started());
  EXPECT_TRUE(watch.NextRound().starts_with("exposed 2 of 13 "));
  fs::remove_all(root + "/real");
  EXPECT_TRUE(watch.WaitFor("locate-score: --watch: cannot watch " + root + "/real (through " + root +
                            "/lnk): No such file or directory\r\n"));
  fs::create_directory(root + "/real.new");
  WriteFile(root + "/real.new/student.cases", ReadFile(kAllThirteen));
  fs::rename(root + "/real.new", root + "/real");
  EXPECT_TRUE(watch.NextRound().starts_with("exposed 13 of 13 ")) << "the folder put back";
  watch.Press("q");
  EXPECT_EQ(0, watch.Status());
}

// A signal that ends the watch puts the terminal back as it was, with echo,
// lines and the keys that send signals.
TEST(LocateScoreWatch, EndedBySignalPutsTheTerminalBack) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    const TempDir dir;
    const std::string path = dir / "student.cases";
    WriteFile(path, ReadFile(kCareless));
    WatchOnTerminal watch(path);
    ASSERT_TRUE(watch.Started());
    EXPECT_TRUE(watch.NextRound().starts_with("exposed 2 of 13 "));
    EXPECT_EQ(0U, watch.LocalModes() & kKeysOff) << "keys are read one by one while it watches";
    watch.Signal(signal);
    EXPECT_EQ(signal, watch.EndSignal());
    EXPECT_EQ(kKeysOff, watch.LocalModes() & kKeysOff);
  }
}

// Stopped by Ctrl-Z or by SIGTSTP, as a job of a shell, it gives the terminal
// back as it was; continued, it reads keys one by one again, scores again
// and goes on until q.
TEST(LocateScoreWatch, StopsCleanlyAndGoesOn) {
  const struct {
    const char* name;
    std::function<void(WatchOnTerminal&)> stop;
  } cases[] = {
      {"Ctrl-Z", [](WatchOnTerminal& watch) { watch.Press("\x1a"); }},
      {"SIGTSTP", [](WatchOnTerminal& watch) { watch.Signal(SIGUSR2); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const std::string path = dir / "student.cases";
    WriteFile(path, ReadFile(kCareless));
    WatchOnTerminal watch(path, true);
    ASSERT_TRUE(watch.Started());
    EXPECT_TRUE(watch.NextRound().starts_with("exposed 2 of 13 "));
    c.stop(watch);
    ASSERT_TRUE(watch.WaitFor("[stopped]"));
    EXPECT_EQ(kKeysOff, watch.LocalModes() & kKeysOff) << "the terminal as it was while it is stopped";
    watch.Signal(SIGUSR1);
    EXPECT_TRUE(watch.NextRound().starts_with("exposed 2 of 13 ")) << "a round once it goes on";
    EXPECT_EQ(0U, watch.LocalModes() & kKeysOff) << "keys one by one again";
    watch.Press("q");
    EXPECT_EQ(2, watch.Status());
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
