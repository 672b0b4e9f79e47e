// fourier-batch and its standard streams and file names: a closed or failed
// standard stream never mixes into a file nor lets files go in place, and a
// name that is no file name is refused before the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch_tool.h"

namespace {

namespace fs = std::filesystem;

// Runs the tool in folder with descriptor `closed` (0, 1 or 2) closed and the
// other two standard streams on the files in, out and err of folder.
TToolResult RunClosed(int closed, const fs::path& folder, std::vector<std::string> args) {
  const std::string in = folder / "in", out = folder / "out", err = folder / "err";
  PutBytes(in, "");
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(97);
    const int fds[3] = {open(in.c_str(), O_RDONLY),
                        open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                        open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
    for (int fd = 0; fd < 3; ++fd)
      if (fds[fd] < 0 || dup2(fds[fd], fd) < 0) _exit(99);
    for (const int fd : fds) close(fd);
    close(closed);
    args.insert(args.begin(), FOURIER_BATCH_PATH);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("LC_ALL", "C", 1);
    execv(argv[0], argv.data());
    _exit(98);
  }
  TToolResult r;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "could not run the tool";
    return r;
  }
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadBytes(out);
  r.err = ReadBytes(err);
  return r;
}

// Entries of folder other than the given names.
std::vector<std::string> Others(const fs::path& folder, const std::vector<std::string>& known) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) found.push_back(name);
  }
  return found;
}

const std::vector<std::string> kOldFiles = {"j.txt", "h.txt", "c.csv", "c-coefficients.csv"};

void PutOldFiles(const ScratchDir& dir) {
  for (const auto& name : kOldFiles) PutBytes(dir / name, "old " + name);
}

void ExpectOldFiles(const ScratchDir& dir) {
  for (const auto& name : kOldFiles) EXPECT_EQ(ReadBytes(dir / name), "old " + name) << name;
}

std::vector<std::string> RunArgs(const std::string& points) {
  return {"run",   "--function", "10",    "--points", points,  "--journal",
          "j.txt", "--harvex",   "h.txt", "--csv",    "c.csv", "--progress"};
}

// A closed standard output is a failed one, whatever the size of the run
// (16,385 points fill its buffer during the run, 257 only at the end): the
// error is said and no file is put in place. A closed standard error or input
// loses what would go there, and nothing else.
TEST(BatchStreams, ClosedStandardStreamsNeverReachTheRunsFiles) {
  for (const char* points : {"257", "16385"}) {
    SCOPED_TRACE(points);
    {
      ScratchDir dir;
      PutOldFiles(dir);
      const auto r = RunClosed(1, dir.path(), RunArgs(points));
      EXPECT_EQ(r.rc, 1);
      EXPECT_TRUE(r.err.ends_with("[error] standard output: Bad file descriptor\n")) << r.err;
      ExpectOldFiles(dir);
      EXPECT_EQ(
          Others(dir.path(), {"j.txt", "h.txt", "c.csv", "c-coefficients.csv", "in", "out", "err"}),
          std::vector<std::string>{});
    }
    for (const int closed : {0, 2}) {
      SCOPED_TRACE(closed);
      ScratchDir dir;
      PutOldFiles(dir);
      const auto r = RunClosed(closed, dir.path(), RunArgs(points));
      EXPECT_EQ(r.rc, 0) << r.err;
      ASSERT_GT(r.out.size(), 10000u);
      const std::string journal = ReadBytes(dir / "j.txt");
      EXPECT_EQ(journal.find("[progress]"), std::string::npos);
      // The journal file is standard output in 1251 with CR LF: ASCII lines
      // alike, as many of them.
      EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'),
                std::count(r.out.begin(), r.out.end(), '\n'));
      EXPECT_TRUE(ReadBytes(dir / "c.csv").starts_with("i,x,y,series,error\n"));
      EXPECT_TRUE(ReadBytes(dir / "h.txt").starts_with("// "));
      if (closed == 0) {
        EXPECT_NE(r.err.find("[progress]"), std::string::npos);
      } else {
        EXPECT_EQ(r.err, "");
      }
    }
  }
}

// The box of a run that fails after its journal file was begun goes to a
// closed standard error: lost, never into the journal file.
TEST(BatchStreams, BoxOnAClosedStandardErrorStaysOutOfTheJournalFile) {
  ScratchDir dir;
  // ArcSec is +inf at 0: the run fails after the function table.
  const auto r = RunClosed(2, dir.path(),
                           {"run", "--function", "19", "--xb", "-3", "--xe", "3", "--points", "7",
                            "--journal", "j.txt"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "");
  const std::string journal = ReadBytes(dir / "j.txt");
  EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 5 + 7);
  EXPECT_EQ(journal.find("[error]"), std::string::npos) << journal;
}

