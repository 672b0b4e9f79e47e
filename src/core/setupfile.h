// Setup files (*.fas): every setting a run reads, in a small UTF-8 text that a
// person can read and edit (docs/setup-format.md). A first line
// "fourier-approx setup 1", then "key = value" lines; blank lines and lines
// starting with '#' are skipped. The window's SaveSetup1 and OpenSetup1
// commands, and the batch tool's --save-setup and --setup, write and read
// them here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"
#include "core/appstate.h"
#include "core/runsettings.h"
#include "core/texts.h"
#include "dtf/dtf03.h"
#include "dtf/summation.h"

namespace fa::core {

struct TDataTable;

inline constexpr const char* kSetupMagic = "fourier-approx setup";
inline constexpr int kSetupVersion = 1;
// The filter of the window's setup dialogs is kSetupFilter (core/texts.h);
// the ending a name gets:
inline constexpr const char* kSetupExtension = ".fas";
// A setup file larger than this is refused before it is read.
inline constexpr std::size_t kSetupMaxBytes = std::size_t{256} << 20;

// One setup: the function and the run's settings, the texts as typed.
struct TSetup {
  // The function: none (FuncIndex -1 with Source Catalogue), a catalogue
  // entry, a formula's text, or a data file, with its values when the setup
  // holds them (the file is then not read).
  TFuncSource Source = TFuncSource::Catalogue;
  std::int32_t FuncIndex = -1;
  std::string FormulaText;
  std::string DataFile;
  std::optional<std::vector<base::Extended>> DataValues;
  // The run's settings.
  TRunSettings Run;
  // The decimal separator the number texts were typed with.
  char Separator = '.';
  // Read from a file: the line of the "data" key (for the box of a data file
  // that cannot be read); 0 otherwise.
  std::size_t DataLine = 0;

  bool HasFunction() const { return Source != TFuncSource::Catalogue || FuncIndex >= 0; }
  friend bool operator==(const TSetup&, const TSetup&) = default;
};

// A setup of the run's settings, typed with the separator in use, and no
// function.
TSetup SetupOfRunSettings(const TRunSettings& run);

// A setup with the shipped settings and no function: what a key left out of
// a file takes.
TSetup ShippedSetup();

// What reading a setup gave: the setup, or the text of the error box that
// refuses it; and the warning box's text for keys it ignored (empty: none).
struct TSetupRead {
  std::optional<TSetup> Setup;
  std::string Error;
  std::string Warning;
};

// Reads a setup from the file's bytes; fileName is the name the texts show.
TSetupRead ParseSetup(std::string_view bytes, const std::string& fileName);
// Reads the file, then ParseSetup; a file that cannot be read (or is larger
// than kSetupMaxBytes) is refused with a box naming it.
TSetupRead ReadSetupFile(const std::string& fileName);

// The file's text: the first line, a comment, then every key.
std::string SetupText(const TSetup& setup);
// Writes the text through a temporary file (base TFileReplacer): a failed
// write leaves what was there. False on failure.
bool WriteSetupFile(const std::string& fileName, const TSetup& setup);

// The name the save dialog's choice is written under: ".fas" appended unless
// the name ends in it (in any case).
std::string WithSetupExtension(const std::string& fileName);

// Where the setup's data file is: a relative name is taken from the folder of
// the setup file.
std::string SetupDataPath(const std::string& setupFile, const std::string& dataFile);

// The table a setup holding its values gives: the values, under the data
// file's name (one column: the interval is the setup's).
TDataTable SetupTable(const TSetup& setup);

// The error box of a setup whose data file cannot be read: the setup, the
// line of its "data" key and the reader's text.
std::string SetupDataErrorText(const std::string& setupFile, const TSetup& setup,
                               const std::string& message);

// Number texts typed with another separator than the one in use: the setup's
// separator in them becomes inUse (the points, the interval, Parm and M).
void AdaptSetupSeparator(TSetup& setup, char inUse);

}  // namespace fa::core
