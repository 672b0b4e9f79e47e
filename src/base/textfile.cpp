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

namespace {

// Length of the UTF-8 sequence that starts at s[0] when it is well formed
// (no overlong forms, no surrogates, nothing above U+10FFFF), else 0.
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
    if (out.size() - used < run.size() * maxGrowth + 8) out.resize(used + (in.size() - i) * maxGrowth + 16);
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

bool WriteAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) return false;
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  return true;
}

// Writes straight into the named file, truncating it first.
bool WriteInPlace(const std::string& fileName, const std::string& bytes) {
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  if (::close(fd) != 0) ok = false;
  return ok;
}

// Writes the bytes to the file, replacing its content. A regular file (or a new
// one) is written to a temporary file in the same folder which then replaces
// it, so a failed write (a full disk, say) leaves the old content intact. The
// replacement keeps the old file's permission bits, and a symbolic link keeps
// pointing where it did (its target is replaced). Anything that is not a
// regular file (a device, a pipe) is written in place; a folder, and a file
// that may not be written, are refused.
bool WriteFileBytes(const std::string& fileName, const std::string& bytes) {
  if (fileName.empty()) return false;

  std::string target = fileName;
  struct stat st {};
  bool exists = ::stat(fileName.c_str(), &st) == 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) return false;
    if (!S_ISREG(st.st_mode)) return WriteInPlace(fileName, bytes);
    // The rename below needs only the folder's permission: a file that we may
    // not write (read-only) is refused here, as writing it in place would be.
    if (::faccessat(AT_FDCWD, fileName.c_str(), W_OK, AT_EACCESS) != 0) return false;
    if (char* real = ::realpath(fileName.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }

  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string tmp = dir + "." + base + ".XXXXXX";
  std::string tmpBuf(tmp.c_str(), tmp.size() + 1);
  const int fd = ::mkostemp(tmpBuf.data(), O_CLOEXEC);
  if (fd < 0) {
    // No temporary file possible (a folder without write rights, say): the
    // file itself may still be writable.
    return WriteInPlace(target, bytes);
  }
  tmp.assign(tmpBuf.c_str());

  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = static_cast<mode_t>(0666 & ~mask);
  }
  bool ok = WriteAll(fd, bytes);
  if (ok && ::fchmod(fd, mode) != 0) ok = false;
  if (ok && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

}  // namespace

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

bool WriteTextRaw(const std::string& fileName, std::string_view utf8Text) {
  return WriteFileBytes(fileName, Utf8ToCp1251(utf8Text));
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
