// libFuzzer target of a whole run as the batch tool performs it: the function
// (a catalogue entry, a formula or a small table), its tabulation, the sums on
// the direct or the spectral path, the series, the journal's tables and
// reports, the convergence study and the spectral export lines.
//
// Input: eight header bytes, then the texts of Xb, Xe, Parm and the harmonic
// count separated by '|', then the formula or the table (the rest).
//   h0: source (entry, formula, table) and the decimal separator
//   h1: catalogue entry (0..29)
//   h2 h3: point count 0..640 (the spectral path starts above 512 points)
//   h4: method, coefficient style, report style (each 0, 1 or none), degrees
//       and the decay estimates
//   h5: path (auto, direct, spectral), truncation order given, a second run,
//       extension (periodic, even, odd), summation (partial, Fejér, Lanczos,
//       Hann; with a truncation order only)
//   h6 h7: point count of the second run, on the same state as the first
// A missing text is the window's shipped one (the harmonic count: none).
//
// What the batch tool catches (EFloatError, std::bad_alloc) ends a run; any
// other exception, a crash or a sanitizer report is a finding. Every run
// must also keep these:
//   - no journal line and no spectral export line shows "nan" in any case;
//   - every box text is valid UTF-8;
//   - a run that returned false has shown a box;
//   - a run with coefficients (SeriesReady) has ApproxTab and ErrorTab of
//     FuncTab's size, and the convergence study's row of M = NHarm holds the
//     run's largest |error| when the series was not truncated.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/dialogs.h"
#include "base/edit.h"
#include "base/fp.h"
#include "base/journal.h"
#include "core/appstate.h"
#include "core/datatable.h"
#include "core/export.h"
#include "core/run.h"
#include "core/study.h"
#include "core/userfunc.h"
#include "dtf/dtf03.h"
#include "numtext/numtext.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;
using namespace fa::core;

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07u;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(extra) >= s.size() - i) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((d & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (d & 0x3Fu);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

bool ShowsNan(std::string_view line) {
  for (std::size_t i = 0; i + 3 <= line.size(); ++i) {
    auto lower = [&](std::size_t k) { return static_cast<char>(line[i + k] | 0x20); };
    if (lower(0) == 'n' && lower(1) == 'a' && lower(2) == 'n') return true;
  }
  return false;
}

// Records the boxes; answers as the batch tool does.
class TRecordingDialogs : public IDialogs {
 public:
  void Message(MsgKind, const std::string& text) override { Record(text); }
  bool AskYesNo(const std::string& text) override {
    Record(text);
    return true;
  }
  bool ExecuteSave(TSaveDialog&) override { return false; }
  bool ExecuteOpen(TOpenDialog&) override { return false; }
  int shown = 0;

 private:
  void Record(const std::string& text) {
    if (!ValidUtf8(text)) std::abort();
    ++shown;
  }
};

class TCheckedJournal : public IJournal {
 public:
  void Clear() override {}
  void Add(std::string line) override {
    if (ShowsNan(line) || !ValidUtf8(line)) std::abort();
  }
};

struct TFuzzInput {
  int source = 0;
  char separator = '.';
  int entry = 0;
  int points = 0, points2 = 0;
  int method = 0, coeff = 0, report = 0;
  bool degrees = false, truncate = false, again = false, decay = false;
  TSummation summation = TSummation::Partial;
  TDTF03::TEvaluation path = TDTF03::TEvaluation::Auto;
  TDTF03::TExtension extension = TDTF03::TExtension::Periodic;
  std::vector<std::string> texts;  // Xb, Xe, Parm, M as given
  std::string_view body;           // the formula or the table
};

TFuzzInput Decode(const std::uint8_t* data, std::size_t size) {
  static constexpr char kSeparators[] = {'.', ',', '\''};
  static constexpr int kChoices[] = {0, 1, -1};
  static constexpr TDTF03::TEvaluation kPaths[] = {
      TDTF03::TEvaluation::Auto, TDTF03::TEvaluation::Direct, TDTF03::TEvaluation::Spectral};
  TFuzzInput in;
  in.source = data[0] % 3;
  in.separator = kSeparators[(data[0] / 3) % 3];
  in.entry = data[1] % 30;
  in.points = (data[2] | data[3] << 8) % 641;
  in.method = kChoices[data[4] % 3];
  in.coeff = kChoices[(data[4] / 3) % 3];
  in.report = kChoices[(data[4] / 9) % 3];
  in.degrees = (data[4] / 27) % 2 != 0;
  in.decay = (data[4] / 54) % 2 != 0;
  in.path = kPaths[data[5] % 3];
  in.truncate = (data[5] / 3) % 2 != 0;
  in.again = (data[5] / 6) % 2 != 0;
  static constexpr TDTF03::TExtension kExtensions[] = {
      TDTF03::TExtension::Periodic, TDTF03::TExtension::Even, TDTF03::TExtension::Odd};
  in.extension = kExtensions[(data[5] / 12) % 3];
  static constexpr TSummation kSummations[] = {TSummation::Partial, TSummation::Fejer,
                                               TSummation::Lanczos, TSummation::Hann};
  if (in.truncate) in.summation = kSummations[(data[5] / 36) % 4];
  in.points2 = (data[6] | data[7] << 8) % 641;
  std::string_view rest(reinterpret_cast<const char*>(data + 8), size - 8);
  while (in.texts.size() < 4) {
    const std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos) break;
    in.texts.emplace_back(rest.substr(0, bar));
    rest.remove_prefix(bar + 1);
  }
  in.body = rest;
  return in;
}

// One run on s, then what the batch tool does after it: the study and the
// spectral export's lines. Checks the invariants above.
void RunOnce(TAppState& s, const TFuzzInput& in, int points, IEdit& editXB, IEdit& editXE,
             TRecordingDialogs& dialogs) {
  const TRunSettings shipped = ShippedRunSettings();
  auto text = [&](std::size_t i, const std::string& fallback) {
    return i < in.texts.size() ? in.texts[i] : fallback;
  };
  TPlainEdit editNumP(std::to_string(points));
  TPlainEdit editParm(text(2, shipped.Parm));
  TPlainEdit editHarmonics(text(3, "0"));
  TRunEdits edits{&editNumP, &editXB, &editXE, &editParm};
  if (in.truncate) edits.Harmonics = &editHarmonics;
  TRunSettings run;
  run.OutDeg = in.degrees;
  run.MethodIndex = in.method;
  run.CoeffStyleIndex = in.coeff;
  run.ReportStyleIndex = in.report;
  run.Evaluation = in.path;
  run.Extension = in.extension;
  run.Summation = in.summation;
  TakeEditTexts(edits, run);

  TCheckedJournal journal;
  const int before = dialogs.shown;
  bool completed = false, failed = false;
  try {
    completed = RunApproximation(s, run, journal, dialogs, edits);
  } catch (const EFloatError&) {
    failed = true;
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  if (std::getenv("FUZZ_RUN_TRACE"))  // to see what a seed reaches
    std::fprintf(stderr, "points %d: completed %d, failed %d, boxes %d, SeriesReady %d, NHarm %d\n",
                 points, completed, failed, dialogs.shown - before, s.SeriesReady,
                 s.Dtf ? s.Dtf->NHarm : -1);
  if (!completed && !failed && dialogs.shown == before) std::abort();
  if (failed && s.SeriesReady) std::abort();

  if (s.SeriesReady) {
    const std::size_t n = s.FuncTab.size();
    if (!completed || !s.Dtf || s.ApproxTab.size() != n || s.ErrorTab.size() != n ||
        s.FuncY.size() != n)
      std::abort();
  }

  if (completed && s.Dtf && s.Dtf->NHarm > 0) {
    for (int layout : {0, 1})
      for (const std::string& line : SpectralLines(*s.Dtf, layout, "/tmp/fuzz.txt", "01.01.2024"))
        if (ShowsNan(line) || !ValidUtf8(line)) std::abort();
  }

  try {
    const std::vector<TConvergenceRow> rows = StudyConvergence(s);
    if (s.SeriesReady) {
      if (rows.empty() || rows.front().M != 0 || rows.back().M != s.Dtf->NHarm) std::abort();
      for (const TConvergenceRow& r : rows)
        if (std::isnan(r.EMax) || std::isnan(r.ERms) || r.EMax < 0 || r.ERms < 0) std::abort();
      if (!in.truncate) {
        Extended emax = 0;
        for (const TGraphPoint& p : s.ErrorTab) emax = std::max(emax, std::fabs(p.Y));
        if (rows.back().EMax != emax) std::abort();
      }
      if (in.decay) {
        for (const std::string& line : DecayLines(DecayFitsOf(*s.Dtf, rows)))
          if (ShowsNan(line) || !ValidUtf8(line)) std::abort();
      }
      // The study of the summation method in use, as the batch tool makes it.
      if (in.summation != TSummation::Partial) {
        const std::vector<TConvergenceRow> summed =
            StudyConvergence(s, s.SeriesReady, nullptr, in.summation);
        if (summed.size() != rows.size()) std::abort();
        for (const TConvergenceRow& r : summed)
          if (std::isnan(r.EMax) || std::isnan(r.ERms) || r.EMax < 0 || r.ERms < 0) std::abort();
      }
    } else if (!rows.empty()) {
      std::abort();
    }
  } catch (const EFloatError&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const TFuzzInput in = Decode(data, size);
  SetDecimalSeparator(in.separator);
  TDTF03::SetEvaluation(in.path);

  TRecordingDialogs dialogs;
  const TRunSettings shipped = ShippedRunSettings();
  TPlainEdit editXB(in.texts.size() > 0 ? in.texts[0] : shipped.XB);
  TPlainEdit editXE(in.texts.size() > 1 ? in.texts[1] : shipped.XE);
  TAppState state;
  OpenAppState(state, nullptr, nullptr, nullptr);

  bool chosen = true;
  switch (in.source) {
    case 0: SelectCatalogueEntry(state, in.entry); break;
    case 1: chosen = ChooseFormula(state, in.body, dialogs); break;
    default: {
      // The table as LoadTable reads it, from the bytes rather than a file;
      // long tables are left out to keep the direct path quick.
      auto table = std::make_shared<TDataTable>();
      std::string message;
      chosen = ParseDataTable(in.body, "fuzz.txt", *table, message);
      if (!chosen) {
        dialogs.Message(MsgKind::Error, message);
        break;
      }
      if (table->Y.size() > 640) {
        CloseAppState(state);
        return -1;  // not added to the corpus
      }
      // Two columns put their interval into the edits the run reads.
      ChooseTable(state, std::move(table), editXB, editXE);
      break;
    }
  }
  if (chosen) {
    RunOnce(state, in, in.points, editXB, editXE, dialogs);
    if (in.again) RunOnce(state, in, in.points2, editXB, editXE, dialogs);
  }
  CloseAppState(state);
  return 0;
}
