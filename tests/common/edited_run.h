// A run started as the window starts it: the settings with the texts its
// edits show, each edit coloured as its text is read.
#pragma once

#include "base/dialogs.h"
#include "base/journal.h"
#include "core/appstate.h"
#include "core/run.h"

inline bool RunEdited(fa::core::TAppState& s, fa::core::TRunSettings settings,
                      const fa::core::TRunEdits& edits, fa::base::IJournal& journal,
                      fa::base::IDialogs& dialogs) {
  fa::core::TakeEditTexts(edits, settings);
  return fa::core::RunApproximation(s, settings, journal, dialogs, edits);
}
