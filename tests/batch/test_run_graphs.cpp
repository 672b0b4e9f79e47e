// fourier-batch run --graph-*: the three graph fields saved as JPEG images.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "batch_tool.h"

namespace {

// Without a display, a chosen platform or a runtime folder: the tool picks the
// off-screen platform and a runtime folder of its own.
const char* const kBareEnv =
    "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR ";

#ifdef FA_BATCH_GRAPHS

struct TJpegInfo {
  bool jfif = false;
  std::vector<int> frameMarkers;  // SOFn markers found (0xC0 baseline, 0xC2 progressive, ...)
  int width = 0, height = 0, components = 0;
  std::vector<unsigned char> rgb;  // decoded, 3 bytes a pixel
};

struct TJpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr c) { std::longjmp(reinterpret_cast<TJpegError*>(c->err)->jump, 1); }

// Walks the marker segments up to the scan, then decodes the pixels.
bool ReadJpeg(const std::string& bytes, TJpegInfo& info) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  std::size_t pos = 2;
  while (pos + 4 <= bytes.size() && b[pos] == 0xFF && b[pos + 1] != 0xDA) {
    const int marker = b[pos + 1];
    const std::size_t len = static_cast<std::size_t>(b[pos + 2] << 8 | b[pos + 3]);
    if (marker == 0xE0 && bytes.compare(pos + 4, 5, std::string("JFIF\0", 5)) == 0)
      info.jfif = true;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      info.frameMarkers.push_back(marker);
    pos += 2 + len;
  }

  jpeg_decompress_struct d{};
  TJpegError err{};
  d.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, b, static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d, TRUE);
  info.components = d.num_components;
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  info.width = static_cast<int>(d.output_width);
  info.height = static_cast<int>(d.output_height);
  info.rgb.resize(static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height) * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = info.rgb.data() + static_cast<std::size_t>(d.output_scanline) *
                                         static_cast<std::size_t>(info.width) * 3;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return true;
}

// Pixels whose colour leans clearly to green (the function's curve) or to
// blue (the approximation's curve), after the JPEG's colour smearing.
struct TCurvePixels {
  long green = 0, blue = 0;
};
TCurvePixels CountCurvePixels(const TJpegInfo& img) {
  TCurvePixels n;
  for (std::size_t i = 0; i + 2 < img.rgb.size(); i += 3) {
    const int r = img.rgb[i], g = img.rgb[i + 1], b = img.rgb[i + 2];
    if (g - r > 40 && g - b > 40) ++n.green;
    if (b - r > 40 && b - g > 40) ++n.blue;
  }
  return n;
}

std::size_t CountOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

void ExpectBaselineField(const TJpegInfo& img) {
  EXPECT_TRUE(img.jfif);
  EXPECT_EQ(img.frameMarkers, std::vector<int>{0xC0});
  EXPECT_EQ(img.width, 557);
  EXPECT_EQ(img.height, 501);
  EXPECT_EQ(img.components, 3);
}

TEST(BatchRunGraphs, DefaultRunSavesTheThreeFieldsAsBaselineJpeg) {
  ScratchDir tmp;
  const auto plain = RunTool({"run", "--function", "10"});
  // The image kind decides the extension: everything from the first dot of the
  // name on is replaced.
  const auto r = RunTool({"run", "--function", "10", "--graph-function", tmp / "f.png",
                          "--graph-approx", tmp / "a", "--graph-error", tmp / "e.x.jpg"},
                         kBareEnv);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "");         // no boxes, and the toolkit kept quiet
  EXPECT_EQ(r.out, plain.out);  // the journal is that of the run without graphs
  EXPECT_FALSE(std::filesystem::exists(tmp / "f.png"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "e.x.jpg"));

  TJpegInfo f, a, e;
  ASSERT_TRUE(ReadJpeg(ReadBytes(tmp / "f.jpg"), f));
  ASSERT_TRUE(ReadJpeg(ReadBytes(tmp / "a.jpg"), a));
  ASSERT_TRUE(ReadJpeg(ReadBytes(tmp / "e.jpg"), e));
  for (const TJpegInfo* img : {&f, &a, &e}) ExpectBaselineField(*img);

  // GraphP: the green function; GraphI: the blue approximation drawn over the
  // green function (which it covers almost everywhere); GraphD: the green error.
  const auto cf = CountCurvePixels(f), ca = CountCurvePixels(a), ce = CountCurvePixels(e);
  EXPECT_GT(cf.green, 200);
  EXPECT_EQ(cf.blue, 0);
  EXPECT_GT(ca.blue, 200);
  EXPECT_GT(ce.green, 200);
  EXPECT_EQ(ce.blue, 0);
}

