// Writing the field as JPEG and BMP files: names, formats, failures.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/file_size_limit.h"
#include "common/dialog_fixture.h"
#include "graph/graphxy.h"

using namespace fa::base;
using namespace fa::graph;

namespace fs = std::filesystem;

namespace {

TGraphArr Arr(const std::vector<std::pair<Extended, Extended>>& pts) {
  TGraphArr a(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) a[i] = TGraphPoint{pts[i].first, pts[i].second};
  return a;
}

// A file that can't be opened gives an empty vector, the same as an empty file, so callers check
// the size or the content.
std::vector<unsigned char> ReadAll(const fs::path& p) {
  std::vector<unsigned char> v;
  if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
    // Must be int: fgetc returns EOF outside the range 0 to 255, and the byte 0xFF, frequent in
    // JPEG data, would be mistaken for it in a narrower type.
    int c;
    while ((c = std::fgetc(f)) != EOF) v.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
  }
  return v;
}

bool HasMarker(const std::vector<unsigned char>& v, unsigned char m) {
  // Written as i + 1 < size because size() - 1 would wrap around for an empty vector.
  for (std::size_t i = 0; i + 1 < v.size(); ++i)
    if (v[i] == 0xFF && v[i + 1] == m) return true;
  return false;
}

// Decodes a JPEG file with libjpeg into 24-bit RGB.
QImage DecodeJpeg(const fs::path& p, int& components) {
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return {};
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  // The error handler has to be in place before jpeg_create_decompress, which may already report
  // through it.
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, f);
  jpeg_read_header(&d, TRUE);
  // The number of colour components stored in the file, read before the conversion to RGB is
  // requested, so it describes the file and not the decoded image.
  components = d.num_components;
  // Has to stand between reading the header, which sets a default output colour space, and
  // starting the decompression, which uses it.
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  QImage img(static_cast<int>(d.output_width), static_cast<int>(d.output_height),
             QImage::Format_RGB888);
  while (d.output_scanline < d.output_height) {
    // Asks for each row's address because QImage pads rows to four bytes: 557 pixels take 1671
    // bytes but occupy 1672.
    JSAMPROW row = img.scanLine(static_cast<int>(d.output_scanline));
    // Advances output_scanline by the rows delivered, which is what ends the loop.
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(f);
  return img;
}

// Gives each test a graph with one curve and a visible marker, plus an empty temporary directory
// that QTemporaryDir removes afterwards.
class GraphSaveTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(tmp.isValid());
    dir = tmp.path().toStdString();
    host = std::make_unique<QWidget>();
    // This host size yields the field of 557 x 501 pixels that the tests below count on.
    host->resize(577, 545);
    graph = TGraphXY::Create(host.get(), dialogs);
    graph->SetTitle("График полинома Y = P(X)");
    graph->Plot(Arr({{0, 8}, {1, -2}, {10, 3}}), DarkGreen);
    graph->ImageMouseDown(300);  // the marker is part of the image
    graph->ImageMouseUp(300);
  }
  void TearDown() override {
    // The graph is released while its host widget still exists; the base fixture is torn down
    // last, the reverse of SetUp.
    graph->Release();
    host.reset();
    DialogTest::TearDown();
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    // is_regular_file follows links: a link to an ordinary file is listed, a link to a device is
    // not. Several tests depend on this.
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) out.push_back(e.path().lexically_relative(dir).string());
    // Directory iteration has no defined order, so the names are sorted before they are compared
    // with a list.
    std::sort(out.begin(), out.end());
    return out;
  }

  QTemporaryDir tmp;
  fs::path dir;
  std::unique_ptr<QWidget> host;
  TGraphXY* graph = nullptr;
};

}  // namespace

// The kind letter, in either case, decides the extension. The file name is cut at its first dot,
// so my.graph.jpg becomes my.jpg, while the dot in the directory data.old is left alone. A name
// with nothing before the dot, or an unknown kind, writes no file.
TEST_F(GraphSaveTest, NamesGetTheExtensionOfTheirKind) {
  fs::create_directory(dir / "data.old");
  graph->SaveToFile(dir / "result", 'J');
  graph->SaveToFile(dir / "again.png", 'j');
  graph->SaveToFile(dir / "my.graph.jpg", 'J');
  graph->SaveToFile(dir / "data.old" / "plot", 'J');
  graph->SaveToFile(dir / ".jpg", 'J');   // nothing
  graph->SaveToFile(dir / "other", 'P');  // nothing
  graph->SaveToFile(dir / "bitmap.jpg", 'b');
  EXPECT_EQ(Files(), (std::vector<std::string>{"again.jpg", "bitmap.bmp", "data.old/plot.jpg",
                                               "my.jpg", "result.jpg"}));
  // Saving again replaces the file.
  fs::resize_file(dir / "result.jpg", 3);
  graph->SaveToFile(dir / "result.jpg", 'J');
  // The file was cut to 3 bytes before this save, so the size shows that it was written anew.
  EXPECT_GT(fs::file_size(dir / "result.jpg"), 1000u);
}

