#include "journaldoc.h"

#include "journalview.h"
#include "uithread.h"
#include "unit1.h"

namespace fa::window {

void TMemoJournal::Clear() {
  lines_.Clear();
  cleared_ = true;
  RunOnUiThread([this] { form_.MemoReport->clear(); });
}

void TMemoJournal::Flush() {
  if (cleared_) {
    // One step to undo for the run: its lines join the step of its clear.
    if (!lines_.Empty())
      form_.MemoReport->SetLines(std::move(lines_), TJournalView::TSetLines::AfterClear);
  } else {
    form_.MemoReport->AppendLines(std::move(lines_));
  }
  lines_.Clear();
}

}  // namespace fa::window