TEST(BatchRunGraphs, LimitedInfinityIsReportedAndTheFunctionGraphSaved) {
  // ArcSec is +∞ at X = 0 and finite at the other whole numbers: GraphP limits
  // it to 1E4000 and says so; the engine then fails on the infinite value.
  ScratchDir tmp;
  const auto r = RunTool({"run", "--function", "19", "--xb", "-3", "--xe", "3", "--points", "7",
                          "--graph-function", tmp / "f.jpg", "--graph-approx", tmp / "a.jpg"},
                         kBareEnv);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err,
            "[info] График полинома Y = P(X):\\nВыполено ограничение диапозона по Y\\n"
            "Все значения вне диапозона показаны\\nограничены до 1E4000\n"
            "[error] Invalid floating point operation\n");
  TJpegInfo f, a;
  ASSERT_TRUE(ReadJpeg(ReadBytes(tmp / "f.jpg"), f));
  ASSERT_TRUE(ReadJpeg(ReadBytes(tmp / "a.jpg"), a));
  ExpectBaselineField(f);
  ExpectBaselineField(a);
  EXPECT_GT(CountCurvePixels(f).green, 200);  // the spike up to the limit
  const auto ca = CountCurvePixels(a);        // GraphI was cleared and never drawn
  EXPECT_EQ(ca.green + ca.blue, 0);
}

TEST(BatchRunGraphs, StudyGraphsOfAJumpAndAfterAnEarlyEnd) {
  ScratchDir tmp;
  // Sin(X) on [0, 1]: every amplitude positive (green spectrum); Emax (green)
  // stays near the jump's half while Erms (blue) falls.
  const auto r =
      RunTool({"run", "--function", "10", "--xb", "0", "--xe", "1", "--points", "1001", "--report",
               "none", "--graph-spectrum", tmp / "s.jpg", "--graph-convergence", tmp / "c.jpg"},
              kBareEnv);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "");
  TJpegInfo s, c;
  ASSERT_TRUE(ReadJpeg(ReadBytes(tmp / "s.jpg"), s));
  ASSERT_TRUE(ReadJpeg(ReadBytes(tmp / "c.jpg"), c));
  ExpectBaselineField(s);
  ExpectBaselineField(c);
  const auto cs = CountCurvePixels(s), cc = CountCurvePixels(c);
  EXPECT_GT(cs.green, 300);
  EXPECT_EQ(cs.blue, 0);
  EXPECT_GT(cc.green, 300);
  EXPECT_GT(cc.blue, 300);

  // A run that ends early leaves both graphs blank.
  const auto early = RunTool({"run", "--function", "10", "--points", "1", "--graph-spectrum",
                              tmp / "s.jpg", "--graph-convergence", tmp / "c.jpg"},
                             kBareEnv);
  EXPECT_EQ(early.rc, 1);
  ASSERT_TRUE(ReadJpeg(ReadBytes(tmp / "s.jpg"), s));
  ASSERT_TRUE(ReadJpeg(ReadBytes(tmp / "c.jpg"), c));
  EXPECT_EQ(CountCurvePixels(s).green + CountCurvePixels(s).blue, 0);
  EXPECT_EQ(CountCurvePixels(c).green + CountCurvePixels(c).blue, 0);
}

