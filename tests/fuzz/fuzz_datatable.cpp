// libFuzzer target of the data file reader: the first byte picks the decimal
// separator and the memory room, the rest is the file. A file is read, or
// refused with a message that shows no control character, or (in a small
// room) refused for memory; a file read in a small room reads the same
// without a limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "core/datatable.h"
#include "numtext/numtext.h"

using namespace fa::numtext;
using namespace fa::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char kSeparators[] = {'.', ',', '#'};
  static const std::uint64_t kRooms[] = {0, 512, 4096, 65536};  // 0: no limit known
  SetDecimalSeparator(kSeparators[data[0] % 3]);
  const std::uint64_t room = kRooms[(data[0] / 3) % 4];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const TMemoryRoom unlimited = [] { return std::uint64_t{0}; };
  TDataTable t;
  std::string message;
  bool ok = false;
  try {
    ok = ParseDataTable(bytes, "fuzz.txt", t, message, [room] { return room; });
  } catch (const std::bad_alloc&) {
    if (room == 0) std::abort();
    return 0;
  }
  if (ok) {
    if (t.Y.size() < 2 || !message.empty()) std::abort();
    if (t.HasX && !(t.Xb < t.Xe)) std::abort();
  } else {
    if (message.empty()) std::abort();
    for (const char c : message)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
  }
  if (room != 0) {
    TDataTable u;
    std::string again;
    const bool same = ParseDataTable(bytes, "fuzz.txt", u, again, unlimited);
    if (same != ok || again != message || u.Y != t.Y || u.Xb != t.Xb || u.Xe != t.Xe) std::abort();
  }
  return 0;
}
