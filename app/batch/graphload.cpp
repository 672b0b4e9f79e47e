#include <dlfcn.h>
#include <unistd.h>

#include <stdlib.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/cleanup.h"

#include "graphs.h"

using namespace fa::base;

namespace {

// The folder of the running program.
std::string ProgramFolder() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the path is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  const std::string path(buf, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  // The slash is kept so names can be appended: "/opt/bin/tool" gives "/opt/bin/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool TGraphModule::Load(std::string& why) {
  if (open_) return true;
  const std::string folder = ProgramFolder();
  if (folder.empty()) {
    why = "the program's folder is unknown (/proc/self/exe)";
    return false;
  }
  // Beside the tool (the build tree), else where it is installed.
  void* handle = nullptr;
  for (const std::string& candidate :
       {folder + kGraphModuleName, folder + FA_GRAPH_MODULE_FROM_BIN "/" + kGraphModuleName}) {
    handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) break;
    // Only a missing file leads on to the next candidate; one that exists but does not load ends
    // the search with the loader's reason.
    if (::access(candidate.c_str(), F_OK) == 0) {
      why = ::dlerror();
      return false;
    }
  }
  if (!handle) {
    why = std::string(kGraphModuleName) + " not found beside the program (" + folder + ") nor in " +
          folder + FA_GRAPH_MODULE_FROM_BIN;
    return false;
  }
  // The module stays loaded: the panels' points may outlive the panels.
  nameUsable_ = reinterpret_cast<TFaGraphNameUsable*>(::dlsym(handle, kGraphNameUsableSymbol));
  open_ = reinterpret_cast<TFaGraphsOpen*>(::dlsym(handle, kGraphsOpenSymbol));
  if (!nameUsable_ || !open_) {
    why = std::string(kGraphModuleName) + " lacks its entry points";
    // Load takes a set open_ as proof of success, so it is cleared here to keep a later call from
    // returning true.
    open_ = nullptr;
    return false;
  }
  return true;
}

std::unique_ptr<IBatchGraphs> TGraphModule::Open(IDialogs& dialogs, char separator) {
  // The toolkit warns without a runtime folder: a private one (mkdtemp makes
  // it 0700) unless the caller has one.
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); (!x || !*x) && runtimeDir_.empty()) {
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "fourier-batch-XXXXXX").string();
    // Made and registered under a hold, so that a signal between the two
    // cannot leave the folder behind.
    const TSignalHold hold;
    if (!ec && mkdtemp(tmpl.data())) {
      runtimeDir_ = tmpl;
      runtimeSlot_ = RegisterTempPath(runtimeDir_, true);
      setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
    }
  }
  return std::unique_ptr<IBatchGraphs>(open_(&dialogs, separator));
}

TGraphModule::~TGraphModule() {
  if (runtimeDir_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(runtimeDir_, ec);
  // Unregistered only after the removal, so a signal during it still finds the folder listed.
  UnregisterTempPath(runtimeSlot_);
}
