// The window's run of Sin(X) on its default interval, set up for the
// benchmarks that time or stop it: a fresh state and the run's request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/dialogs.h"
#include "base/edit.h"
#include "base/journal.h"
#include "core/appstate.h"
#include "core/run.h"

// A journal that keeps the tables' rows, as the window's does.
struct TKeepingJournal : fa::base::TJournal {
  std::uint64_t HeldLineBytes() const override { return kKeptRowBytes; }
};

// Opens s with Sin(X) chosen and reads the request of a run of `points`
// points into journal, as the window's run button does.
inline std::optional<fa::core::TRunRequest> SinRunRequest(fa::core::TAppState& s,
                                                          const std::string& points,
                                                          TKeepingJournal& journal) {
  using namespace fa::core;
  OpenAppState(s, nullptr, nullptr, nullptr);
  SelectCatalogueEntry(s, 10);
  TRunSettings settings;
  settings.Points = points;
  settings.XB = "-3.14159265358979";
  settings.XE = "3.14159265358979";
  settings.Parm = "1";
  fa::base::ScriptedDialogs dialogs;
  BeginRun(s, journal);
  return ReadRunRequest(s, settings, journal, dialogs);
}
