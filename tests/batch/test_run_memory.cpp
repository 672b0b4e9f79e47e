// The memory check of a run whose files go to a folder held in memory.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch_tool.h"
#include "core/run.h"

using namespace fa::core;
using namespace fa::dtf;

namespace {

// A memory control group of its own (cgroup v1, as root), removed at the end.
class ControlGroup {
 public:
  explicit ControlGroup(const std::string& limit) {
    path_ = "/sys/fs/cgroup/memory/fa-test-" + std::to_string(getpid());
    std::error_code ec;
    if (geteuid() != 0 || !std::filesystem::create_directory(path_, ec)) return;
    std::ofstream(path_ + "/memory.limit_in_bytes") << limit;
    ok_ = true;
  }
  ~ControlGroup() {
    if (ok_) rmdir(path_.c_str());
  }
  ControlGroup(const ControlGroup&) = delete;
  ControlGroup& operator=(const ControlGroup&) = delete;
  bool Ok() const { return ok_; }
  // A shell command line that puts the shell (and so the tool) in the group.
  std::string Enter() const { return "echo $$ > " + path_ + "/tasks && "; }

 private:
  std::string path_;
  bool ok_ = false;
};

// Files in a memory-backed folder (tmpfs) take the memory of the run's
// control group: a run whose tables and files cannot fit is refused before
// anything is computed or written (it was killed, leaving hidden temporary
// files), while the same run writing to a folder on disk goes through.
TEST(BatchRunMemory, FilesHeldInMemoryAreCountedBeforeTheRun) {
  ScratchDir dir;
  const std::string mnt = dir / "mnt";
  std::filesystem::create_directory(mnt);
  const ControlGroup group("300M");
  if (!group.Ok() || mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=2g") != 0)
    GTEST_SKIP() << "a control group and a tmpfs need root and cgroup v1";
  const std::vector<std::string> run = {"run", "--function", "10", "--points", "1048577"};
  const std::vector<std::vector<std::string>> outputs = {{"--csv", mnt + "/t"},
                                                         {"--journal", mnt + "/j.txt"}};
  for (const auto& output : outputs) {
    SCOPED_TRACE(output[0]);
    std::vector<std::string> args = run;
    args.insert(args.end(), output.begin(), output.end());
    const TToolResult r = RunTool(args, group.Enter());
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "[error] Недостаточно памяти для выполнения операции\n");
    EXPECT_TRUE(std::filesystem::is_empty(mnt));  // no file, no temporary
  }
  // On disk the same run goes through (not under a sanitizer, whose own
  // memory would not fit).
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  std::vector<std::string> args = run;
  args.insert(args.end(), {"--csv", dir / "t"});
  const TToolResult r = RunTool(args, group.Enter());
  EXPECT_EQ(r.rc, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "t.csv"));
#endif
  umount(mnt.c_str());
}

// The sizes the check counts bound the files the run writes, and not by
// far: a table of shapes (report, coefficient form, extension, the width of X).
TEST(BatchRunMemory, FileSizesAreBoundedByTheirEstimates) {
  struct TCase {
    std::vector<std::string> args;
    int report, coeff;
    TDTF03::TExtension extension;
    long double xb, xe;
  };
  const TCase cases[] = {
      {{}, 1, 0, TDTF03::TExtension::Periodic, -3.14159265358979L, 3.14159265358979L},
      {{"--report", "sums", "--coeff", "an-bn"},
       0,
       1,
       TDTF03::TExtension::Periodic,
       -3.14159265358979L,
       3.14159265358979L},
      {{"--xb", "1000000", "--xe", "3000000", "--report", "none"},
       -1,
       0,
       TDTF03::TExtension::Periodic,
       1e6L,
       3e6L},
      {{"--extension", "odd", "--coeff", "none"},
       1,
       -1,
       TDTF03::TExtension::Odd,
       -3.14159265358979L,
       3.14159265358979L},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "defaults" : c.args[0] + " " + c.args[1]);
    ScratchDir dir;
    std::vector<std::string> args = {"run",         "--function",    "10",          "--points",
                                     "20001",       "--journal",     dir / "j.txt", "--csv",
                                     dir / "t",     "--harvex",      dir / "h.txt", "--lumivar",
                                     dir / "l.txt", "--convergence", dir / "c.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TToolResult r = RunTool(args);
    ASSERT_EQ(r.rc, 0) << r.err;
    TRunRequest request;
    request.Points = 20001;
    request.XB = c.xb;
    request.XE = c.xe;
    request.Settings.ReportStyleIndex = c.report;
    request.Settings.CoeffStyleIndex = c.coeff;
    request.Settings.Extension = c.extension;
    const auto size = [&](const std::string& name) {
      return static_cast<std::uint64_t>(std::filesystem::file_size(dir / name));
    };
    const std::pair<TRunFileKind, std::uint64_t> files[] = {
        {TRunFileKind::Journal, size("j.txt")},
        {TRunFileKind::StandardOutput, r.out.size()},
        {TRunFileKind::Csv, size("t.csv") + size("t-coefficients.csv")},
        {TRunFileKind::Spectral, std::max(size("h.txt"), size("l.txt"))},
        {TRunFileKind::Convergence, size("c.txt")},
    };
    for (const auto& [kind, bytes] : files) {
      SCOPED_TRACE(static_cast<int>(kind));
      const std::uint64_t estimate = RunFileBytes(kind, request);
      EXPECT_GE(estimate, bytes);
      // The tables' lines are counted close to their length (the sums, whose
      // numbers' texts vary in length, within twice).
      if (kind == TRunFileKind::Journal || kind == TRunFileKind::StandardOutput) {
        EXPECT_LE(estimate, 2 * bytes + 16384);
      }
    }
  }
}

// Only files whose folder is held in memory are counted, each by its kind;
// the run is refused when its tables and those files exceed the memory left.
TEST(BatchRunMemory, OnlyFilesInMemoryCount) {
  TRunRequest request;
  request.Points = 1048577;
  request.Files = {{TRunFileKind::Csv, "mem/t"},
                   {TRunFileKind::Journal, "disk/j.txt"},
                   {TRunFileKind::StandardOutput, ""}};
  const auto store = [](TRunFileKind kind, const std::string& name) {
    return TFileStore{kind == TRunFileKind::StandardOutput || name.rfind("mem/", 0) == 0};
  };
  const std::uint64_t files = MemoryFileBytes(request, store);
  EXPECT_EQ(files, RunFileBytes(TRunFileKind::Csv, request) +
                       RunFileBytes(TRunFileKind::StandardOutput, request));
  const std::uint64_t run = RunMemoryEstimate(request.Points);
  EXPECT_NO_THROW(EnsureRunFiles(request.Points, files, run + files));
  EXPECT_THROW(EnsureRunFiles(request.Points, files, run + files - 1), std::bad_alloc);
  EXPECT_NO_THROW(EnsureRunFiles(request.Points, files, 0));  // nothing known
  EXPECT_NO_THROW(EnsureRunFiles(request.Points, 0, 1));      // no file in memory

  // The real folders: /dev/shm is a tmpfs on Linux, standard output here a
  // pipe.
  if (std::filesystem::is_directory("/dev/shm")) {
    EXPECT_TRUE(FileStoreOf(TRunFileKind::Journal, "/dev/shm/j.txt").InMemory);
  }
  EXPECT_FALSE(FileStoreOf(TRunFileKind::Journal, "/proc/no-such/j.txt").InMemory);
  EXPECT_FALSE(FileStoreOf(TRunFileKind::Journal, "/no-such-folder/j.txt").InMemory);
}

}  // namespace