TEST_F(GraphSaveTest, JpegIsBaselineRgbOfTheField) {
  graph->SaveToFile(dir / "g", 'J');
  const auto bytes = ReadAll(dir / "g.jpg");
  // Fatal on purpose: the next lines index into the bytes.
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  EXPECT_TRUE(HasMarker(bytes, 0xE0));   // JFIF
  EXPECT_TRUE(HasMarker(bytes, 0xC0));   // baseline frame
  EXPECT_FALSE(HasMarker(bytes, 0xC2));  // not progressive
  int components = 0;
  const QImage back = DecodeJpeg(dir / "g.jpg", components);
  EXPECT_EQ(components, 3);
  // The pixel loop reads both images with these bounds, so a wrong size has to stop the test here.
  ASSERT_EQ(back.size(), QSize(557, 501));
  const QImage field = graph->FieldImage().convertToFormat(QImage::Format_RGB888);
  long long diff = 0;
  for (int y = 0; y < 501; ++y)
    for (int x = 0; x < 557; ++x) {
      const QRgb a = field.pixel(x, y), b = back.pixel(x, y);
      diff += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
              std::abs(qBlue(a) - qBlue(b));
    }
  // JPEG is lossy, so the mean difference per colour channel is bounded instead of demanding
  // equality: below 4 on a scale of 255, over 557 * 501 * 3 = 837171 samples.
  EXPECT_LT(static_cast<double>(diff) / (557.0 * 501 * 3), 4.0);
  // The marker column shows orange in the file (its chroma blurred by subsampling).
  for (int y = 10; y < 300; y += 40) {
    const QRgb m = back.pixel(300, y);
    // White and grey have equal red and blue, so a clear surplus of red can only come from the
    // marker's colour.
    EXPECT_GT(qRed(m) - qBlue(m), 60) << y;
  }
}

TEST_F(GraphSaveTest, BmpHoldsTheFieldExactly) {
  graph->SaveToFile(dir / "g.x", 'B');
  QImage back(QString::fromStdString((dir / "g.bmp").string()), "BMP");
  ASSERT_FALSE(back.isNull());
  // Both sides are brought to one pixel format, so the comparison is about colours and not about
  // how each image is stored.
  EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32),
            graph->FieldImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(GraphSaveTest, FilesThatCannotBeWrittenRaiseAndLeaveNothing) {
  try {
    graph->SaveToFile(dir / "missing" / "g", 'J');
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    // The message names the final path with the extension added, not the name passed in.
    EXPECT_EQ(std::string(e.what()),
              "Ошибка при сохранении файла: \r\n" + (dir / "missing" / "g.jpg").string());
  }
  // A full device: the write fails, the half-written name does not stay.
  fs::create_symlink("/dev/full", dir / "full.jpg");
  // Writing to /dev/full fails with "no space left", though with buffered output the error may
  // surface only at the flush or close.
  fs::create_symlink("/dev/full", dir / "full.bmp");
  for (char kind : {'J', 'B'}) {
    const std::string name = (dir / (kind == 'J' ? "full.jpg" : "full.bmp")).string();
    try {
      graph->SaveToFile(dir / "full", kind);
      ADD_FAILURE() << "no exception for " << kind;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "Ошибка при сохранении файла: \r\n" + name);
    }
  }
  // The two links are still in the directory, but they lead to a device and so are not listed by
  // Files().
  EXPECT_TRUE(Files().empty());
  // The links name a device, which is written in place; they stay as they were.
  EXPECT_TRUE(fs::is_symlink(dir / "full.jpg"));
  // The graph itself is unchanged.
  EXPECT_TRUE(graph->IsMarkerShown());
}

TEST_F(GraphSaveTest, FailedSaveLeavesTheOldImage) {
  // A file size limit makes the write fail part way, as a full disk does.
  const std::string name = (dir / "keep.jpg").string();
  {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("old image", f);
    std::fclose(f);
  }
  std::string what;
  {
    // Lives only in this block, so the checks that follow run after the limit object is gone.
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.Set());
    for (char kind : {'J', 'B'}) {
      try {
        graph->SaveToFile(dir / "keep", kind);
      } catch (const std::runtime_error& e) {
        // Collects both messages in order; a save that did not throw would leave its line missing
        // from the comparison below.
        what += e.what();
        what += "\n";
      }
    }
  }
  EXPECT_EQ(what, "Ошибка при сохранении файла: \r\n" + name + "\n" +
                      "Ошибка при сохранении файла: \r\n" + (dir / "keep.bmp").string() + "\n");
  const auto bytes = ReadAll(name);
  // The old content must survive byte for byte, which rules out truncating the target before the
  // new image is complete.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old image");
  EXPECT_EQ(Files(), std::vector<std::string>{"keep.jpg"});  // no temporary file left behind
}

TEST_F(GraphSaveTest, LinkNamedAsTheImageKeepsPointingToIt) {
  fs::create_directory(dir / "images");
  // The target is relative and is resolved from the directory of the link, not from the working
  // directory of the test.
  fs::create_symlink("images/plot.jpg", dir / "plot.jpg");  // dangling until the save
  graph->SaveToFile(dir / "plot", 'J');
  EXPECT_TRUE(fs::is_symlink(dir / "plot.jpg"));
  EXPECT_GT(fs::file_size(dir / "images" / "plot.jpg"), 1000u);
  graph->SaveToFile(dir / "plot", 'J');  // and again, over the existing target
  EXPECT_TRUE(fs::is_symlink(dir / "plot.jpg"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"images/plot.jpg",
                                               "plot.jpg"}));  // the link, and no temporary file
}
