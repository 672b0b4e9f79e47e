// libFuzzer target of the setup file reader: the first byte picks the
// decimal separator in use, the rest is the file. A file is read, or refused
// with a box that names the setup and a line and shows no control character
// but its line breaks; a file read is written back to a text that reads as
// the same setup, without a warning, and writes the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/setupfile.h"
#include "numtext/numtext.h"

using namespace fa::numtext;
using namespace fa::core;

namespace {
bool ShowsOnlyText(const std::string& box) {
  for (std::size_t i = 0; i < box.size(); ++i) {
    const auto c = static_cast<unsigned char>(box[i]);
    if (c == '\r' && i + 1 < box.size() && box[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char kSeparators[] = {'.', ',', '#'};
  SetDecimalSeparator(kSeparators[data[0] % 3]);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const TSetupRead read = ParseSetup(bytes, "fuzz.fas");
  if (!ShowsOnlyText(read.Error) || !ShowsOnlyText(read.Warning)) std::abort();
  if (!read.Setup) {
    if (read.Error.rfind("Ошибка в задании fuzz.fas\r\nстрока ", 0) != 0) std::abort();
    return 0;
  }
  if (!read.Error.empty()) std::abort();
  if (!read.Warning.empty() && read.Warning.rfind("Задание fuzz.fas\r\nстрока ", 0) != 0)
    std::abort();
  const std::string text = SetupText(*read.Setup);
  const TSetupRead again = ParseSetup(text, "fuzz.fas");
  if (!again.Setup || !again.Warning.empty()) std::abort();
  TSetup expected = *read.Setup;
  expected.DataLine = again.Setup->DataLine;
  if (!(*again.Setup == expected) || SetupText(*again.Setup) != text) std::abort();
  return 0;
}