TEST(BatchRunGraphs, StudyGraphsAreWrittenInTheKindTheirNameAsks) {
  // As the study window saves: the extension (any case) chooses the kind; a
  // name without a known one is JPEG under the name with .jpg appended. The
  // three fields keep their rule (everything from the first dot on is .jpg).
  struct TCase {
    const char* name;     // given
    const char* written;  // the file made
    const char* kind;     // how it begins
  };
  // Pairs: the spectrum's name, then the convergence graph's.
  const TCase cases[] = {
      {"s.png", "s.png", "\x89PNG"},       {"c.svg", "c.svg", "<?xml"},
      {"s.pdf", "s.pdf", "%PDF"},          {"c.PDF", "c.PDF", "%PDF"},
      {"s.jpg", "s.jpg", "\xFF\xD8"},      {"c.JPEG", "c.JPEG", "\xFF\xD8"},
      {"s", "s.jpg", "\xFF\xD8"},          {"c.bmp", "c.bmp.jpg", "\xFF\xD8"},
      {"s.v2.png", "s.v2.png", "\x89PNG"}, {"c.Svg", "c.Svg", "<?xml"},
  };
  for (std::size_t i = 0; i < std::size(cases); i += 2) {
    const TCase& s = cases[i];
    const TCase& c = cases[i + 1];
    SCOPED_TRACE(std::string(s.name) + " " + c.name);
    ScratchDir tmp;
    const auto r =
        RunTool({"run", "--function", "10", "--xb", "0", "--xe", "1", "--points", "1001",
                 "--report", "none", "--graph-spectrum", tmp / s.name, "--graph-convergence",
                 tmp / c.name, "--graph-function", tmp / "f.v1.png"},
                kBareEnv);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.err, "");
    for (const TCase* t : {&s, &c}) {
      const std::string bytes = ReadBytes(tmp / t->written);
      EXPECT_TRUE(bytes.starts_with(t->kind)) << t->written;
      TJpegInfo jpeg;
      if (std::string_view(t->kind) == "\xFF\xD8") {
        ASSERT_TRUE(ReadJpeg(bytes, jpeg)) << t->written;
        ExpectBaselineField(jpeg);
      }
      // An SVG is drawn, not a picture: its curves are lines.
      if (std::string_view(t->kind) == "<?xml") {
        EXPECT_GT(CountOf(bytes, "<polyline"), 10u) << t->written;
      }
    }
    TJpegInfo f;
    ASSERT_TRUE(ReadJpeg(ReadBytes(tmp / "f.jpg"), f));
    ExpectBaselineField(f);
    EXPECT_EQ(tmp.EntryCount(), 3u);  // nothing else
  }

  // One that cannot be written says so, as the window does.
  ScratchDir tmp;
  const std::string missing = tmp / "missing-folder/s.svg";
  const auto r = RunTool(
      {"run", "--function", "10", "--report", "none", "--graph-spectrum", missing}, kBareEnv);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "[error] Ошибка при сохранении файла: \\n" + missing + "\n");
}

TEST(BatchRunGraphs, UnwritableImageIsReported) {
  ScratchDir tmp;
  const std::string name = tmp / "missing-folder/f.jpg";
  const auto r =
      RunTool({"run", "--function", "10", "--report", "none", "--graph-function", name}, kBareEnv);
  EXPECT_EQ(r.rc, 1);
  // In the words of the spectral export for a file it could not write.
  EXPECT_EQ(r.err, "[error] Ошибка при сохранении файла: \\n" + name + "\n");
}

TEST(BatchRunGraphs, EveryWriterKeepsASymbolicLinkAndWritesItsTarget) {
  // Links whose target does not exist yet, and one whose target does.
  ScratchDir tmp;
  namespace fs = std::filesystem;
  fs::create_directory(tmp / "real");
  for (const char* name : {"j.txt", "h.txt", "l.txt", "g.jpg"})
    fs::create_symlink(std::string("real/") + name, tmp / name);
  PutBytes(tmp / "real/l.txt", "old");
  const auto r =
      RunTool({"run", "--function", "10", "--journal", tmp / "j.txt", "--harvex", tmp / "h.txt",
               "--lumivar", tmp / "l.txt", "--graph-function", tmp / "g.jpg"},
              kBareEnv);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "");
  for (const char* name : {"j.txt", "h.txt", "l.txt", "g.jpg"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::is_symlink(tmp / name));
    EXPECT_GT(fs::file_size(tmp / (std::string("real/") + name)), 100u);
  }
  EXPECT_EQ(tmp.EntryCount(), 5u);
}

