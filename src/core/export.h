// The spectral export in the Harvex (0) and Lumivar (1) layouts.
#pragma once

#include <string>
#include <vector>

#include "dtf/dtf03.h"

// The error box of a file that could not be written, followed by its name.
inline constexpr const char* kFileSaveErrorText = "Ошибка при сохранении файла: \r\n";

// The file's lines for the engine as it stands, the given file name and date-time text.
std::vector<std::string> SpectralLines(const TDTF03& dtf, int layout, const std::string& fileName,
                                       const std::string& dateTime);
// The date-time text of now: short date, then the long time unless it is 00:00:00.
std::string NowDateTimeText();
// Asks (replace question) and writes; reports a write failure. Nothing when the
// engine is absent or holds no coefficients.
void WriteSpectralFile(const TDTF03* dtf, const std::string& fileName, int layout);
// Its own save dialog, the ".txt" rule, then WriteSpectralFile. fileName gets
// the chosen name, empty when cancelled.
void ExportSpectral(const TDTF03* dtf, int layout, std::string& fileName);
