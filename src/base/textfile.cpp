#include "base/textfile.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/cleanup.h"

namespace fa::base {

namespace {

// Converts one run of non-ASCII bytes with iconv into out at used (out has
// room for maxGrowth bytes per input byte). Whatever cannot be converted (a
// character the target lacks, or a malformed byte sequence) becomes one '?'
// and the conversion goes on behind it, so nothing after it is lost.
// skipBad(pos, avail) tells how many input bytes the '?' stands for.
template <class SkipBad>
void ConvertRun(iconv_t cd, std::string_view run, std::string& out, std::size_t& used,
                SkipBad skipBad) {
  char* src = const_cast<char*>(run.data());
  std::size_t srcLeft = run.size();
  // iconv's cost per call grows with the input it is handed, so after a bad
  // character the next calls get a short window that widens again while the
  // text converts cleanly.
  constexpr std::size_t kSmallWindow = 64;
  std::size_t window = srcLeft;
  while (srcLeft > 0) {
    char* dst = out.data() + used;
    std::size_t dstLeft = out.size() - used;
    std::size_t chunk = window < srcLeft ? window : srcLeft;
    const std::size_t after = srcLeft - chunk;
    const std::size_t r = iconv(cd, &src, &chunk, &dst, &dstLeft);
    const int err = errno;
    srcLeft = after + chunk;
    used = out.size() - dstLeft;
    if (r != static_cast<std::size_t>(-1)) {  // the window went through
      window = window > srcLeft / 4 ? srcLeft : window * 4;
      continue;
    }
    if (err == E2BIG || out.size() - used < 8) {
      out.resize(out.size() * 2 + 16);
      continue;
    }
    if (err == EINVAL && after > 0) {  // a sequence cut by the window, not by the run's end
      window = kSmallWindow;
      continue;
    }
    // EILSEQ: unconvertible or malformed; EINVAL: a sequence cut off at the
    // end. Anything else is treated alike rather than losing the rest.
    out[used++] = '?';
    std::size_t skip = skipBad(reinterpret_cast<const unsigned char*>(src), srcLeft);
    if (skip == 0 || skip > srcLeft) skip = 1;
    src += skip;
    srcLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
    window = kSmallWindow;
  }
}

// Converts between two encodings that both keep ASCII as it is: ASCII is
// copied, and only the runs of other bytes go through iconv (much faster for
// the mostly ASCII tables). maxGrowth bounds the output bytes per input byte.
template <class SkipBad>
std::string Convert(const char* to, const char* from, std::string_view in, std::size_t maxGrowth,
                    SkipBad skipBad) {
  std::string out(in.size() * maxGrowth + 16, '\0');
  std::size_t used = 0;
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  bool opened = false;
  const auto isAscii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  for (std::size_t i = 0; i < in.size();) {
    std::size_t j = i;
    while (j < in.size() && isAscii(in[j])) ++j;
    if (j > i) {
      if (out.size() - used < j - i) out.resize(used + (j - i) + (in.size() - j) * maxGrowth + 16);
      in.copy(out.data() + used, j - i, i);
      used += j - i;
      i = j;
      continue;
    }
    while (j < in.size() && !isAscii(in[j])) ++j;
    const std::string_view run = in.substr(i, j - i);
    if (!opened) {
      cd = iconv_open(to, from);
      opened = true;
    }
    if (out.size() - used < run.size() * maxGrowth + 8)
      out.resize(used + (in.size() - i) * maxGrowth + 16);
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      ConvertRun(cd, run, out, used, skipBad);
    } else {
      // No converter at all: every character of the run is marked.
      for (std::size_t k = 0; k < run.size();) {
        out[used++] = '?';
        k += skipBad(reinterpret_cast<const unsigned char*>(run.data()) + k, run.size() - k);
      }
    }
    i = j;
  }
  if (opened && cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  out.resize(used);
  return out;
}

std::size_t SkipUtf8(const unsigned char* s, std::size_t avail) {
  const std::size_t len = Utf8SequenceLength(s, avail);
  return len == 0 ? 1 : len;  // a malformed byte stands alone
}

std::size_t SkipOneByte(const unsigned char*, std::size_t) { return 1; }

// The descriptor that a name of the process's open files stands for: N for
// "/proc/self/fd/N", "/proc/<this process>/fd/N" and "/dev/fd/N" (and
// "/dev/stdout" and the like, links to them), -1 for any other name. Such a
// name opened anew would start a new file description at offset 0, cutting
// into what the caller's redirection (">>") is appending to.
int OwnDescriptorOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos || slash + 1 == name.size()) return -1;
  char folder[PATH_MAX];
  if (!::realpath(name.substr(0, slash == 0 ? 1 : slash).c_str(), folder)) return -1;
  if (std::string(folder) != "/proc/" + std::to_string(::getpid()) + "/fd") return -1;
  const std::string digits = name.substr(slash + 1);
  if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) return -1;
  const int fd = std::atoi(digits.c_str());
  return ::fcntl(fd, F_GETFD) >= 0 ? fd : -1;
}

