/*
 * Maps each graph text identifier to one string literal through a switch; the %1 and %2 marks are
 * returned as they stand, so filling them in is left to the caller.
 */
#include "graph/texts.h"

namespace fa::graph {

namespace {
// The result points to a literal with static storage, so it stays valid for the whole run and must
// not be freed. The switch has no default, which lets a compiler with switch warnings on report an
// enumerator left without a text.
constexpr const char* Lookup(TGraphText id) {
  switch (id) {
    case TGraphText::NoArray: return "TGraphXY : Массив функции не задан";
    case TGraphText::ZeroScale: return "TGraphXY : По одной из осей нулевой масштаб";
    case TGraphText::BadScales: return "TGraphXY : Неправильные масштабы по осям";
    case TGraphText::FewPoints: return "TGraphXY : Чило точек функции меньше двух";
    case TGraphText::CannotDraw: return "TGraphXY : не могу прорисовать график";
    case TGraphText::BadXRange:
      return "TGraphXY : Функция с инверсным\r\nили очень малым диапазоном по X.";
    case TGraphText::NoYScale: return "GraphXY : Не могу вычислить масштаб для оси Y";
    case TGraphText::ZeroXRange: return "TGraphXY : Функция с нулевым диапазоном по X";
    case TGraphText::ZeroYRange: return "TGraphXY : Функция с нулевым диапазоном по Y";
    case TGraphText::DefaultCaption: return "Панель GraphXYv1 для отображения табличных функций";
    case TGraphText::NoPlotPoints: return "%1:\r\nМассив точек графика не задан%2";
    case TGraphText::FewPlotPoints: return "%1:\r\nЧило точек графика меньше двух%2";
    case TGraphText::InversePlotRange: return "%1:\r\nГрафик с инверсным диапазоном по X%2";
    // Starts with its own line break because the %2 it replaces directly follows the last word of
    // the message.
    case TGraphText::PlotCancelled: return "\r\nПостроение графика отменено...";
    case TGraphText::XLimited:
      return "%1:\r\nВыполено ограничение диапозона по Х"
             "\r\nВсе значения вне диапозона показаны"
             "\r\nв граничных точках.";
    case TGraphText::YLimited:
      return "%1:\r\nВыполено ограничение диапозона по Y"
             "\r\nВсе значения вне диапозона показаны"
             "\r\nограничены до %2";
  }
  // Reached only by a value that matches no case; the caller then gets an empty string, not null.
  return "";
}
}  // namespace

const char* Text(TGraphText id) { return Lookup(id); }

}  // namespace fa::graph