TEST(BatchRunGraphs, GraphIsSavedWhenNoThreadCanBeStarted) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "address-space and thread limits do not hold under a sanitizer's runtime";
#endif
  // One process for the user: no thread can be started (root is not held to
  // the limit, so the tool runs as nobody then). The image rows must not wait
  // for a thread pool that never runs.
  ScratchDir tmp;
  ASSERT_EQ(chmod(tmp.path().c_str(), 0777), 0);
  const std::string asUser =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const auto r =
      RunTool({"run", "--function", "10", "--report", "none", "--graph-function", tmp / "f.jpg"},
              std::string(kBareEnv) + "timeout 60 " + asUser + "prlimit --nproc=1 env ");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out).size(), 262u + 70u);
  TJpegInfo f;
  ASSERT_TRUE(ReadJpeg(ReadBytes(tmp / "f.jpg"), f));
  ExpectBaselineField(f);
}

TEST(BatchRunGraphs, EveryPathFinishesWhenNoThreadCanBeStarted) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "address-space and thread limits do not hold under a sanitizer's runtime";
#endif
  // Runs large enough for every part to spread over the cores (tabulation,
  // the transforms, the journal's tables, the study, the files): with one
  // process allowed they must finish on the one thread, with the same output
  // and files as without the limit.
  ScratchDir tmp;
  ASSERT_EQ(chmod(tmp.path().c_str(), 0777), 0);
  {
    std::string data;
    for (int i = 0; i < 40000; ++i) data += std::to_string(i % 97) + "\n";
    PutBytes(tmp / "data.txt", data);
  }
  const std::string asUser =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const std::string limited =
      std::string(kBareEnv) + "timeout 120 " + asUser + "prlimit --nproc=1 env ";
  const std::vector<std::vector<std::string>> cases = {
      {"--function", "10", "--points", "16385"},
      {"--function", "10", "--points", "65537", "--method", "simpson", "--report", "sums"},
      {"--formula", "Sin(X)*X", "--points", "262145", "--report", "none"},
      {"--data", tmp / "data.txt", "--xb", "0", "--xe", "1"},
      {"--function", "3", "--points", "65537", "--convergence", "conv.txt", "--graph-spectrum",
       "s.jpg", "--graph-convergence", "c.jpg"},
      {"--function", "10", "--points", "131073", "--coeff", "an-bn", "--journal", "j.txt",
       "--harvex", "h.txt", "--graph-approx", "a.jpg"},
  };
  for (const auto& args : cases) {
    std::string trace;
    for (const auto& a : args) trace += a + " ";
    SCOPED_TRACE(trace);
    // Output files are named by bare names: each run writes its own copy.
    const auto isFile = [](const std::string& a) {
      return a.find('/') == std::string::npos && (a.ends_with(".txt") || a.ends_with(".jpg"));
    };
    std::vector<std::string> free = {"run"}, bound = {"run"};
    for (const auto& a : args) {
      free.push_back(isFile(a) ? tmp / ("free-" + a) : a);
      bound.push_back(isFile(a) ? tmp / ("bound-" + a) : a);
    }
    const auto expected = RunTool(free, kBareEnv);
    const auto r = RunTool(bound, limited);
    EXPECT_EQ(r.rc, expected.rc) << r.err;
    EXPECT_EQ(r.err, expected.err);
    EXPECT_TRUE(r.out == expected.out) << r.out.size() << " bytes against " << expected.out.size();
    for (const auto& a : args) {
      if (!isFile(a)) continue;
      const std::string got = ReadBytes(tmp / ("bound-" + a));
      if (a.ends_with(".jpg")) {
        TJpegInfo f;
        EXPECT_TRUE(ReadJpeg(got, f)) << a;
      } else {
        // The spectrum's comment lines name the file and the time of saving.
        const auto body = [](const std::string& text) {
          std::string kept;
          for (const auto& line : SplitLines(text))
            if (!line.starts_with("//")) kept += line + "\n";
          return kept;
        };
        EXPECT_TRUE(body(got) == body(ReadBytes(tmp / ("free-" + a)))) << a;
        EXPECT_GT(got.size(), 1000u) << a;
      }
    }
  }
}

