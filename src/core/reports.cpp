#include "core/reports.h"

#include <cmath>
#include <exception>
#include <cstdint>
#include <limits>

#include "base/fp.h"
#include "numtext/numtext.h"

void ReportFuncTable(const TD1ArrT& funcTab, IJournal& journal, Extended xb, Extended xe) {
  if (funcTab.empty()) {
    journal.Add("Полином не задан");
    return;
  }
  const std::size_t n = funcTab.size();
  // One point has no step; it is written as 0 rather than dividing by zero.
  const Extended step = n > 1 ? (xe - xb) / static_cast<Extended>(n - 1) : Extended(0);
  journal.Add("=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ ===");
  journal.Add("    Шаг (по X) вычислений функции = " + FloatToGeneral(step));
  journal.Add("    i - номер точки  функции");
  journal.Add("    Столбцы: i, Xi, Yi");
  journal.Add("");
  const TNumberFormat index("%3d"), value("%24.16f");
  AddJournalRows(journal, n, [&](std::size_t i, std::string& line) {
    index.AppendInt(line, static_cast<long long>(i));
    line += "   ";
    value.AppendFloat(line, funcTab[i].X);
    line += "   ";
    value.AppendFloat(line, funcTab[i].Y);
  });
}

void ReportCoeffTable(const TDTF03* dtf, int style, IJournal& journal) {
  if (!dtf || dtf->NHarm < 0) return;
  journal.Add("");
  journal.Add("=== ТАБЛИЦА КОЭФФИЦИЕНТОВ РЯДА ФУРЬЕ ===");
  journal.Add("    n - номер гармоники");
  journal.Add(style == 0 ? "    Столбцы: n, Cn, Pn" : style == 1 ? "    Столбцы: n, An, Bn" : "");
  journal.Add("");
  const TNumberFormat index(style == 0 ? "%4d" : "%3d"), value("%22.16f");
  const auto rows = static_cast<std::size_t>(dtf->NHarm) + 1;
  AddJournalRows(journal, rows, [&](std::size_t i, std::string& line) {
    if (style != 0 && style != 1) return;
    const auto n = static_cast<std::int32_t>(i);
    const TDTF03::TCoeffRow row = dtf->Coefficients(n);
    index.AppendInt(line, n);
    line += "  ";
    value.AppendFloat(line, style == 0 ? row.C : row.A);
    line += "   ";
    value.AppendFloat(line, style == 0 ? row.P : row.B);
  });
}

