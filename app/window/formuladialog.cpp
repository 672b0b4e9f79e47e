/*
 * Builds the modal dialog for typing a formula f(X) and leaves the judgement of the text to the
 * caller. The constructor lays out the widgets and stores the callback; OK runs accept, which asks
 * the callback and closes the dialog only on true, while Cancel closes it without calling the
 * callback.
 */
#include "formuladialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "genfunc/formula.h"

using namespace fa::genfunc;

namespace fa::window {

TFormulaDialog::TFormulaDialog(QWidget* parent, const QString& text,
                               std::function<bool(const std::string&)> accept)
    : QDialog(parent), accept_(std::move(accept)) {
  setObjectName(QStringLiteral("FormulaDialog"));
  setWindowTitle(QString::fromUtf8(kFormulaDialogCaption));
  setModal(true);

  LabelFormula = new QLabel(QStringLiteral("f(X) ="), this);
  EditFormula = new QLineEdit(text, this);
  EditFormula->setObjectName(QStringLiteral("EditFormula"));
  EditFormula->setMinimumWidth(420);
  LabelFormula->setBuddy(EditFormula);
  LabelHelp = new QLabel(QString::fromUtf8(kFormulaHelpText), this);
  LabelHelp->setObjectName(QStringLiteral("LabelHelp"));
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  connect(ButtonOK, &QPushButton::clicked, this, &TFormulaDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &TFormulaDialog::reject);

  auto* row = new QHBoxLayout;
  row->addWidget(LabelFormula);
  row->addWidget(EditFormula, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* all = new QVBoxLayout(this);
  all->addLayout(row);
  all->addWidget(LabelHelp);
  all->addLayout(buttons);
  // The passed text comes up selected and focused, so typing replaces it at once.
  EditFormula->selectAll();
  EditFormula->setFocus();
}

// Overrides QDialog's slot, so OK, and Enter through the default button, pass here. The callback
// must be set: calling an empty std::function throws.
void TFormulaDialog::accept() {
  if (accept_(EditFormula->text().toStdString())) QDialog::accept();
}

}  // namespace fa::window