// The file that writing under name reaches: name itself, or for a symbolic
// link the file at the end of its chain, whether it exists or not. Relative
// links are read from the folder of the link. 0, or ELOOP for a chain that
// does not end. ownFd receives the descriptor when a name on the way stands
// for one of the process's open files (see OwnDescriptorOf), else -1.
int FollowLinks(const std::string& name, std::string& target, int& ownFd) {
  target = name;
  ownFd = -1;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    if ((ownFd = OwnDescriptorOf(target)) >= 0) return 0;
    std::string link(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : PATH_MAX, '\0');
    const ssize_t len = ::readlink(target.c_str(), link.data(), link.size());
    if (len <= 0) return 0;  // unreadable: the name is used as it is
    link.resize(static_cast<std::size_t>(len));
    if (link[0] != '/') {
      const std::size_t slash = target.rfind('/');
      if (slash != std::string::npos) link.insert(0, target, 0, slash + 1);
    }
    target = std::move(link);
  }
  return ELOOP;
}

// The temporary file's name beside the target: ".NAME.XXXXXX", NAME cut
// short (at a character's start) when the whole would be longer than the
// folder allows.
std::string TemporaryName(const std::string& dir, const std::string& base) {
  long nameMax = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = NAME_MAX;
  constexpr std::size_t kAround = 8;  // the dot before, ".XXXXXX" after
  std::size_t keep = base.size();
  const auto room = static_cast<std::size_t>(nameMax) > kAround + 1
                        ? static_cast<std::size_t>(nameMax) - kAround
                        : std::size_t{1};
  if (keep > room) {
    keep = room;
    while (keep > 1 && (static_cast<unsigned char>(base[keep]) & 0xC0u) == 0x80u) --keep;
  }
  return dir + "." + base.substr(0, keep) + ".XXXXXX";
}

constexpr std::size_t kBufferBytes = 1 << 16;

}  // namespace

std::size_t Utf8SequenceLength(const unsigned char* s, std::size_t avail) {
  const unsigned char c = s[0];
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (avail < len) return 0;
  if (s[1] < lo || s[1] > hi) return 0;
  for (std::size_t k = 2; k < len; ++k)
    if (s[k] < 0x80 || s[k] > 0xBF) return 0;
  return len;
}

bool IsValidUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = Utf8SequenceLength(p + i, s.size() - i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

TFileReplacer::TFileReplacer(std::string fileName) : name_(std::move(fileName)) {}

TFileReplacer::~TFileReplacer() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !tmp_.empty()) ::unlink(tmp_.c_str());
  UnregisterTempPath(slot_);
}

bool TFileReplacer::Fail(int err) {
  if (error_ == 0) error_ = err != 0 ? err : EIO;
  return false;
}