// Runs a bash command line; gives its exit status.
int Bash(const std::string& line) {
  const int status = std::system(("bash -c " + ShellQuote(line)).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Standard output that fails (its reader gone, a file size limit) puts no
// file in place, also when the whole journal fits its buffer and the failure
// shows only when it is flushed.
TEST(BatchStreams, FailedStandardOutputPutsNoFileInPlaceAtAnySize) {
  const std::string tool = ShellQuote(FOURIER_BATCH_PATH);
  for (const char* points : {"2049", "16385"}) {
    SCOPED_TRACE(points);
    struct TCase {
      std::string line, err;
    };
    const std::string run = "cd \"$D\"; LC_ALL=C " + tool +
                            " run --function 10 --journal j.txt --harvex h.txt --csv c --points " +
                            points + " 2>err";
    const std::vector<TCase> cases = {
        {run + " | head -1 >/dev/null; exit ${PIPESTATUS[0]}",
         "[error] standard output: Broken pipe\n"},
        {"ulimit -f 100; " + run + " >out", "[error] standard output: File too large\n"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.line);
      ScratchDir dir;
      PutOldFiles(dir);
      EXPECT_EQ(Bash("D=" + ShellQuote(dir.path()) + "; " + c.line), 1);
      EXPECT_EQ(ReadBytes(dir / "err"), c.err);
      ExpectOldFiles(dir);
      EXPECT_EQ(Others(dir.path(), {"j.txt", "h.txt", "c.csv", "c-coefficients.csv", "out", "err"}),
                std::vector<std::string>{});
    }
  }
}

// Names that name no file: refused as bad usage before the run, whatever the
// option; nothing is written and no name is made up (full.csv beside a link
// to /dev/full, sub/.csv). The devices are reached through links and a FIFO
// in the scratch folder, so that what a refusal would have made up lands there.
TEST(BatchStreams, NamesThatAreNoFileNamesAreUsage) {
  ScratchDir dir;
  const std::string sub = dir / "sub", full = dir / "full", null = dir / "null",
                    fifo = dir / "fifo";
  fs::create_directory(sub);
  fs::create_symlink("/dev/full", full);
  fs::create_symlink("/dev/null", null);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::vector<std::string>> cases;
  for (const char* opt : {"--journal", "--harvex", "--lumivar", "--convergence",
                          "--convergence-csv", "--csv", "--graph-function", "--graph-approx",
                          "--graph-error", "--graph-spectrum", "--graph-convergence"}) {
    for (const std::string& name : {std::string(), sub, sub + "/", sub + "/.", sub + "/.."})
      cases.push_back({opt, name});
  }
  for (const char* opt : {"--csv", "--graph-function", "--graph-spectrum"})
    for (const std::string& name : {full, null, fifo, std::string("/dev/full")})
      cases.push_back({opt, name});
  for (const std::string& name :
       {sub + "/.csv", sub + "/.CSV", std::string(".csv"), full + ".csv", fifo + ".csv"})
    cases.push_back({"--csv", name});
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0] + " \"" + c[1] + "\"");
    const auto r = RunTool({"run", "--function", "10", c[0], c[1]});
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: fourier-batch run"), std::string::npos);
  }
  EXPECT_EQ(dir.EntryCount(), 4u);
  EXPECT_EQ(fs::directory_iterator(sub), fs::directory_iterator());
}

// A device named by an option that writes one file of that very name is
// written as a stream: its write error is said (exit 1), and nothing is made
// beside it (no temporary file, no name with an ending).
TEST(BatchStreams, DevicesOfTheSingleFileOptionsAreWrittenAsStreams) {
  ScratchDir dir;
  const std::string full = dir / "full", null = dir / "null";
  fs::create_symlink("/dev/full", full);
  fs::create_symlink("/dev/null", null);
  for (const char* opt :
       {"--journal", "--harvex", "--lumivar", "--convergence", "--convergence-csv"}) {
    SCOPED_TRACE(opt);
    const auto onFull = RunTool({"run", "--function", "10", opt, full});
    EXPECT_EQ(onFull.rc, 1);
    EXPECT_TRUE(onFull.err.starts_with("[error] ")) << onFull.err;
    EXPECT_NE(onFull.err.find("\\n" + full), std::string::npos) << onFull.err;
    const auto onNull = RunTool({"run", "--function", "10", opt, null});
    EXPECT_EQ(onNull.rc, 0) << onNull.err;
    EXPECT_EQ(onNull.err, "");
    EXPECT_EQ(dir.EntryCount(), 2u);
  }
  const auto out =
      RunTool({"run", "--function", "10", "--report", "none", "--convergence-csv", "/dev/stdout"});
  EXPECT_EQ(out.rc, 0);
  EXPECT_NE(out.out.find("M,emax,erms\n"), std::string::npos);
}

}  // namespace
