// Text files as the system writes them: Windows-1251, CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// UTF-8 to Windows-1251; a character that 1251 lacks becomes '?'.
std::string Utf8ToCp1251(std::string_view utf8);
std::string Cp1251ToUtf8(std::string_view cp1251);

// Writes every line followed by CR LF, in Windows-1251, replacing the file.
// False when the file cannot be created or written completely.
bool WriteTextLines(const std::string& fileName, const std::vector<std::string>& lines);
// Writes text as it stands (line breaks already CR LF), in Windows-1251.
bool WriteTextRaw(const std::string& fileName, std::string_view utf8Text);

bool FileExists(const std::string& fileName);

// The ".txt" rule of the journal save and the spectral export: unless the
// extension (from the last '.' after the last '/') is ".TXT" in any case,
// ".txt" is appended.
std::string WithTxtExtension(const std::string& fileName);
