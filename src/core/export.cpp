#include "core/export.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <exception>

#include "numtext/numtext.h"
#include "base/dialogs.h"
#include "base/textfile.h"
#include "core/texts.h"

namespace fa::core {

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;

namespace {

constexpr const char* kSpectrFilter = "Spectr files (*.txt)|*.TXT";

// The phase in radians, as the column header "Phs(rad)" says. GetPn gives
// degrees while OutDeg is set; the export then reads the stored phase, which is
// always in radians, so the file never holds degrees under a radian header.
Extended PhaseRadians(const TDTF03& dtf, std::int32_t n) {
  if (!dtf.OutDeg) return dtf.Coefficients(n).P;
  const THarmonic* r = dtf.Record(n);
  return r ? r->Pn : 0;
}

// strftime of one format under the environment's LC_TIME, as UTF-8.
std::string FormatTime(const char* fmt, const std::tm& tm, locale_t loc) {
  char buf[256];
  const std::size_t len = strftime_l(buf, sizeof buf, fmt, &tm, loc);
  std::string s(buf, len);
  // A locale whose texts are not UTF-8 cannot be trusted byte for byte here:
  // anything but ASCII is marked.
  const char* codeset = nl_langinfo_l(CODESET, loc);
  const bool utf8 =
      codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  if (!utf8)
    for (auto& c : s)
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  return s;
}

}  // namespace

std::vector<std::string> SpectralLines(const TDTF03& dtf, int layout, const std::string& fileName,
                                       const std::string& dateTime) {
  // Layout 1 is the Lumivar layout; every other number gives the Harvex one.
  const bool lumivar = layout == 1;
  std::vector<std::string> lines;
  const std::size_t harmonics = dtf.NHarm >= 0 ? static_cast<std::size_t>(dtf.NHarm) + 1 : 0;
  lines.reserve(harmonics + 10);
  lines.emplace_back(Text(lumivar ? TCoreText::SpectrumLumivar : TCoreText::SpectrumHarvex));
  lines.push_back(Text(TCoreText::SpectrumFile) + fileName);
  lines.emplace_back(Text(TCoreText::SpectrumVersion));
  lines.push_back(Text(TCoreText::SpectrumSaved) + dateTime);
  lines.push_back("// XB " + FloatToGeneral(dtf.XB));
  lines.push_back("// XE " + FloatToGeneral(dtf.XE));
  lines.emplace_back(
      Text(lumivar ? TCoreText::SpectrumColumnsLumivar : TCoreText::SpectrumColumnsHarvex));
  lines.emplace_back("//");
  for (std::int32_t n = 0; n <= dtf.NHarm; ++n) {
    std::string line;
    line.reserve(48);
    if (lumivar) {
      line += FormatInt("%d", n);
      line += '\t';
    }
    line += FloatToGeneral(dtf.Coefficients(n).C);
    line += '\t';
    line += FloatToGeneral(PhaseRadians(dtf, n));
    lines.push_back(std::move(line));
  }
  lines.emplace_back("// ");
  lines.emplace_back(Text(TCoreText::SpectrumEnd));
  return lines;
}

std::string NowDateTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // The user's regional settings, without touching the process locale.
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return {};
  std::string text = FormatTime("%x", tm, loc);
  if (tm.tm_hour != 0 || tm.tm_min != 0 || tm.tm_sec != 0) text += " " + FormatTime("%X", tm, loc);
  freelocale(loc);
  return text;
}

void WriteSpectralFile(const TDTF03* dtf, const std::string& fileName, int layout,
                       IDialogs& dialogs) {
  if (!dtf || dtf->NHarm <= 0) return;
  if (FileExists(fileName) &&
      !dialogs.AskYesNo(FormatText(Text(TCoreText::ReplaceFile), {fileName})))
    return;
  bool ok = false;
  try {
    ok = WriteTextLines(fileName, SpectralLines(*dtf, layout, fileName, NowDateTimeText()));
  } catch (const std::exception&) {
    ok = false;  // building or writing the file failed (no memory, say)
  }
  if (!ok) dialogs.Raise(MakeMessage(MsgKind::Error, TBaseText::FileSaveError, {fileName}));
}

void ExportSpectral(const TDTF03* dtf, int layout, std::string& fileName, IDialogs& dialogs) {
  fileName.clear();
  TSaveDialog dialog;
  dialog.Filter = kSpectrFilter;
  if (!dialogs.ExecuteSave(dialog)) return;
  fileName = WithTxtExtension(dialog.FileName);
  WriteSpectralFile(dtf, fileName, layout, dialogs);
}

}  // namespace fa::core
