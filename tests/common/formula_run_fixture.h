// A fixture with an application state opened without graph panels, the
// run's edits (the shipped interval and Parm) and a journal: a formula is run
// on a point count as the window runs it.
#pragma once

#include "base/edit.h"
#include "base/journal.h"
#include "common/dialog_fixture.h"
#include "common/edited_run.h"
#include "core/appstate.h"
#include "core/run.h"
#include "core/userfunc.h"

class FormulaRunTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    fa::core::OpenAppState(s, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    fa::core::CloseAppState(s);
    DialogTest::TearDown();
  }
  // The formula tabulated on `points` points and run through.
  void RunFormula(const char* formula, const char* points) {
    numP.SetText(points);
    ASSERT_TRUE(fa::core::ChooseFormula(s, formula, dialogs));
    ASSERT_TRUE(RunEdited(s, in, edits, journal, dialogs));
  }

  fa::core::TAppState s;
  fa::base::TPlainEdit numP{"257"}, xb{"-3,14159265358979"}, xe{"3,14159265358979"}, parm{"1"},
      editM;
  fa::core::TRunSettings in;  // the choices; the texts are the edits'
  fa::core::TRunEdits edits{&numP, &xb, &xe, &parm};
  fa::base::TJournal journal;
};