bool TFileReplacer::Open() {
  if (error_ != 0) return false;
  if (fd_ >= 0) return true;
  if (name_.empty()) return Fail(ENOENT);
  int ownFd = -1;
  if (const int err = FollowLinks(name_, target_, ownFd)) return Fail(err);
  if (ownFd >= 0) {
    // One of the process's own open files (standard output, say): written
    // where it stands, as a stream, appending if it was opened so.
    fd_ = ::fcntl(ownFd, F_DUPFD_CLOEXEC, 0);
    return fd_ >= 0 ? true : Fail(errno);
  }

  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
    if (!S_ISREG(st.st_mode)) {
      // A device, a pipe or a socket: a stream, never renamed over.
      fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      return fd_ >= 0 ? true : Fail(errno);
    }
    // The rename below needs only the folder's permission: a file that may
    // not be written (read-only) is refused here, as writing it in place would be.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return Fail(errno);
    mode_ = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = 0666 & ~mask;
  }

  // A regular file is never written in place: when no temporary file can be
  // made beside it (a folder without write rights, no free inodes), the write
  // is refused and the file stays as it was.
  const std::size_t slash = target_.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string tmp = TemporaryName(dir, base);
  {
    // A signal that ends the program between the file's making and its
    // registration would leave it behind: its end waits for the registration.
    const TSignalHold hold;
    fd_ = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd_ >= 0) slot_ = RegisterTempPath(tmp);
  }
  if (fd_ < 0) return Fail(errno);
  tmp_ = std::move(tmp);
  if (exists) {
    // The owner and group of the file replaced, where the process may set
    // them (the group alone when only that is allowed).
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0)
      (void)!::fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
  }
  return true;
}

bool TFileReplacer::Flush() {
  const char* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    const ssize_t w = ::write(fd_, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    if (w == 0) return Fail(EIO);
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  buffer_.clear();
  return true;
}

bool TFileReplacer::Write(std::string_view bytes) {
  if (error_ != 0 || finished_ || committed_) return false;
  if (fd_ < 0 && !Open()) return false;
  if (buffer_.capacity() < kBufferBytes) buffer_.reserve(kBufferBytes);
  while (!bytes.empty()) {
    const std::size_t room = kBufferBytes - buffer_.size();
    const std::size_t take = bytes.size() < room ? bytes.size() : room;
    buffer_.append(bytes.data(), take);
    bytes.remove_prefix(take);
    if (buffer_.size() == kBufferBytes && !Flush()) return false;
  }
  return true;
}

bool TFileReplacer::Finish() {
  if (finished_ || committed_) return true;
  if (error_ != 0) return false;
  if (fd_ < 0 && !Open()) return false;
  bool ok = Flush();
  if (ok && !tmp_.empty()) {
    if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0) ok = Fail(errno);
    if (ok && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) ok = Fail(errno);
  }
  if (::close(fd_) != 0 && ok) ok = Fail(errno);
  fd_ = -1;
  finished_ = ok;
  return ok;
}

bool TFileReplacer::Commit() {
  if (committed_) return true;
  if (!Finish()) return false;
  if (!tmp_.empty() && ::rename(tmp_.c_str(), target_.c_str()) != 0) return Fail(errno);
  committed_ = true;
  UnregisterTempPath(slot_);
  slot_ = -1;
  return true;
}

bool WriteFileBytes(const std::string& fileName, std::string_view bytes, int* error) {
  TFileReplacer file(fileName);
  const bool ok = file.Open() && file.Write(bytes) && file.Commit();
  if (!ok && error) *error = file.Error();
  return ok;
}

std::string Utf8ToCp1251(std::string_view utf8) {
  return Convert("CP1251", "UTF-8", utf8, 1, SkipUtf8);
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
  // The one byte that 1251 leaves undefined (0x98) becomes '?'.
  return Convert("UTF-8", "CP1251", cp1251, 3, SkipOneByte);
}

bool WriteTextLines(const std::string& fileName, const std::vector<std::string>& lines) {
  std::size_t total = 0;
  for (const auto& l : lines) total += l.size() + 2;
  std::string text;
  text.reserve(total);
  for (const auto& l : lines) {
    text += l;
    text += "\r\n";
  }
  return WriteFileBytes(fileName, Utf8ToCp1251(text));
}

bool FileExists(const std::string& fileName) {
  struct stat st {};
  if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0) return false;
  return !S_ISDIR(st.st_mode);
}

std::string WithTxtExtension(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = fileName.rfind('.');
  std::string ext;
  if (dot != std::string::npos && dot >= from) ext = fileName.substr(dot);
  for (auto& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (ext == ".TXT") return fileName;
  return fileName + ".txt";
}

}  // namespace fa::base
