// fourier-batch stopped by signals, a closed pipe and a file size limit: what
// it made goes, what was there stays, and it says why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "batch_tool.h"

namespace {

namespace fs = std::filesystem;

// Entries of folder whose names start with a dot or with "fourier-batch-":
// the writers' temporary files and the tool's private runtime folder.
std::vector<std::string> Leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  // The iterator doesn't descend, so a folder inside needs a call of its own. The test's own
  // j.txt, g.jpg, err and tmp match neither prefix and can't end the wait below early.
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(".") || name.starts_with("fourier-batch-")) found.push_back(name);
  }
  return found;
}

TEST(BatchSignals, StoppedRunRemovesWhatItMadeAndKeepsTheOldFiles) {
  // An abort (a library's fatal error, as the toolkit's when a platform
  // cannot start) also removes what was made; the tool still ends by it.
  struct TCase {
    int sig;
    const char* name;
  };
  for (const TCase c : {TCase{SIGINT, "SIGINT"}, TCase{SIGTERM, "SIGTERM"}, TCase{SIGHUP, "SIGHUP"},
                        TCase{SIGABRT, "SIGABRT"}}) {
    SCOPED_TRACE(c.name);
    ScratchDir tmp;
    const std::string journal = tmp / "j.txt", image = tmp / "g.jpg", err = tmp / "err";
    PutBytes(journal, "old journal\r\n");
    PutBytes(image, "old image");
    fs::create_directory(tmp / "tmp");
    // The child sets up its streams, environment and signals, then becomes the tool, so pid is the
    // tool's own and the signal reaches it with no shell between.
    const pid_t pid = fork();
    if (pid == 0) {
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int n = open("/dev/null", O_WRONLY);
      // _exit skips the destructors and exit handlers copied from the test process, which would
      // otherwise remove the parent's scratch folder. 99 and 98 tell a failed setup or exec from
      // the 128 + signal expected below.
      if (e < 0 || n < 0 || dup2(n, 1) < 0 || dup2(e, 2) < 0) _exit(99);
      std::vector<std::string> args = {FOURIER_BATCH_PATH, "run",     "--function", "10",
                                       "--points",         "4194305", "--journal",  journal};
#ifdef FA_BATCH_GRAPHS
      args.insert(args.end(), {"--graph-function", image});
#endif
      std::vector<char*> argv;
      // argv points into the strings of args, so args must not change from here to execv.
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      setenv("LC_ALL", "C", 1);
      // Puts the tool's runtime folder inside the scratch folder, where the parent looks for it
      // before and after the signal.
      setenv("TMPDIR", (tmp / "tmp").c_str(), 1);
      unsetenv("XDG_RUNTIME_DIR");
      unsetenv("DISPLAY");
      unsetenv("QT_QPA_PLATFORM");
      // A blocked or ignored signal stays so across exec. Without this reset a test started with
      // SIGHUP ignored, as under nohup, would hand that on to the tool.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      signal(c.sig, SIG_DFL);
      execv(argv[0], argv.data());
      _exit(98);
    }
    ASSERT_GT(pid, 0);
    // Wait until the journal's temporary file is being written.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls instead of sleeping a fixed time: the signal has to come after the temporary file
    // exists and before the run ends, hence the large --points above.
    while (Leftovers(tmp.path()).empty() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(Leftovers(tmp.path()).empty()) << "no temporary file appeared";
#ifdef FA_BATCH_GRAPHS
    EXPECT_FALSE(Leftovers(tmp / "tmp").empty()) << "no runtime folder was made";
#endif
    kill(pid, c.sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (c.sig == SIGABRT) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGABRT);
      EXPECT_EQ(ReadBytes(err), "");
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      // The shell's convention for a death by signal, here as a normal exit: SIGINT is 2, so 130;
      // SIGTERM is 15, so 143.
      EXPECT_EQ(WEXITSTATUS(status), 128 + c.sig);
      EXPECT_EQ(ReadBytes(err),
                std::string("[error] Выполнение прервано сигналом ") + c.name + "\n");
    }
    EXPECT_EQ(ReadBytes(journal), "old journal\r\n");
    EXPECT_EQ(ReadBytes(image), "old image");
    EXPECT_EQ(Leftovers(tmp.path()), std::vector<std::string>{});
    EXPECT_EQ(Leftovers(tmp / "tmp"), std::vector<std::string>{});
  }
}

// Runs a bash command line; gives its exit status.
int Bash(const std::string& line) {
  // std::system starts sh, so bash is named for PIPESTATUS. The quoting keeps the line a single
  // argument, and a ulimit in it ends with that bash.
  const int status = std::system(("bash -c " + ShellQuote(line)).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BatchSignals, ClosedPipeAndFileSizeLimitOnStandardOutputAreReported) {
  ScratchDir tmp;
  const std::string tool = ShellQuote(FOURIER_BATCH_PATH), journal = tmp / "j.txt";
  PutBytes(journal, "old journal\r\n");
  struct TCase {
    std::string line, err;
  };
  // head leaves after one line, which breaks the pipe; PIPESTATUS[0] returns the tool's status
  // instead of head's. In the second case bash counts ulimit -f in 1024-byte blocks, so 64 stops a
  // file at 65536 bytes.
  const std::vector<TCase> cases = {
      {"LC_ALL=C " + tool + " run --function 10 --points 1048577 --journal " + ShellQuote(journal) +
           " 2>" + ShellQuote(tmp / "err") + " | head -1 >/dev/null; exit ${PIPESTATUS[0]}",
       "[error] standard output: Broken pipe\n"},
      {"ulimit -f 64; LC_ALL=C " + tool + " run --function 10 --points 65537 --journal " +
           ShellQuote(journal) + " >" + ShellQuote(tmp / "out") + " 2>" + ShellQuote(tmp / "err"),
       "[error] standard output: File too large\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Bash(c.line), 1);
    EXPECT_EQ(ReadBytes(tmp / "err"), c.err);
    EXPECT_EQ(ReadBytes(journal), "old journal\r\n");
    EXPECT_EQ(Leftovers(tmp.path()), std::vector<std::string>{});
  }
}

TEST(BatchSignals, JournalToStandardOutputAppendsToTheRedirectedFile) {
  // "--journal /dev/stdout >> log.txt" keeps the earlier lines of the log.
  ScratchDir tmp;
  const std::string log = tmp / "log.txt";
  PutBytes(log, "earlier line\n");
  // Opening /dev/stdout anew with truncation would wipe the log, even though the shell opened it
  // for appending.
  EXPECT_EQ(Bash("LC_ALL=C " + ShellQuote(FOURIER_BATCH_PATH) +
                 " run --function 10 --points 9 --report none --journal /dev/stdout >> " +
                 ShellQuote(log)),
            0);
  const std::string text = ReadBytes(log);
  EXPECT_TRUE(text.starts_with("earlier line\n")) << text.substr(0, 40);
  // The earlier line is just 13 bytes, so this size shows that the journal did arrive.
  EXPECT_GT(text.size(), 1000u);
}

}  // namespace
