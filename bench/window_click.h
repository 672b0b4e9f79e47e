// The window's run as the window benchmarks time it: a fresh window
// (offscreen) with " 10 : Sin(X)" picked and N points typed, from the click
// on the run button to the painted journal; and the figures they print.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QString>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "journalview.h"
#include "unit1.h"

inline double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
inline double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Picks Sin(X), types the points, clicks the run button and repaints the
// journal; t0 is set to the moment of the click. Seconds until the journal
// was painted.
inline double ClickSinRun(fa::window::TForm1& form, const std::string& points,
                          std::chrono::steady_clock::time_point& t0) {
  form.LBoxSelFunc->setCurrentRow(10);
  form.EditNumP->setText(QString::fromStdString(points));
  t0 = std::chrono::steady_clock::now();
  form.SpButCalcDTF->click();
  form.MemoReport->repaint();
  QApplication::processEvents();
  return Seconds(std::chrono::steady_clock::now() - t0);
}
