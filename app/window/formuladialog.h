// The dialog "Своя функция": the user's formula of X and Parm.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fa::window {

inline constexpr const char* kFormulaDialogCaption = "Своя функция";

class TFormulaDialog : public QDialog {
 public:
  // accept(text) is called on OK with the edit's text: true closes the dialog,
  // false keeps it open (accept has told the user why).
  TFormulaDialog(QWidget* parent, const QString& text,
                 std::function<bool(const std::string&)> accept);

  void accept() override;

  QLabel* LabelFormula = nullptr;
  QLineEdit* EditFormula = nullptr;
  QLabel* LabelHelp = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;

 private:
  std::function<bool(const std::string&)> accept_;
};

}  // namespace fa::window
