#include "graph/imagefile.h"

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/textfile.h"

namespace fa::graph {

using namespace fa::base;

std::optional<std::string> ImageFileName(const std::string& fileName, const std::string& ext) {
  const std::size_t slash = fileName.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string dir = fileName.substr(0, nameStart);
  const std::string name = fileName.substr(nameStart);
  if (name.empty()) return std::nullopt;
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return dir + name + ext;
  if (dot == 0) return std::nullopt;
  return dir + name.substr(0, dot) + ext;
}

// ---------------------------------------------------------------------------
// Image files.

namespace {

struct TJpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

extern "C" void JpegErrorExit(j_common_ptr c) {
  std::longjmp(reinterpret_cast<TJpegError*>(c->err)->jump, 1);
}

// A libjpeg destination that collects the file in a growing malloc'ed block
// (the library's own memory destination could not free its block after an
// error).
struct TMemoryDest {
  jpeg_destination_mgr pub;
  unsigned char* data;
  std::size_t capacity;
};

extern "C" void MemoryDestInit(j_compress_ptr c) {
  auto* d = reinterpret_cast<TMemoryDest*>(c->dest);
  d->capacity = 1 << 16;
  d->data = static_cast<unsigned char*>(std::malloc(d->capacity));
  if (!d->data) ERREXIT1(c, JERR_OUT_OF_MEMORY, 0);
  d->pub.next_output_byte = d->data;
  d->pub.free_in_buffer = d->capacity;
}

extern "C" boolean MemoryDestGrow(j_compress_ptr c) {
  auto* d = reinterpret_cast<TMemoryDest*>(c->dest);
  const std::size_t grown = d->capacity * 2;
  auto* p = static_cast<unsigned char*>(std::realloc(d->data, grown));
  if (!p) ERREXIT1(c, JERR_OUT_OF_MEMORY, 0);
  d->data = p;
  d->pub.next_output_byte = p + d->capacity;
  d->pub.free_in_buffer = grown - d->capacity;
  d->capacity = grown;
  return TRUE;
}

extern "C" void MemoryDestTerm(j_compress_ptr) {}

// Encodes w x h RGB rows into dest. Only plain data lives here, so leaving by
// longjmp skips no destructor. On failure: false and the library's message
// code in code.
bool EncodeJpeg(TMemoryDest& dest, const unsigned char* rgb, unsigned w, unsigned h, int& code) {
  jpeg_compress_struct cinfo;
  TJpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  if (setjmp(err.jump)) {
    code = err.pub.msg_code;
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  dest.pub.init_destination = MemoryDestInit;
  dest.pub.empty_output_buffer = MemoryDestGrow;
  dest.pub.term_destination = MemoryDestTerm;
  cinfo.dest = &dest.pub;
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row =
        const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(cinfo.next_scanline) * w * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// The image's pixels as 24-bit RGB rows, top row first, read straight from
// its scan lines. QImage::convertToFormat would spread a large image over
// Qt's thread pool, and wait for ever when no thread can be started.
std::vector<unsigned char> RgbRows(const QImage& img) {
  const auto w = static_cast<std::size_t>(img.width()), h = static_cast<std::size_t>(img.height());
  std::vector<unsigned char> rgb(w * h * 3);
  const QImage::Format f = img.format();
  const bool direct = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
                      f == QImage::Format_ARGB32_Premultiplied;
  for (std::size_t y = 0; y < h; ++y) {
    unsigned char* out = rgb.data() + y * w * 3;
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(static_cast<int>(y)));
    for (std::size_t x = 0; x < w; ++x) {
      const QRgb p = direct ? line[x] : img.pixel(static_cast<int>(x), static_cast<int>(y));
      out[3 * x] = static_cast<unsigned char>(qRed(p));
      out[3 * x + 1] = static_cast<unsigned char>(qGreen(p));
      out[3 * x + 2] = static_cast<unsigned char>(qBlue(p));
    }
  }
  return rgb;
}

// A file that could not be made, in the words of the program's other file
// errors: kFileSaveErrorText + its name.
std::runtime_error SaveError(const std::string& path) {
  return std::runtime_error(kFileSaveErrorText + path);
}

// Writes the file's bytes through a temporary file that replaces it only when
// complete, so a failed save leaves an existing image as it was.
void WriteImageFile(const std::string& path, std::string_view bytes) {
  TFileReplacer file(path);
  if (!file.Open() || !file.Write(bytes) || !file.Commit()) throw SaveError(path);
}

}  // namespace

void WriteJpeg(const QImage& img, const std::string& path) {
  const auto w = static_cast<unsigned>(img.width()), h = static_cast<unsigned>(img.height());
  const std::vector<unsigned char> rgb = RgbRows(img);
  TMemoryDest dest{};
  int code = 0;
  const bool ok = EncodeJpeg(dest, rgb.data(), w, h, code);
  const std::size_t size = dest.capacity - dest.pub.free_in_buffer;
  std::string bytes;
  try {
    if (ok) bytes.assign(reinterpret_cast<const char*>(dest.data), size);
  } catch (...) {
    std::free(dest.data);
    throw;
  }
  std::free(dest.data);
  if (!ok && code == JERR_OUT_OF_MEMORY) throw std::bad_alloc();
  if (!ok) throw SaveError(path);
  WriteImageFile(path, bytes);
}

void WriteBmp(const QImage& img, const std::string& path) {
  const auto w = static_cast<std::uint32_t>(img.width()),
             h = static_cast<std::uint32_t>(img.height());
  const std::vector<unsigned char> rgb = RgbRows(img);
  const std::uint32_t rowSize = (w * 3 + 3) / 4 * 4;
  const std::uint32_t imageSize = rowSize * h;
  const std::uint32_t offset = 14 + 40;
  std::string buf(offset + static_cast<std::size_t>(imageSize), '\0');
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    buf[at] = static_cast<char>(v & 0xFFu);
    buf[at + 1] = static_cast<char>((v >> 8) & 0xFFu);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at, v & 0xFFFFu);
    put16(at + 2, v >> 16);
  };
  buf[0] = 'B';
  buf[1] = 'M';
  put32(2, offset + imageSize);
  put32(10, offset);
  put32(14, 40);
  put32(18, w);
  put32(22, h);  // positive: rows bottom-up
  put16(26, 1);
  put16(28, 24);
  put32(30, 0);  // BI_RGB
  put32(34, imageSize);
  put32(38, 3780);  // 96 dpi
  put32(42, 3780);
  for (std::uint32_t y = 0; y < h; ++y) {
    const unsigned char* src = rgb.data() + static_cast<std::size_t>(h - 1 - y) * w * 3;
    char* dst = buf.data() + offset + static_cast<std::size_t>(y) * rowSize;
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::size_t i = 3 * std::size_t{x};
      dst[i] = static_cast<char>(src[i + 2]);
      dst[i + 1] = static_cast<char>(src[i + 1]);
      dst[i + 2] = static_cast<char>(src[i]);
    }
  }
  WriteImageFile(path, buf);
}

}  // namespace fa::graph