// The statistics below the approximation table:
//   imax, Emax  the first index of the largest |e_i| and that value, where
//               e_i = S_i - Y_i (series minus function);
//   Emean       (sum of |e_i|) / N;
//   spread      ("Дисперсия абс.ошибки") the root-mean-square deviation of the
//               signed errors from zero with N - 1 degrees of freedom,
//               sqrt(sum of e_i^2 / (N - 1)), in the function's units (N for
//               a single point). The sum of squares is kept scaled by the
//               largest |e_i| seen so far, so the value stays finite for errors
//               whose squares exceed the extended range;
//   Erel        Emax * 100 / Ymax, Ymax the largest |Y_i|. When every Y_i is 0
//               it is written as "0" if Emax is 0 too, else as "INF" (the
//               general text of +infinity): any error of a zero function is
//               infinitely large relative to it.
// The sums are extended reals, and their failures end the report as any
// floating-point failure does (EFloatError), before the statistics lines: an
// overflow of the sum of |e_i| (at the point where it happens) or of Emax * 100,
// and an invalid operation for an error that is not a number or for Emax / Ymax
// of two infinities (an infinite function value). So no line shows NaN.
void ReportApproxTable(const TD1ArrT& funcTab, const TGraphArr& approxTab, IJournal& journal) {
  if (funcTab.empty() || approxTab.empty()) return;
  const std::size_t n = funcTab.size() < approxTab.size() ? funcTab.size() : approxTab.size();
  journal.Add("");
  journal.Add("=== ТАБЛИЦА АППРОКСИМАЦИИ РЯДОМ ФУРЬЕ ===");
  journal.Add("    i - номер точки табличной функции");
  journal.Add("    Столбцы: i, Xi, Yi, DTF-Yi, AbsError");
  journal.Add("");

  Extended yMax = 0, eMax = 0, sumAbs = 0;
  Extended sqScale = 0, sqSum = 1;  // sum of e_i^2 = sqScale^2 * sqSum (sqSum unused while sqScale is 0)
  bool infSeen = false;             // an infinite error: its square is infinite too
  std::size_t iMax = 0;
  // The statistics are accumulated point by point in ascending order on this
  // thread, block by block just before the block's lines are added (the lines
  // themselves may be made on other threads). A failure at point i ends the
  // table after the line of point i - 1 and is thrown then.
  std::exception_ptr failure;
  const auto accumulate = [&](std::size_t begin, std::size_t end) -> std::size_t {
    for (std::size_t i = begin; i < end; ++i) {
      try {
        const Extended y = funcTab[i].Y;
        const Extended s = approxTab[i].Y;
        FpClear();
        Extended e = s - y;
        FpBarrier(e);
        FpCheck();
        if (std::isnan(e)) throw EFloatError(EFloatError::Kind::Invalid);
        const Extended ay = std::fabs(y);
        const Extended ae = std::fabs(e);
        if (ay > yMax) yMax = ay;
        if (ae > eMax) {
          eMax = ae;
          iMax = i;
        }
        sumAbs += ae;
        FpBarrier(sumAbs);
        FpCheck();
        if (std::isinf(ae)) {
          infSeen = true;
        } else if (ae != 0 && !infSeen) {
          if (ae > sqScale) {
            const Extended r = sqScale / ae;
            sqSum = 1 + sqSum * r * r;
            sqScale = ae;
          } else {
            const Extended r = ae / sqScale;
            sqSum += r * r;
          }
        }
      } catch (const EFloatError&) {
        failure = std::current_exception();
        return i - begin;
      }
    }
    return end - begin;
  };
  const TNumberFormat index("%4d"), shortValue("%12.6f"), error("%22.16f");
  AddJournalRows(
      journal, n,
      [&](std::size_t i, std::string& line) {
        const Extended y = funcTab[i].Y;
        const Extended s = approxTab[i].Y;
        index.AppendInt(line, static_cast<long long>(i));
        line += "   ";
        shortValue.AppendFloat(line, funcTab[i].X);
        line += "   ";
        shortValue.AppendFloat(line, y);
        line += "   ";
        shortValue.AppendFloat(line, s);
        line += "   ";
        error.AppendFloat(line, s - y);
      },
      accumulate);
  if (failure) std::rethrow_exception(failure);

  FpClear();
  const auto count = static_cast<Extended>(n);
  const Extended dof = n > 1 ? count - 1 : count;
  Extended eMean = sumAbs / count;
  Extended spread = infSeen ? std::numeric_limits<Extended>::infinity()
                            : sqScale == 0 ? Extended(0) : sqScale * std::sqrt(sqSum / dof);
  Extended eRel;
  if (yMax == 0) {
    eRel = eMax == 0 ? Extended(0) : std::numeric_limits<Extended>::infinity();
  } else {
    eRel = eMax * 100;
    FpBarrier(eRel);
    FpCheck();
    eRel = eRel / yMax;
  }
  FpBarrier(eMean);
  FpBarrier(spread);
  FpBarrier(eRel);
  FpCheck();

  journal.Add("");
  journal.Add("Индекс макс.абс.ошиб. = " + FormatInt("%d", static_cast<long long>(iMax)));
  journal.Add("Макс.абс.ошибка       = " + FloatToGeneral(eMax));
  journal.Add("Средняя абс.ошибка    = " + FloatToGeneral(eMean));
  journal.Add("Дисперсия абс.ошибки  = " + FloatToGeneral(spread));
  journal.Add("Прив.относит.ошибка   = " + FloatToGeneral(eRel) + "(%)");
}
