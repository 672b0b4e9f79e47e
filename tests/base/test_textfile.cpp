/*
 * Checks the conversion between UTF-8 and Windows-1251, the .txt extension rule, and above all how
 * files are replaced on disk. Most file tests follow one path: put old content in a scratch
 * folder, write through WriteTextLines, WriteFileBytes or TFileReplacer, then compare the bytes
 * and count the folder's entries, since a leftover temporary file would raise the count. Failures
 * are provoked with a file size limit, permissions, a full device or a file system without free
 * inodes, and the old content must survive them. Devices, descriptors and pipes are written as
 * streams instead. Some tests fork a child, which reports back through its exit status, and two
 * are skipped without root.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/cleanup.h"

#include "base/textfile.h"
#include "common/file_size_limit.h"
#include "common/scratch_dir.h"

using namespace fa::base;

namespace {

struct TEncodeCase {
  const char* what;
  std::string utf8;
  std::string cp1251;
};

TEST(TextEncoding, Utf8ToCp1251MapsCyrillicAndMarksTheRest) {
  const std::vector<TEncodeCase> cases = {
      {"ascii", "Amp,\tPhs(rad) 0,5", "Amp,\tPhs(rad) 0,5"},
      {"cyrillic", "АЯ аяЁё", "\xC0\xDF \xE0\xFF\xA8\xB8"},
      {"1251 extras", "€№–", "\x88\xB9\x96"},
      {"CJK lacking in 1251", "a日b", "a?b"},
      {"4-byte emoji", "x😀y", "x?y"},
      {"stray byte then text",
       "\xFF"
       "Жук",
       "?\xC6\xF3\xEA"},
      {"lone continuation", "\x80z", "?z"},
      {"overlong slash", "\xC0\xAF/",
       "?"
       "?/"},
      {"surrogate", "\xED\xA0\x80q", "???q"},
      {"cut off at the end", "ok\xD0", "ok?"},
      {"cut inside",
       "\xE2\x82"
       "Ф",
       "??\xD4"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.what;
}

TEST(TextEncoding, Cp1251RoundTripsEveryDefinedByte) {
  std::string all;
  // Byte 0 is part of the round trip too, so the text is handled by its length and not as a C
  // string. The counter is an int because an unsigned char could not reach 256 to end the loop.
  for (int b = 0; b < 256; ++b)
    if (b != 0x98) all.push_back(static_cast<char>(b));
  const std::string utf8 = Cp1251ToUtf8(all);
  EXPECT_EQ(Utf8ToCp1251(utf8), all);
  EXPECT_EQ(Cp1251ToUtf8("\xCF\xF0\xE8"), "При");
  // 0x98 is not a 1251 character: marked, the rest kept.
  EXPECT_EQ(Cp1251ToUtf8("a\x98\xC0"), "a?А");
}

TEST(TextEncoding, LargeTextKeepsEverythingAfterBadCharacters) {
  std::string in, expected;
  for (int i = 0; i < 20000; ++i) {
    in += "Строка日\n";
    // One mark stands for the three-byte character, so each input line of 16 bytes shrinks to 8
    // and the output length cannot be taken from the input's.
    expected += "\xD1\xF2\xF0\xEE\xEA\xE0?\n";
  }
  EXPECT_EQ(Utf8ToCp1251(in), expected);
}

// The extension is what follows the last dot of the last path component. Hence "/tmp/dir.txt/name"
// still gets ".txt", the dot of the folder not counting, and "a.txt.bak" becomes "a.txt.bak.txt".
// A name that already ends in the extension keeps its own letter case.
TEST(TxtExtension, AppendsUnlessTheExtensionIsTxtInAnyCase) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"report", "report.txt"},
      {"report.TXT", "report.TXT"},
      {"report.Txt", "report.Txt"},
      {"report.txt", "report.txt"},
      {"report.log", "report.log.txt"},
      {"a.", "a..txt"},
      {"a.txt.bak", "a.txt.bak.txt"},
      {"dir.with.dot/name", "dir.with.dot/name.txt"},
      {"/tmp/dir.txt/name", "/tmp/dir.txt/name.txt"},
      {"/tmp/out.tXt", "/tmp/out.tXt"},
      {"спектр", "спектр.txt"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(WithTxtExtension(in), out) << in;
}

TEST(TextFiles, WriteTextLinesEndsEveryLineWithCrLfIn1251) {
  ScratchDir dir;
  const std::string name = dir / "lines.txt";
  // The empty string in the middle must come out as a bare CR LF, and the last line gets its
  // ending as well.
  ASSERT_TRUE(WriteTextLines(name, {"// КОНЕЦ", "", "1,5\t2"}));
  EXPECT_EQ(ReadBytes(name), "// \xCA\xCE\xCD\xC5\xD6\r\n\r\n1,5\t2\r\n");

  ASSERT_TRUE(WriteTextLines(name, {}));  // replaces, even with nothing
  EXPECT_TRUE(FileExists(name));
  EXPECT_EQ(ReadBytes(name), "");
}

TEST(TextFiles, TextConvertedTo1251IsWrittenAsItStands) {
  ScratchDir dir;
  const std::string name = dir / "raw.txt";
  // The old content is longer than the new, so a write over it without truncation would leave a
  // tail that the comparison shows.
  PutBytes(name, "old content that is longer than the new one");
  ASSERT_TRUE(WriteFileBytes(name, Utf8ToCp1251("Да\r\nno end")));
  EXPECT_EQ(ReadBytes(name), "\xC4\xE0\r\nno end");
  EXPECT_EQ(dir.EntryCount(), 1u);  // no temporary file left behind
}

TEST(TextFiles, ReplacingKeepsPermissionsAndSymbolicLinks) {
  ScratchDir dir;
  const std::string target = dir / "target.txt";
  const std::string link = dir / "link.txt";
  PutBytes(target, "old");
  // Mode 0640 differs from what a new file gets under the common umask 022, so finding it
  // afterwards means it was carried over to the replacement.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  std::filesystem::create_symlink(target, link);

  // The write goes through the link's name. Renaming a new file over that name would turn the link
  // into a plain file and leave the target old, which the next two checks would catch.
  ASSERT_TRUE(WriteTextLines(link, {"new"}));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), "new\r\n");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(TextFiles, LinksWhoseTargetIsMissingOrLinkedAgainKeepPointingThere) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "sub");
  // A dangling link (relative, into a subfolder), a chain of two links, and a
  // loop, which is refused.
  std::filesystem::create_symlink("sub/new.txt", dir / "dangling.txt");
  PutBytes(dir / "end.txt", "old");
  std::filesystem::create_symlink(dir / "end.txt", dir / "middle.txt");
  std::filesystem::create_symlink("middle.txt", dir / "chain.txt");
  std::filesystem::create_symlink("loop2.txt", dir / "loop1.txt");
  std::filesystem::create_symlink("loop1.txt", dir / "loop2.txt");

  ASSERT_TRUE(WriteTextLines(dir / "dangling.txt", {"a"}));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.txt"));
  EXPECT_EQ(ReadBytes(dir / "sub/new.txt"), "a\r\n");
  ASSERT_TRUE(WriteFileBytes(dir / "chain.txt", Utf8ToCp1251("b")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain.txt"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "middle.txt"));
  EXPECT_EQ(ReadBytes(dir / "end.txt"), "b");
  // The two links point at each other, so following them has no end. The write must fail with
  // ELOOP and leave the link itself alone.
  int err = 0;
  EXPECT_FALSE(WriteFileBytes(dir / "loop1.txt", "c", &err));
  EXPECT_EQ(err, ELOOP);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "loop1.txt"));
  // The seven entries are the folder sub, end.txt and the five links. The folder sub is counted on
  // its own below, as a temporary file for the dangling link would be made beside its target.
  EXPECT_EQ(dir.EntryCount(), 7u);  // no temporary file left behind
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "sub"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(TextFiles, ReplacerStreamsAndPutsTheFileInPlaceOnlyAtCommit) {
  ScratchDir dir;
  const std::string name = dir / "stream.txt";
  PutBytes(name, "old");
  {
    TFileReplacer file(name);
    ASSERT_TRUE(file.Open());
    for (int i = 0; i < 20000; ++i) ASSERT_TRUE(file.Write("0123456789"));
    // Reading by name still gives the old file while 200000 bytes have already been handed to the
    // replacer.
    EXPECT_EQ(ReadBytes(name), "old");  // not yet
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(ReadBytes(name).size(), 200000u);
  {
    TFileReplacer file(name);
    // Write is called here without Open and must succeed all the same.
    ASSERT_TRUE(file.Write("abandoned"));
  }  // never committed: the file stays, the temporary file goes
  EXPECT_EQ(ReadBytes(name).size(), 200000u);
  EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(TextFiles, FilesFinishedTogetherReplaceTheirOldOnesOnlyAtCommit) {
  // Two files written as a pair: both are completed before either is put in
  // place, and a pair whose second file fails keeps both old files.
  ScratchDir dir;
  const std::string a = dir / "a.csv", b = dir / "b.csv";
  PutBytes(a, "old a");
  PutBytes(b, "old b");
  {
    TFileReplacer first(a), second(b);
    // Finish completes the new content without putting it in place, so errors in writing can show
    // up while both old files still stand. The commits come after both files are finished.
    ASSERT_TRUE(first.Open() && first.Write("new a") && first.Finish());
    EXPECT_FALSE(first.Write("more"));  // nothing goes into a finished file
    ASSERT_TRUE(second.Open() && second.Write("new b") && second.Finish());
    EXPECT_EQ(ReadBytes(a), "old a");
    EXPECT_EQ(ReadBytes(b), "old b");
    ASSERT_TRUE(first.Commit());
    ASSERT_TRUE(second.Commit());
  }
  EXPECT_EQ(ReadBytes(a), "new a");
  EXPECT_EQ(ReadBytes(b), "new b");
  {
    TFileReplacer first(a), second(b);
    ASSERT_TRUE(first.Open() && first.Write("newer a") && first.Finish());
    // The limit is declared after the replacers, so it is destroyed first and no longer holds when
    // they clean up.
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.Set());
    // The 10000 bytes pass the limit of 4096. Which of the three calls reports it depends on
    // buffering, so the test asks only that the chain as a whole fails.
    EXPECT_FALSE(second.Open() && second.Write(std::string(10000, 'b')) && second.Finish());
  }  // the first is finished but never committed
  EXPECT_EQ(ReadBytes(a), "new a");
  EXPECT_EQ(ReadBytes(b), "new b");
  EXPECT_EQ(dir.EntryCount(), 2u);
}

TEST(TextFiles, FailuresAreReportedAndLeaveNothingBehind) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "sub.txt");
  const std::vector<std::string> bad = {
      dir / "missing/out.txt",  // a folder that does not exist
      dir / "sub.txt",          // a folder given as the file name
      "",
  };
  for (const auto& name : bad) {
    EXPECT_FALSE(WriteTextLines(name, {"x"})) << name;
    EXPECT_FALSE(WriteFileBytes(name, Utf8ToCp1251("x"))) << name;
  }
  // The one entry is the folder sub.txt made above, which must still be a folder afterwards.
  EXPECT_EQ(dir.EntryCount(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "sub.txt"));
}

// Opening /dev/full works and the error comes when data is written out, so a writer that ignored a
// late failure would wrongly give true here.
TEST(TextFiles, FullDeviceIsAFailure) {
  ASSERT_TRUE(std::filesystem::exists("/dev/full"));
  EXPECT_FALSE(WriteTextLines("/dev/full", {"x"}));
}

TEST(TextFiles, FailedWriteLeavesTheOldFileUnchanged) {
  ScratchDir dir;
  const std::string name = dir / "keep.txt";
  PutBytes(name, "first version\r\n");

  // A file size limit makes the write fail part way, like a full disk.
  bool ok = true;
  {
    // The block ends the limit before the checks below. A thousand lines of 10 characters and CR
    // LF make 12000 bytes, about three times what the limit lets through.
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.Set());
    ok = WriteTextLines(name, std::vector<std::string>(1000, "0123456789"));
  }

  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadBytes(name), "first version\r\n");
  EXPECT_EQ(dir.EntryCount(), 1u);
}

// Runs body under an unprivileged user id when the test runs as root (root
// may write any file, so a file's permissions would refuse nothing), else in
// this process. Gives body's result.
bool AsUnprivilegedUser(const std::function<bool()>& body) {
  if (geteuid() != 0) return body();
  const pid_t pid = fork();
  if (pid == 0) {
    // The group goes first, because after setuid the process would no longer have the right to
    // change it. Exit status 2 tells a failed switch apart from either result of body.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    // Status 1 stands for true and 0 for false. _exit leaves without running the test program's
    // exit handlers or flushing its buffers a second time. Memory is not shared with the parent,
    // so the status is what comes back of body's result.
    _exit(body() ? 1 : 0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    // Some callers expect false, so returning it alone would let a failed setup pass as a refusal;
    // the failure is therefore recorded here.
    ADD_FAILURE() << "could not run as an unprivileged user";
    return false;
  }
  return WEXITSTATUS(status) == 1;
}

TEST(TextFiles, ReadOnlyFileIsAFailureAndStaysAsItWas) {
  // The folder is writable, so only the file's own permissions can refuse.
  ScratchDir dir;
  // The unprivileged user needs write access to the folder to make the temporary file, otherwise
  // the writable file below could not be replaced either.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string readOnly = dir / "ro.txt", writable = dir / "rw.txt";
  PutBytes(readOnly, "kept\r\n");
  PutBytes(writable, "old\r\n");
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  ASSERT_EQ(chmod(writable.c_str(), 0666), 0);

  EXPECT_FALSE(AsUnprivilegedUser([&] { return WriteTextLines(readOnly, {"new"}); }));
  EXPECT_FALSE(AsUnprivilegedUser([&] { return WriteFileBytes(readOnly, Utf8ToCp1251("new")); }));
  EXPECT_EQ(ReadBytes(readOnly), "kept\r\n");
  // The counterpart: the same user in the same folder succeeds when the file's own mode allows it,
  // so the refusals above come from mode 0444.
  EXPECT_TRUE(AsUnprivilegedUser([&] { return WriteTextLines(writable, {"new"}); }));
  EXPECT_EQ(ReadBytes(writable), "new\r\n");
  EXPECT_EQ(dir.EntryCount(), 2u);  // no temporary file left behind
}

// Gives 0 when the file cannot be examined, so a vanished file also differs from the inode noted
// before a write.
ino_t InodeOf(const std::string& name) {
  struct stat st {};
  return stat(name.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(TextFiles, LongNamesAreReplacedThroughAShortenedTemporaryName) {
  // Names up to the folder's limit: ".NAME.XXXXXX" would be too long, so the
  // temporary name is cut short, and the file is still replaced, not written
  // in place (its inode changes, a failed write keeps it whole).
  ScratchDir dir;
  // The pattern adds 8 bytes to the name. A name of 247 bytes gives 255, which just fits the usual
  // limit, while 248 would give 256; 255 is the longest name itself.
  for (const std::size_t length : {247u, 248u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name = dir / std::string(length - 4, 'a').append(".txt");
    PutBytes(name, "old\r\n");
    const ino_t before = InodeOf(name);
    ASSERT_TRUE(WriteTextLines(name, {"new"}));
    EXPECT_EQ(ReadBytes(name), "new\r\n");
    // The old file still exists while the new one is made, so the two cannot have the same inode
    // number. An unchanged number would mean the file was written in place.
    EXPECT_NE(InodeOf(name), before);
    {
      FileSizeLimit limit(4096);
      ASSERT_TRUE(limit.Set());
      EXPECT_FALSE(WriteTextLines(name, std::vector<std::string>(1000, "0123456789")));
    }
    EXPECT_EQ(ReadBytes(name), "new\r\n");
    EXPECT_EQ(dir.EntryCount(), 1u);
    // Removed so that the next length again finds a folder with one entry.
    std::filesystem::remove(name);
  }
  // A name of Cyrillic letters is cut at a letter's start.
  std::string cyrillic;
  while (cyrillic.size() < 250) cyrillic += "ж";
  // Each letter takes two bytes, so the name has 125 letters in 250 bytes, and a temporary name
  // made from it has to be shortened.
  ASSERT_TRUE(WriteTextLines(dir / cyrillic, {"x"}));
  EXPECT_EQ(ReadBytes(dir / cyrillic), "x\r\n");
}

TEST(TextFiles, WritableFileInAReadOnlyFolderIsRefusedAndKept) {
  ScratchDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  std::filesystem::create_directory(dir / "ro");
  const std::string name = dir / "ro/file.txt";
  PutBytes(name, "kept\r\n");
  ASSERT_EQ(chmod(name.c_str(), 0666), 0);
  // Without write permission on the folder no temporary file can be made there. The file itself is
  // writable, yet the write must be refused instead of falling back to writing in place.
  ASSERT_EQ(chmod((dir / "ro").c_str(), 0555), 0);
  EXPECT_FALSE(AsUnprivilegedUser([&] { return WriteTextLines(name, {"new"}); }));
  EXPECT_EQ(ReadBytes(name), "kept\r\n");
  // Gives write permission back so that the folder's owner can delete what is in it.
  chmod((dir / "ro").c_str(), 0755);
}

TEST(TextFiles, NoFreeInodesIsRefusedAndKeepsTheFile) {
  // A file system of its own with every inode taken: no temporary file can
  // be made beside the file.
  ScratchDir dir;
  const std::string mnt = dir / "mnt";
  std::filesystem::create_directory(mnt);
  // The user id is tested first, so without root no mount is tried. From here on the checks are
  // EXPECT, which do not leave the test, so the unmount at the end is reached.
  if (geteuid() != 0 || mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k,nr_inodes=3") != 0)
    GTEST_SKIP() << "mounting a small file system needs root";
  const std::string name = mnt + "/file.txt";
  PutBytes(name, "kept\r\n");
  // Makes empty files until one cannot be opened, which means the inodes have run out. The bound
  // on i ends the loop should the limit not take effect.
  for (int i = 0; std::ofstream(mnt + "/fill" + std::to_string(i)).good() && i < 10; ++i) {
  }
  int err = 0;
  EXPECT_FALSE(WriteFileBytes(name, "new", &err));
  EXPECT_EQ(err, ENOSPC);
  EXPECT_EQ(ReadBytes(name), "kept\r\n");
  // The folder cannot be removed while the file system is mounted on it.
  umount(mnt.c_str());
}

TEST(TextFiles, ReplacedFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  ScratchDir dir;
  const std::string name = dir / "owned.txt";
  PutBytes(name, "old");
  ASSERT_EQ(chown(name.c_str(), 65534, 65534), 0);
  // Others may read but the group may not, a mode a new file would not get under the common umask
  // 022.
  ASSERT_EQ(chmod(name.c_str(), 0604), 0);
  ASSERT_TRUE(WriteTextLines(name, {"new"}));
  struct stat st {};
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// Runs body in a child whose standard output is name, opened for appending.
void WithStdoutAppendingTo(const std::string& name, const std::function<bool()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    // O_APPEND belongs to the open file and stays in force through dup2, so output on descriptor 1
    // lands after the earlier lines.
    const int fd = open(name.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0 || dup2(fd, 1) < 0) _exit(2);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  // ASSERT returns from this helper alone, and works here because the function returns void. The
  // calling test goes on to its own checks.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TextFiles, StandardOutputAndOwnDescriptorsAreWrittenAsStreams) {
  // "--journal /dev/stdout >> log.txt": the earlier lines of the log stay.
  ScratchDir dir;
  const std::string log = dir / "log.txt";
  for (const char* name : {"/dev/stdout", "/proc/self/fd/1", "/dev/fd/1"}) {
    SCOPED_TRACE(name);
    PutBytes(log, "earlier\n");
    // Two writes in a row show that the second neither replaces nor overwrites the first.
    WithStdoutAppendingTo(
        log, [&] { return WriteFileBytes(name, "one\n") && WriteFileBytes(name, "two\n"); });
    EXPECT_EQ(ReadBytes(log), "earlier\none\ntwo\n");
    EXPECT_EQ(dir.EntryCount(), 1u);
  }
}

TEST(TextFiles, PipeIsWrittenAsAStreamAndStaysAPipe) {
  ScratchDir dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  // Opening a pipe for reading waits for a writer and the other way round, so the reader needs a
  // thread of its own. The join below must come before got is looked at.
  std::thread reader([&] { got = ReadBytes(fifo); });
  EXPECT_TRUE(WriteTextLines(fifo, {"through", "the pipe"}));
  reader.join();
  EXPECT_EQ(got, "through\r\nthe pipe\r\n");
  struct stat st {};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(TextFiles, TemporaryFileIsRemovedWhenASignalEndsTheProgram) {
  ScratchDir dir;
  const std::string name = dir / "big.txt";
  PutBytes(name, "old");
  int ready[2];
  // The child writes one byte here once its temporary file exists, so the parent does not send the
  // signal too early.
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    InstallCleanupOnSignals(false);
    TFileReplacer file(name);
    if (!file.Open() || !file.Write(std::string(200000, 'x'))) _exit(3);
    (void)!write(ready[1], "r", 1);
    // The child stays with the replacer open and uncommitted, so its destructor does not run and
    // the temporary file is left for the signal cleanup to remove.
    for (;;) pause();
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(dir.EntryCount(), 2u);  // the file and its temporary file
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  // The child has to exit by itself with 128 + 15 = 143, the status a shell would show for
  // SIGTERM, and not be ended by the signal directly.
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_EQ(ReadBytes(name), "old");
  EXPECT_EQ(dir.EntryCount(), 1u);
  close(ready[0]);
  close(ready[1]);
}

TEST(TextFiles, FileExistsIsTrueForFilesOnly) {
  ScratchDir dir;
  PutBytes(dir / "f.txt", "");
  EXPECT_TRUE(FileExists(dir / "f.txt"));
  EXPECT_FALSE(FileExists(dir / "nothing.txt"));
  // A folder exists as a path but does not count as a file.
  EXPECT_FALSE(FileExists(dir.path().string()));
  EXPECT_FALSE(FileExists(""));
}

}  // namespace
