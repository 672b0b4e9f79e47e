#include "graph/imagefile.h"

#include <jpeglib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace graph {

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
  char text[JMSG_LENGTH_MAX];
};

extern "C" void JpegErrorExit(j_common_ptr c) {
  auto* e = reinterpret_cast<TJpegError*>(c->err);
  (*c->err->format_message)(c, e->text);
  std::longjmp(e->jump, 1);
}

// Only plain data lives here, so leaving by longjmp skips no destructor.
bool EncodeJpeg(std::FILE* f, const unsigned char* rgb, unsigned w, unsigned h, char* why,
                std::size_t whySize) {
  jpeg_compress_struct cinfo;
  TJpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.text[0] = '\0';
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::snprintf(why, whySize, "%s", err.text);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(cinfo.next_scanline) * w * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

std::FILE* CreateFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("Cannot create file \"" + path + "\". " + std::strerror(errno));
  return f;
}

// Closes f; on failure (or when failed is set) removes the half-written file
// and throws.
void FinishFile(std::FILE* f, const std::string& path, bool failed, std::string why) {
  if (!failed && std::fflush(f) != 0) {
    failed = true;
    why = std::strerror(errno);
  }
  if (!failed && std::ferror(f)) {
    failed = true;
    why = "Write error";
  }
  if (std::fclose(f) != 0 && !failed) {
    failed = true;
    why = std::strerror(errno);
  }
  if (failed) {
    std::remove(path.c_str());
    throw std::runtime_error("Cannot write file \"" + path + "\". " + why);
  }
}

}  // namespace

void WriteJpeg(const QImage& img, const std::string& path) {
  const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
  const auto w = static_cast<unsigned>(rgb.width()), h = static_cast<unsigned>(rgb.height());
  std::vector<unsigned char> data(static_cast<std::size_t>(w) * h * 3);
  for (unsigned y = 0; y < h; ++y)
    std::memcpy(data.data() + static_cast<std::size_t>(y) * w * 3, rgb.constScanLine(static_cast<int>(y)),
                static_cast<std::size_t>(w) * 3);
  std::FILE* f = CreateFile(path);
  char why[JMSG_LENGTH_MAX + 1] = {};
  const bool ok = EncodeJpeg(f, data.data(), w, h, why, sizeof why);
  FinishFile(f, path, !ok, why);
}

void WriteBmp(const QImage& img, const std::string& path) {
  const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
  const auto w = static_cast<std::uint32_t>(rgb.width()), h = static_cast<std::uint32_t>(rgb.height());
  const std::uint32_t rowSize = (w * 3 + 3) / 4 * 4;
  const std::uint32_t imageSize = rowSize * h;
  const std::uint32_t offset = 14 + 40;
  std::vector<unsigned char> buf(offset + static_cast<std::size_t>(imageSize), 0);
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    buf[at] = static_cast<unsigned char>(v);
    buf[at + 1] = static_cast<unsigned char>(v >> 8);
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
    const unsigned char* src = rgb.constScanLine(static_cast<int>(h - 1 - y));
    unsigned char* dst = buf.data() + offset + static_cast<std::size_t>(y) * rowSize;
    for (std::uint32_t x = 0; x < w; ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  std::FILE* f = CreateFile(path);
  const bool ok = std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
  FinishFile(f, path, !ok, ok ? std::string() : std::string(std::strerror(errno)));
}

}  // namespace graph
