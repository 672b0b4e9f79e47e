/*
 * Each method wraps one call to the real edit, panel or dialogs in a lambda and hands it to
 * OnUiThread, which runs it on the user-interface thread and waits. Results and exceptions come
 * back to the calling thread as from a direct call. The wrapped objects are only referred to, so
 * they must outlive their proxies.
 */
#include "marshalled.h"

#include "uithread.h"

std::string TMarshalledEdit::Text() const {
  return OnUiThread([this] { return edit_.Text(); });
}

void TMarshalledEdit::SetText(const std::string& text) {
  // Capturing the text by reference is sound only because the call blocks until the lambda has
  // finished.
  OnUiThread([this, &text] { edit_.SetText(text); });
}

void TMarshalledEdit::SetColor(TEditColor color) {
  OnUiThread([this, color] { edit_.SetColor(color); });
}

void TMarshalledGraphPanel::SetTitle(const std::string& title) {
  OnUiThread([this, &title] { panel_->SetTitle(title); });
}

void TMarshalledGraphPanel::SetYFormat(const std::string& format) {
  OnUiThread([this, &format] { panel_->SetYFormat(format); });
}

void TMarshalledGraphPanel::Clear() {
  OnUiThread([this] { panel_->Clear(); });
}

void TMarshalledGraphPanel::Plot(TGraphArr points, TColor color) {
  OnUiThread([this, &points, color] { panel_->Plot(std::move(points), color); });
}

void TMarshalledGraphPanel::AddPlot(TGraphArr points, TColor color) {
  OnUiThread([this, &points, color] { panel_->AddPlot(std::move(points), color); });
}

void TMarshalledDialogs::Message(MsgKind kind, const std::string& text) {
  OnUiThread([this, kind, &text] { dialogs_.Message(kind, text); });
}

bool TMarshalledDialogs::AskYesNo(const std::string& text) {
  return OnUiThread([this, &text] { return dialogs_.AskYesNo(text); });
}

bool TMarshalledDialogs::ExecuteSave(TSaveDialog& dlg) {
  return OnUiThread([this, &dlg] { return dialogs_.ExecuteSave(dlg); });
}

bool TMarshalledDialogs::ExecuteOpen(TOpenDialog& dlg) {
  return OnUiThread([this, &dlg] { return dialogs_.ExecuteOpen(dlg); });
}
