// A main window built afresh for each test on the fixture's scripted dialogs,
// with a comma as the decimal separator.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "common/dialog_fixture.h"
#include "journalview.h"
#include "unit1.h"

class WindowTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    form = std::make_unique<fa::window::TForm1>(dialogs);
  }
  void TearDown() override {
    form.reset();
    DialogTest::TearDown();
  }

  template <class T>
  T* Ctl(const char* name) {
    T* w = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << "no control " << name;
    return w;
  }
  void Click(const char* button) {
    if (auto* b = Ctl<QToolButton>(button)) b->click();
  }
  std::string Text(const char* edit) {
    auto* e = Ctl<QLineEdit>(edit);
    return e ? e->text().toStdString() : std::string();
  }
  void SetText(const char* edit, const char* text) {
    if (auto* e = Ctl<QLineEdit>(edit)) e->setText(QString::fromUtf8(text));
  }
  void PickFunction(int row) { form->LBoxSelFunc->setCurrentRow(row); }
  // The journal's lines (the text after its last line break is not a line).
  std::vector<std::string> JournalLines() {
    std::vector<std::string> lines;
    const std::string text = form->MemoReport->toPlainText().toStdString();
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }

  std::unique_ptr<fa::window::TForm1> form;
};
