// fourier-batch run's options: one table gives each option its name, the
// kind of value it takes, the field it fills, its lines in --help and the
// checks of its value. The parsing and the --help text are both read from it.
#include "runoptions.h"

#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "batch.h"
#include "core/csvexport.h"

using fa::dtf::TDTF03;
using fa::dtf::TSummation;

namespace {

// The text of --help before the options' lines and after them.
constexpr const char* kUsageHead =
    "usage: fourier-batch run (--function K | --formula TEXT | --data FILE) [options]\n"
    "       fourier-batch run --setup FILE [options]\n"
    "\n"
    "Tabulates generating function K (0..29, see: fourier-batch functions), or the\n"
    "formula TEXT of X and Parm, or takes the table of FILE; computes its Fourier\n"
    "coefficients and the approximation, and prints the journal on standard output.\n"
    "\n";
// The literals here are joined by the compiler into one string, so the #ifndef in the middle can
// add or drop a line of the text. A comma or a semicolon between the pieces would break that.
constexpr const char* kUsageTail =
    "\n"
    "Numbers are typed as in the window, with the decimal separator in use.\n"
    "Each option may be given once.\n"
    "A file name may not be empty, end in '/' or name a folder. A device or a pipe\n"
    "(/dev/null, /dev/stdout) is written as a stream, except by --csv and the graph\n"
    "options, whose names get an ending: they refuse it.\n"
    "Message boxes go to standard error, one line each.\n"
    "CSV files: UTF-8, LF line ends, ',' between fields, a header line; each real\n"
    "in the fewest digits that read back exactly, '.' as the radix whatever\n"
    "--separator says; inf, -inf, nan.\n"
    "Graph images are 557 x 501 pixels, as in the window. The function, approx and\n"
    "error graphs are JPEG: everything from the first dot of the file name on is\n"
    "replaced by .jpg (plot.png is written as plot.jpg). The spectrum and\n"
    "convergence graphs are drawn and saved as the study window does: PNG, JPEG,\n"
    "SVG or PDF as the name ends (.png, .jpg, .jpeg, .svg, .pdf, any case), else\n"
    "JPEG with .jpg appended (s.bmp is written as s.bmp.jpg).\n"
#ifndef FA_BATCH_GRAPHS
    "This build has no window toolkit: the --graph options and --pdf are refused.\n"
#endif
    "Exit status: 0 the run went through, 1 it ended early or a file could not be\n"
    "written, 2 bad usage.\n";

// What an option takes.
enum class TValueKind {
  Help,    // none: prints the usage
  // Flag and Help take no argument after them: ParseRunOptions deals with both before it fetches a
  // value, so they do not reach ReadValue.
  Flag,    // none: sets Flag
  Text,    // any text, kept in Text as typed
  Choice,  // one of Choices, handed to SetChoice by its index
  File,    // the name of a file the run writes, kept in File
  // Unlike File, a row of this kind goes through GraphNameFault whatever its Read holds.
  Graph,   // the name of a graph image, kept in File
  Other,   // read by Read
};

// Declared ahead because TParse refers to it, while TRunOption in turn holds a TReader, whose
// parameter is a TParse.
struct TRunOption;

// What an option's value is read with: the fault, as the usage error says
// it; empty when the value is taken.
struct TParse {
  // All four members are references, and value belongs to one turn of the loop in ParseRunOptions.
  // A reader that keeps the text must copy it into o.
  TRunOptions& o;
  TGraphModule& graphModule;
  const TRunOption& option;
  const std::string& value;
};
using TReader = std::string (*)(const TParse& p);

// A row of the table. Kind decides which of the defaulted pointers must be filled, and they are
// used without a null check: Flag needs SettingFlag or Flag; Text needs Setting or Text; Choice
// needs Choices, Unknown and SetChoice; File and Graph need File and What; Other needs Read.
struct TRunOption {
  // Compared whole with the argument, dashes included, and also the key under which the option is
  // remembered as given.
  const char* Name;
  TValueKind Kind;
  // Its lines in --help, each ended by '\n'; Heading goes before them.
  const char* Help;
  const char* Heading = nullptr;
  bool TRunOptions::*Flag = nullptr;
  // When both this and Flag are filled, SetFlag takes this one.
  bool fa::core::TRunSettings::*SettingFlag = nullptr;  // Flag: a run setting
  std::optional<std::string> TRunOptions::*Text = nullptr;
  // Filling this has a second effect: TakeShippedTexts gives the field the window's text when the
  // option was not typed. A field that must stay unset when not given therefore cannot be bound
  // here.
  std::string fa::core::TRunSettings::*Setting = nullptr;  // Text: a run setting
  // Choice: the names, '|' between them; a name "none" is index -1. Unknown
  // names what is refused ("unknown method: ...").
  const char* Choices = nullptr;
  // For Choice rows, the noun in the fault, so "--method foo" gives "unknown method: foo".
  const char* Unknown = nullptr;
  void (*SetChoice)(TRunOptions& o, int index) = nullptr;
  // File, Graph: What is what the file holds, for the faults.
  std::string TRunOptions::*File = nullptr;
  const char* What = nullptr;
  // For File it replaces the plain NameFault check rather than adding to it, so such a reader has
  // to call NameFault itself, as CsvNameFault and PdfNameFault do. The field is still filled by
  // ReadFile, whereas a reader of kind Other has to store the value on its own.
  TReader Read = nullptr;  // Other; File: a check of its own
};

// What is wrong with the name of a file that an option writes (shown: the
// option and its value as typed); empty when nothing is. Empty names, names
// ending in '/' (or in "/." or "/..") and names of folders are refused. A
// device or a pipe (/dev/null, /dev/stdout, /dev/full, a FIFO) is written as
// a stream under its own name, except by the options that append an ending
// to the name (makesNames: --csv and the graphs), which refuse it.
std::string FileNameFault(const std::string& shown, const std::string& name, const char* what,
                          bool makesNames) {
  // Tested first, so that an empty name gets its own message; further down its empty last
  // component would make it look like a folder.
  if (name.empty()) return "no file name to write " + std::string(what) + " to: " + shown;
  // The part after the last slash tells a folder by its spelling alone, even one that does not
  // exist: "out/" leaves "", "out/.." leaves "..", and "plot" without a slash is taken whole.
  const std::size_t slash = name.rfind('/');
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  struct stat st {};
  // stat follows symbolic links, so a link to a folder counts as a folder. When stat fails the
  // name passes as that of a file still to be made; whether it can be created shows only when it
  // is written.
  const bool exists = ::stat(name.c_str(), &st) == 0;
  if (last.empty() || last == "." || last == ".." || (exists && S_ISDIR(st.st_mode)))
    return shown + ": names a folder, not a file";
  // Must come after the folder test: a folder is not a regular file either and would get the wrong
  // message here.
  if (makesNames && exists && !S_ISREG(st.st_mode))
    return shown + ": names a device or a pipe; " + what + " can be written only to files";
  return {};
}

// The fault of name as the option's file (typed: its value as typed, when
// other than name).
std::string NameFault(const TParse& p, const std::string& name, bool makesNames,
                      const std::string& typed = {}) {
  // Gives for example --journal "out/" with the quotes, so that blanks or an empty end of the name
  // can be seen. An empty typed means that name is itself what the user typed.
  const std::string shown =
      std::string(p.option.Name) + " \"" + (typed.empty() ? name : typed) + "\"";
  return FileNameFault(shown, name, p.option.What, makesNames);
}

std::string ReadFunction(const TParse& p) {
  // The result is stored before it is tested; on a fault the field is left without a value and
  // parsing ends with the usage error.
  p.o.function = ParseFunctionIndex(p.value);
  if (!p.o.function) return "function index must be 0..29: " + p.value;
  return {};
}

std::string ReadSetup(const TParse& p) {
  if (p.value.empty()) return "no setup file to read: --setup \"\"";
  // Only the name is kept here. ParseRunOptions applies the file after the last argument, when it
  // is known which options were given, so --setup may stand anywhere on the command line.
  p.o.setupFile = p.value;
  return {};
}

std::string ReadSeparator(const TParse& p) {
  // The separator is put to use at once and is not kept in o. TakeShippedTexts, run after the
  // loop, thus gets its texts with the new one wherever --separator stood.
  if (!ApplySeparatorOption(p.value))
    return "--separator \"" + p.value + "\": must be " + kSeparatorRule;
  return {};
}

// The name, and what is left of it once a ".csv" ending goes, must name
// files: "sub/.csv" would write the hidden sub/.csv.
std::string CsvNameFault(const TParse& p) {
  // Besides giving its own message, this ensures that p.value is not empty when it is passed as
  // typed to the second NameFault below, where an empty typed would mean "show name instead".
  if (p.value.empty()) return "no file name to write the tables under: --csv \"\"";
  std::string fault = NameFault(p, p.value, true);
  if (!fault.empty()) return fault;
  const std::string points = fa::core::CsvFileNames(p.value).Points;
  // The 4 is the length of ".csv", so this relies on Points ending in it. For "sub/.csv" the rest
  // is "sub/", whose last component is empty, and the name is refused; the message still shows
  // "sub/.csv" as typed. For "run.csv" the names checked are "run.csv" and then "run".
  return NameFault(p, points.substr(0, points.size() - 4), true, p.value);
}

// A graph image needs the graph module, and a name it can save under.
std::string GraphNameFault(const TParse& p) {
  // The name is checked before the module is loaded, so a bad name is reported as such in a build
  // with or without the window toolkit.
  std::string fault = NameFault(p, p.value, true);
  if (!fault.empty()) return fault;
#ifdef FA_BATCH_GRAPHS
  std::string why;
  // Load has to succeed before NameUsable is asked. It is called for each graph option given, and
  // by --frames and --pdf too; on failure the text in why ends the message.
  if (!p.graphModule.Load(why))
    return std::string(p.option.Name).append(" needs the graph module: ").append(why);
  if (!p.graphModule.NameUsable(p.value)) return "no file name to save the graph under: " + p.value;
  return {};
#else
  return std::string(p.option.Name) + " needs a build with the window toolkit";
#endif
}

// --frames DIR: a folder (made when missing) for images of the graph.
std::string FramesDirFault(const TParse& p) {
  // An empty framesDir means "not given" to CheckRunOptions, so an empty value must not get
  // through as a folder.
  if (p.value.empty()) return "no folder to write the frames to: --frames \"\"";
  struct stat st {};
  // NameFault is of no use here, since it refuses just what this option wants. A folder that does
  // not exist yet passes; whatever exists and is not a folder, a device included, is refused.
  if (::stat(p.value.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    return "--frames \"" + p.value + "\": names a file, not a folder";
#ifdef FA_BATCH_GRAPHS
  std::string why;
  if (!p.graphModule.Load(why)) return "--frames needs the graph module: " + why;
  // This row is of kind Other, so nobody else stores the value.
  p.o.framesDir = p.value;
  return {};
#else
  return "--frames needs a build with the window toolkit";
#endif
}

// --harmonics-range A:B: two whole numbers, 0 <= A <= B.
std::string ReadHarmonicsRange(const TParse& p) {
  // One message serves each way the value can be wrong, so it is made up front. The upper bound
  // NHarm from the help is not checked here: it depends on the number of points, which a later
  // option may still set.
  std::string bad = "--harmonics-range \"" + p.value + "\": must be A:B, 0 <= A <= B";
  // The first colon splits the value. A second one, as in "1:2:3", stays in the right part "2:3"
  // and is refused there as a character that is not a digit.
  const std::size_t colon = p.value.find(':');
  if (colon == std::string::npos) return bad;
  const auto number = [](std::string_view text, int& n) {
    // At most nine digits, so n cannot overflow: 999999999 fits in a 32-bit int. An empty side, as
    // in ":5" or "5:", is refused as well.
    if (text.empty() || text.size() > 9) return false;
    n = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') return false;
      // For "64" n goes 0, 6, 64. Signs and blanks have already been refused, so the result is not
      // negative.
      n = n * 10 + (c - '0');
    }
    return true;
  };
  // A view, so that substr gives the two parts without copying; p.value outlives it.
  const std::string_view all = p.value;
  // The order matters: the bounds are compared only once both have been read. "5:5" is taken and
  // "5:3" is refused. The numbers go straight into o, so a refused value can leave them partly
  // set, but a fault ends the parsing.
  if (!number(all.substr(0, colon), p.o.framesFrom) ||
      !number(all.substr(colon + 1), p.o.framesTo) || p.o.framesFrom > p.o.framesTo)
    return bad;
  return {};
}

// The report is laid out by the graph module.
std::string PdfNameFault(const TParse& p) {
  // makesNames is false because the report is written under the very name given, so a device or a
  // pipe is allowed, unlike for the graph images.
  std::string fault = NameFault(p, p.value, false);
  if (!fault.empty()) return fault;
#ifdef FA_BATCH_GRAPHS
  std::string why;
  if (!p.graphModule.Load(why))
    return std::string(p.option.Name).append(" needs the graph module: ").append(why);
  return {};
#else
  return std::string(p.option.Name) + " needs a build with the window toolkit";
#endif
}

// The index of value among the option's choices; -1 for "none".
std::optional<int> PickChoice(const TRunOption& option, std::string_view value) {
  // Walks the '|' list from the left, cutting off a name at each turn. With "cn-pn|an-bn|none",
  // "an-bn" fails against "cn-pn" at i = 0 and matches at i = 1, giving 1; "none" gives -1 and not
  // 2.
  std::string_view names = option.Choices;
  for (int i = 0;; ++i) {
    const std::size_t bar = names.find('|');
    // On the last name bar is npos, and substr(0, npos) takes all that is left.
    const std::string_view name = names.substr(0, bar);
    if (value == name) return name == "none" ? -1 : i;
    // The last name did not match either. This is the loop's one way out without a match, and it
    // keeps remove_prefix from being given npos + 1.
    if (bar == std::string_view::npos) return std::nullopt;
    names.remove_prefix(bar + 1);
  }
}

std::string ReadChoice(const TParse& p) {
  const std::optional<int> index = PickChoice(p.option, p.value);
  if (!index) return std::string("unknown ") + p.option.Unknown + ": " + p.value;
  // The index is the position in Choices, and several setters cast it straight to an enumeration.
  // The order of the names in such a row must therefore follow the enumerators' values; putting a
  // name in the middle shifts the ones after it.
  p.option.SetChoice(p.o, *index);
  return {};
}

std::string ReadFile(const TParse& p) {
  // A row's own check, when there is one, stands in for the plain one, which lets devices and
  // pipes through.
  std::string fault = p.option.Read ? p.option.Read(p) : NameFault(p, p.value, false);
  // The field is written only when there is no fault. The member access binds tighter than .*, so
  // this reads as (p.o).*(p.option.File).
  if (fault.empty()) p.o.*p.option.File = p.value;
  return fault;
}

// The options, in the order of --help.
const TRunOption kRunOptions[] = {
    {.Name = "--function",
     .Kind = TValueKind::Other,
     .Help = "  --function K      a catalogue entry\n",
     .Read = ReadFunction},
    {.Name = "--formula",
     .Kind = TValueKind::Text,
     .Help = "  --formula TEXT    a formula, e.g. \"Sign(Sin(X))\" or \"Power(X; Parm) + 1\"\n",
     .Text = &TRunOptions::formula},
    {.Name = "--data",
     .Kind = TValueKind::Text,
     .Help = "  --data FILE       a table: lines of Y, or of X and Y with X at a constant step;\n"
             "                    two columns set the interval (--xb, --xe are replaced);\n"
             "                    --points and --parm are not used\n",
     .Text = &TRunOptions::dataFile},
    {.Name = "--setup",
     .Kind = TValueKind::Other,
     .Help = "  --setup FILE      a setup file (.fas, as the window's \"Сохранить задание...\"\n"
             "                    writes it): the function and every setting of the run;\n"
             "                    the options given with it override its settings\n",
     .Read = ReadSetup},
    {.Name = "--points",
     .Kind = TValueKind::Text,
     .Help = "  --points TEXT     number of points (257)\n",
     .Heading = "\noptions (defaults are the window's):\n",
     .Setting = &fa::core::TRunSettings::Points},
    {.Name = "--xb",
     .Kind = TValueKind::Text,
     .Help = "  --xb TEXT         start of the interval (-3<sep>14159265358979)\n",
     .Setting = &fa::core::TRunSettings::XB},
    {.Name = "--xe",
     .Kind = TValueKind::Text,
     .Help = "  --xe TEXT         end of the interval (3<sep>14159265358979)\n",
     .Setting = &fa::core::TRunSettings::XE},
    {.Name = "--parm",
     .Kind = TValueKind::Text,
     .Help = "  --parm TEXT       parameter Parm (1)\n",
     .Setting = &fa::core::TRunSettings::Parm},
    {.Name = "--method",
     .Kind = TValueKind::Choice,
     .Help = "  --method trapezoid|simpson|none        quadrature method (trapezoid)\n",
     .Choices = "trapezoid|simpson|none",
     .Unknown = "method",
     .SetChoice = [](TRunOptions& o, int i) { o.run.MethodIndex = i; }},
    {.Name = "--coeff",
     .Kind = TValueKind::Choice,
     .Help = "  --coeff cn-pn|an-bn|none               coefficient table form (cn-pn)\n",
     .Choices = "cn-pn|an-bn|none",
     .Unknown = "coefficient form",
     .SetChoice = [](TRunOptions& o, int i) { o.run.CoeffStyleIndex = i; }},
    {.Name = "--report",
     .Kind = TValueKind::Choice,
     .Help = "  --report sums|errors|none              last report of the run (errors)\n",
     .Choices = "sums|errors|none",
     .Unknown = "report",
     .SetChoice = [](TRunOptions& o, int i) { o.run.ReportStyleIndex = i; }},
    {.Name = "--path",
     .Kind = TValueKind::Choice,
     .Help = "  --path auto|direct|spectral            how the sums and the series are computed "
             "(auto):\n"
             "                    direct: a sine and cosine per point and harmonic, as written;\n"
             "                    spectral: by fast Fourier transforms (values that could\n"
             "                    overflow are summed directly); auto: direct while the work\n"
             "                    is small (up to 512 points, 362 with --extension even|odd),\n"
             "                    spectral above\n",
     .Choices = "auto|direct|spectral",
     .Unknown = "path",
     .SetChoice = [](TRunOptions& o,
                     int i) { o.run.Evaluation = static_cast<TDTF03::TEvaluation>(i); }},
    {.Name = "--extension",
     .Kind = TValueKind::Choice,
     .Help = "  --extension periodic|even|odd         which series (periodic): the full Fourier\n"
             "                    series of period Xe - Xb (periodic), or the cosine (even) or\n"
             "                    sine (odd) series of the function extended about Xb, of\n"
             "                    period 2 (Xe - Xb), with NHarm = (points - 1) div 2\n",
     .Choices = "periodic|even|odd",
     .Unknown = "extension",
     .SetChoice = [](TRunOptions& o,
                     int i) { o.run.Extension = static_cast<TDTF03::TExtension>(i); }},
    {.Name = "--degrees",
     .Kind = TValueKind::Flag,
     .Help = "  --degrees         phases in degrees\n",
     .SettingFlag = &fa::core::TRunSettings::OutDeg},
    {.Name = "--harmonics",
     .Kind = TValueKind::Other,
     .Help = "  --harmonics TEXT  truncate the series after harmonic M = TEXT (0..NHarm; default:\n"
             "                    every harmonic, NHarm = (points - 1) div 4, or div 2 with\n"
             "                    --extension even|odd)\n",
     .Read =
         [](const TParse& p) {
           // Not bound through Setting, because Harmonics can be unset, which CheckRunOptions
           // tests for, and TakeShippedTexts must not fill it. The text is kept as typed: its
           // limit NHarm depends on the points and the extension, which may come later.
           p.o.run.Harmonics = p.value;
           // Spelled out because a lambda cannot deduce its return type from {}, and it has to
           // convert to TReader.
           return std::string();
         }},
    {.Name = "--summation",
     .Kind = TValueKind::Choice,
     .Help = "  --summation partial|fejer|lanczos|hann  how the harmonics 0..M are summed\n"
             "                    (partial); with --harmonics M only: harmonic n is weighted\n"
             "                    by 1 - n/(M+1) (fejer), sinc(n/(M+1)) (lanczos) or\n"
             "                    (1 + cos(pi n/(M+1)))/2 (hann)\n",
     .Choices = "partial|fejer|lanczos|hann",
     .Unknown = "summation",
     .SetChoice = [](TRunOptions& o, int i) { o.run.Summation = static_cast<TSummation>(i); }},
    {.Name = "--separator",
     .Kind = TValueKind::Other,
     .Help = "  --separator C     decimal separator for reading and writing numbers\n"
             "                    (one printable ASCII character other than a blank,\n"
             "                    a digit, E, e, + - * / ^ ( ) ; #)\n",
     .Read = ReadSeparator},
    {.Name = "--harvex",
     .Kind = TValueKind::File,
     .Help = "  --harvex FILE     write the spectrum in the Harvex layout after the run\n",
     .File = &TRunOptions::harvex,
     .What = "the spectrum"},
    {.Name = "--lumivar",
     .Kind = TValueKind::File,
     .Help = "  --lumivar FILE    write the spectrum in the Lumivar layout after the run\n",
     .File = &TRunOptions::lumivar,
     .What = "the spectrum"},
    {.Name = "--journal",
     .Kind = TValueKind::File,
     .Help = "  --journal FILE    save the journal (Windows-1251, CR LF)\n",
     .File = &TRunOptions::journalFile,
     .What = "the journal"},
    {.Name = "--csv",
     .Kind = TValueKind::File,
     .Help = "  --csv NAME        write the run's tables as CSV after the run: NAME.csv\n"
             "                    (i,x,y,series,error) and NAME-coefficients.csv\n"
             "                    (n,a,b,c,phase); a NAME ending in .csv loses that ending\n",
     .File = &TRunOptions::csvName,
     .What = "the tables",
     .Read = CsvNameFault},
    {.Name = "--graph-function",
     .Kind = TValueKind::Graph,
     .Help = "  --graph-function FILE  save the function graph as a JPEG image after the run\n",
     .File = &TRunOptions::graphFunction,
     .What = "images"},
    {.Name = "--graph-approx",
     .Kind = TValueKind::Graph,
     .Help = "  --graph-approx FILE    save the graph of the function and its approximation\n",
     .File = &TRunOptions::graphApprox,
     .What = "images"},
    {.Name = "--graph-error",
     .Kind = TValueKind::Graph,
     .Help = "  --graph-error FILE     save the graph of the absolute error\n",
     .File = &TRunOptions::graphError,
     .What = "images"},
    {.Name = "--convergence",
     .Kind = TValueKind::File,
     .Help = "  --convergence FILE     write the convergence table: a header line, then\n"
             "                         M<TAB>Emax<TAB>Erms for each truncation order M;\n"
             "                         with --summation, of the series summed that way\n"
             "                         (its factors taken for each M)\n",
     .File = &TRunOptions::convergenceFile,
     .What = "the convergence table"},
    {.Name = "--convergence-csv",
     .Kind = TValueKind::File,
     .Help = "  --convergence-csv FILE the same table as CSV: M,emax,erms\n",
     .File = &TRunOptions::convergenceCsv,
     .What = "the convergence table"},
    {.Name = "--decay",
     .Kind = TValueKind::Flag,
     .Help = "  --decay           estimate how fast the amplitudes and the errors fall,\n"
             "                    Cn ~ n^(-p) and Emax ~ M^(-q) (the study of the table\n"
             "                    above), and write the three lines of the estimate into\n"
             "                    the journal right after the coefficient table (none\n"
             "                    with --report sums, whose journal is the sums alone)\n",
     .Flag = &TRunOptions::decay},
    {.Name = "--graph-spectrum",
     .Kind = TValueKind::Graph,
     .Help = "  --graph-spectrum FILE    save the spectrum graph (Cn, logarithmic axes)\n",
     .File = &TRunOptions::graphSpectrum,
     .What = "images"},
    {.Name = "--graph-convergence",
     .Kind = TValueKind::Graph,
     .Help = "  --graph-convergence FILE save the convergence graph (Emax, Erms, logarithmic "
             "axes)\n",
     .File = &TRunOptions::graphConvergence,
     .What = "images"},
    {.Name = "--overshoot",
     .Kind = TValueKind::Flag,
     .Help = "  --overshoot       end the journal with the overshoot of the series truncated\n"
             "                    after M (--harmonics, else NHarm): its largest and smallest\n"
             "                    values, how far they leave the function's range (also as a\n"
             "                    share of its largest jump) and its largest error away from\n"
             "                    the ends and the jumps; of the partial sums and, with\n"
             "                    --summation, of that method's series\n",
     .Flag = &TRunOptions::overshoot},
    {.Name = "--frames",
     .Kind = TValueKind::Other,
     .Help = "  --frames DIR      with --harmonics-range A:B: save the study window's\n"
             "                    approximation graph for each M from A to B as a PNG image,\n"
             "                    DIR/frame-M.png with M padded by zeros to the digits of B\n"
             "                    (frame-01.png .. frame-64.png for 1:64); DIR is made when\n"
             "                    missing\n",
     .Read = FramesDirFault},
    {.Name = "--harmonics-range",
     .Kind = TValueKind::Other,
     .Help = "  --harmonics-range A:B  the orders M of --frames (0 <= A <= B <= NHarm)\n",
     .Read = ReadHarmonicsRange},
    {.Name = "--pdf",
     .Kind = TValueKind::File,
     .Help = "  --pdf FILE        write the report of the run as PDF after the run (A4): the\n"
             "                    settings, the statistics, the graphs, the coefficients of\n"
             "                    the first 32 harmonics and of the 10 largest; with the\n"
             "                    study (--decay, --convergence, ...) its lines, graphs and\n"
             "                    rows too\n",
     .File = &TRunOptions::pdfFile,
     .What = "the report",
     .Read = PdfNameFault},
    {.Name = "--save-setup",
     .Kind = TValueKind::File,
     .Help = "  --save-setup FILE write the setup of the other options to FILE (UTF-8, the\n"
             "                    format of --setup) and stop: nothing is computed\n",
     .File = &TRunOptions::saveSetup,
     .What = "the setup"},
    {.Name = "--save-setup-values",
     .Kind = TValueKind::Flag,
     .Help = "  --save-setup-values  with --save-setup: the table's values go into the setup\n"
             "                    too (else only its file name)\n",
     .Flag = &TRunOptions::saveSetupValues},
    {.Name = "--progress",
     .Kind = TValueKind::Flag,
     .Help = "  --progress        report the stage and how far the run has got on standard\n"
             "                    error: a line each time it moves on by 5 %, or one line\n"
             "                    kept up to date when standard error is a terminal\n",
     .Flag = &TRunOptions::progress},
    {.Name = "--help", .Kind = TValueKind::Help, .Help = "  --help            this text\n"},
};

// The --help text: the head, each option's lines, the tail.
const std::string& RunUsage() {
  // Put together on the first call and kept for the rest of the program, so the reference returned
  // stays valid.
  static const std::string usage = [] {
    std::string text = kUsageHead;
    for (const TRunOption& option : kRunOptions) {
      // A heading belongs to the row it precedes, so moving the --points row would move the start
      // of the options section with it.
      if (option.Heading != nullptr) text += option.Heading;
      text += option.Help;
    }
    return text + kUsageTail;
  }();
  return usage;
}

// Names must match in full: abbreviations and the form --name=value are not found. The pointer
// leads into the static table and stays valid; null means an unknown option.
const TRunOption* FindOption(std::string_view name) {
  for (const TRunOption& option : kRunOptions)
    if (name == option.Name) return &option;
  return nullptr;
}

// Writes the fault and then the whole usage to standard error, leaving standard output to the
// journal and to --help. The status is returned so that callers can end with "return
// UsageError(...)".
int UsageError(const std::string& why) {
  std::fprintf(stderr, "fourier-batch run: %s\n", why.c_str());
  std::fputs(RunUsage().c_str(), stderr);
  return kExitUsage;
}

// Takes the option's value: the fault, empty when it is taken.
std::string ReadValue(const TParse& p) {
  // Each case either stores the value or returns a fault, which ends the parsing in
  // ParseRunOptions.
  switch (p.option.Kind) {
    case TValueKind::Text:
      // Text is taken without any check, an empty one included. A row fills one of the two
      // targets, and Setting is looked at first.
      if (p.option.Setting != nullptr)
        p.o.run.*p.option.Setting = p.value;
      else
        p.o.*p.option.Text = p.value;
      return {};
    case TValueKind::Choice: return ReadChoice(p);
    case TValueKind::File: return ReadFile(p);
    // The braces are needed because fault is declared inside the switch and later labels would
    // otherwise jump past its initialization.
    case TValueKind::Graph: {
      std::string fault = GraphNameFault(p);
      if (fault.empty()) p.o.*p.option.File = p.value;
      return fault;
    }
    case TValueKind::Other: return p.option.Read(p);
    // Not reached from ParseRunOptions, which handles both kinds itself; they are listed so that
    // the switch names each kind.
    case TValueKind::Help:
    case TValueKind::Flag: break;
  }
  return {};
}

// What the options ask for as a whole.
std::optional<int> CheckRunOptions(const TRunOptions& o) {
  // Counts the sources that are set in o by now. As this runs after ApplyRunSetup, it judges the
  // options and the setup file together. Both none and two or more are refused.
  const int sources = (o.function ? 1 : 0) + (o.formula ? 1 : 0) + (o.dataFile ? 1 : 0);
  if (sources != 1)
    return UsageError("exactly one of --function K, --formula TEXT, --data FILE is required");
  if (o.run.Summation != TSummation::Partial && !o.run.Harmonics)
    return UsageError("--summation needs --harmonics M");
  // A negative framesFrom stands for "no range given"; ReadHarmonicsRange accepts nothing below 0,
  // so the two cannot be confused. The options are fine when both are missing or both are there,
  // and the comparison is true when just one is.
  if (o.framesDir.empty() != (o.framesFrom < 0))
    return UsageError("--frames DIR and --harmonics-range A:B go together");
  return std::nullopt;
}

// A flag can only be switched on: no option sets one back to false.
void SetFlag(const TRunOption& option, TRunOptions& o) {
  if (option.SettingFlag != nullptr)
    o.run.*option.SettingFlag = true;
  else
    o.*option.Flag = true;
}

// The texts no option gave (seen: the options given) are the window's, with
// the separator now in use; a setup file's settings come before them.
void TakeShippedTexts(const std::set<std::string>& seen, TRunOptions& o) {
  // Has to be asked for after all options are read, since --separator may be the last of them and
  // these texts depend on it.
  const fa::core::TRunSettings shipped = fa::core::ShippedRunSettings();
  // The rows with a Setting are --points, --xb, --xe and --parm. With "--points 65" alone, Points
  // keeps "65" and the other three get the window's texts.
  for (const TRunOption& option : kRunOptions)
    if (option.Setting != nullptr && !seen.contains(option.Name))
      o.run.*option.Setting = shipped.*option.Setting;
}

}  // namespace

// Fills o from left to right and stops at the first fault. An empty result means that the run can
// go on; otherwise it is the exit status, with the usage already printed. The checks across
// options wait until the loop is over, so the order in which options are typed does not matter to
// them.
std::optional<int> ParseRunOptions(int argc, char** argv, TRunOptions& o,
                                   TGraphModule& graphModule) {
  std::set<std::string> seen;  // each option once
  // Starts at 1: argv[0] is not looked at as an option.
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    const TRunOption* option = FindOption(opt);
    // Ends the parsing at once with success, so the arguments after --help are not checked, while
    // a fault before it has already been reported. After an option that takes a value, "--help" is
    // that value and does not get here.
    if (option != nullptr && option->Kind == TValueKind::Help) {
      std::fputs(RunUsage().c_str(), stdout);
      return kExitOk;
    }
    // insert reports false in second when the name is already there. Testing this before the value
    // is read keeps a repeated option from overwriting the first.
    if (!seen.insert(opt).second) return UsageError(opt + " given more than once");
    if (option != nullptr && option->Kind == TValueKind::Flag) {
      SetFlag(*option, o);
      continue;
    }
    if (i + 1 >= argc) return UsageError("missing value after " + opt);
    // The next argument is taken as it is, even when it begins with a dash, so that "--xb -3"
    // works. The extra ++i keeps the loop from reading it as an option.
    const std::string value = argv[++i];
    if (option == nullptr) return UsageError("unknown option: " + opt);
    // The TParse is a temporary that lives until the end of this statement, long enough for the
    // reader; the fault comes back as a string of its own.
    const std::string fault = ReadValue({o, graphModule, *option, value});
    if (!fault.empty()) return UsageError(fault);
  }
  // This order must stay: first the window's texts for what was not typed, then the setup file
  // over them. ApplyRunSetup is handed seen, the record of the options typed, which are to
  // override the file. The other way round, the window's texts would replace those of the setup.
  TakeShippedTexts(seen, o);
  if (o.setupFile)
    if (const std::optional<int> status = ApplyRunSetup(o, seen)) return status;
  // Tested after the setup has been applied, so that dataFile is judged as it stands at the end
  // and not just as typed.
  if (o.saveSetupValues && (o.saveSetup.empty() || !o.dataFile))
    return UsageError("--save-setup-values needs --save-setup FILE and a table (--data)");
  return CheckRunOptions(o);
}
