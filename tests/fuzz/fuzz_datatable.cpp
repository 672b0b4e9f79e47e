// libFuzzer target of the data file reader: the first byte picks the decimal
// separator, the rest is the file. A file is read or refused with a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/datatable.h"
#include "numtext/numtext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char kSeparators[] = {'.', ',', '#'};
  SetDecimalSeparator(kSeparators[data[0] % 3]);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  TDataTable t;
  std::string message;
  if (ParseDataTable(bytes, "fuzz.txt", t, message)) {
    if (t.Y.size() < 2 || !message.empty()) std::abort();
    if (t.HasX && !(t.Xb < t.Xe)) std::abort();
  } else if (message.empty()) {
    std::abort();
  }
  return 0;
}
