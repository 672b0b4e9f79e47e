// The spectral export in the Harvex (0) and Lumivar (1) layouts.
#pragma once

#include <string>
#include <vector>

#include "base/dialogs.h"
#include "base/textfile.h"  // kFileSaveErrorText, the box of a failed write
#include "dtf/dtf03.h"

namespace fa::core {

// The file's lines for the engine as it stands, the given file name and date-time text.
std::vector<std::string> SpectralLines(const dtf::TDTF03& dtf, int layout,
                                       const std::string& fileName, const std::string& dateTime);
// The date-time text of now: short date, then the long time unless it is 00:00:00.
std::string NowDateTimeText();
// Asks (replace question) and writes; reports a write failure. Nothing when the
// engine is absent or holds no coefficients. The question and the box go
// through dialogs.
void WriteSpectralFile(const dtf::TDTF03* dtf, const std::string& fileName, int layout,
                       base::IDialogs& dialogs);
// Its own save dialog, the ".txt" rule, then WriteSpectralFile. fileName gets
// the chosen name, empty when cancelled.
void ExportSpectral(const dtf::TDTF03* dtf, int layout, std::string& fileName,
                    base::IDialogs& dialogs);

}  // namespace fa::core