TEST(BatchRunGraphs, PlatformThatCannotStartFallsBackToOffScreen) {
  // xcb without a display, a platform that is not installed, a misspelt one:
  // the toolkit would abort the whole run; the images are drawn off screen.
  // The EGL platforms abort inside the toolkit whatever follows them in the
  // list. The private runtime folder goes every time.
  ScratchDir tmp;
  std::filesystem::create_directory(tmp / "tmp");
  for (const char* platform : {"xcb", "wayland", "ofscreen", "xcb:foo=1", "eglfs", "minimalegl",
                               "eglfs;xcb", "xcb;eglfs", "EGLFS:size=100x100;offscreen"}) {
    SCOPED_TRACE(platform);
    const auto r = RunTool(
        {"run", "--function", "10", "--graph-function", tmp / "f.jpg"},
        "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR TMPDIR=" + ShellQuote(tmp / "tmp") +
            " QT_QPA_PLATFORM=" + ShellQuote(platform) + " ");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(SplitLines(r.out).size(), 262u + 70u + 268u);
    TJpegInfo f;
    ASSERT_TRUE(ReadJpeg(ReadBytes(tmp / "f.jpg"), f));
    ExpectBaselineField(f);
    std::filesystem::remove(tmp / "f.jpg");
    EXPECT_TRUE(std::filesystem::is_empty(tmp / "tmp"));
  }
}

TEST(BatchRunGraphs, NameWithoutBaseIsBadUsage) {
  ScratchDir tmp;
  for (const std::string& name : {tmp / ".jpg", tmp / ""}) {
    SCOPED_TRACE(name);
    const auto r = RunTool({"run", "--function", "10", "--graph-error", name}, kBareEnv);
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: fourier-batch run"), std::string::npos);
  }
}

#else

TEST(BatchRunGraphs, GraphOptionsNeedTheWindowToolkit) {
  for (const char* opt : {"--graph-function", "--graph-approx", "--graph-error", "--graph-spectrum",
                          "--graph-convergence"}) {
    SCOPED_TRACE(opt);
    const auto r = RunTool({"run", "--function", "10", opt, "x.jpg"});
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(r.err.find("usage: fourier-batch run"), std::string::npos);
  }
}

#endif

TEST(BatchRunGraphs, HelpNamesTheGraphOptions) {
  const auto help = RunTool({"run", "--help"});
  EXPECT_EQ(help.rc, 0);
  for (const char* opt : {"--graph-function FILE", "--graph-approx FILE", "--graph-error FILE"})
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
}

TEST(BatchRunGraphs, TheProgramItselfLoadsNoToolkitLibrary) {
  // The dynamic loader lists what the program needs and stops (as ldd does).
  const auto r = RunTool({"run", "--function", "10"}, "env LD_TRACE_LOADED_OBJECTS=1 ");
  EXPECT_EQ(r.rc, 0);
  EXPECT_NE(r.out.find("libc.so"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("libQt"), std::string::npos) << r.out;
}

TEST(BatchRunGraphs, WithoutGraphOptionsNoToolkitIsStarted) {
  // A platform that cannot start without a display would abort the tool if
  // it were touched.
  ScratchDir tmp;
  const auto r = RunTool({"run", "--function", "10", "--report", "none", "--harmonics", "3",
                          "--convergence", tmp / "conv.txt"},
                         "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb ");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(SplitLines(r.out).size(), 262u + 70u);
  EXPECT_TRUE(std::filesystem::exists(tmp / "conv.txt"));
}

}  // namespace
