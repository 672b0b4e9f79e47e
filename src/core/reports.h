// The journal tables of a run.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/journal.h"
#include "base/progress.h"
#include "base/types.h"
#include "dtf/convergence.h"
#include "dtf/dtf03.h"

namespace fa::core {

class TPackedValues;

// The points of a function table as the journal keeps them (the values packed),
// shared by the tables made from the same points: the function table and the
// approximation tables of a run and its truncations. Copies share what is kept;
// the points are kept for as long as a journal keeps a table that reads them.
class TKeptFuncPoints {
 public:
  TKeptFuncPoints();
  // The first count points packed: those kept before when they hold the same
  // values bit for bit, else packed afresh and kept.
  std::shared_ptr<const TPackedValues> Get(const base::TGraphPoint* points, std::size_t count,
                                           base::TProgress* progress = nullptr) const;

 private:
  struct TShared;
  std::shared_ptr<TShared> shared_;
};

// With a keeper, a journal that keeps the table's rows keeps the points once
// for every table made with the same keeper; without, once per table. The
// heading names a half-range series' extension (FuncTableHeading).
void ReportFuncTable(const base::TD1ArrT& funcTab, base::IJournal& journal, base::Extended xb,
                     base::Extended xe, const TKeptFuncPoints* keeper = nullptr,
                     dtf::TDTF03::TExtension extension = dtf::TDTF03::TExtension::Periodic);
// TCoreText::FuncTableHeading and the closing marks " ===" for the periodic
// series; with the extension named before the closing marks otherwise
// (TCoreText::ExtensionEven, ExtensionOdd).
std::string FuncTableHeading(dtf::TDTF03::TExtension extension);
// style: 0 "Cn, Pn", 1 "An, Bn", anything else (-1) empty lines.
void ReportCoeffTable(const dtf::TDTF03* dtf, int style, base::IJournal& journal);
// The approximation table and below it the lines of its error statistics
// (ErrorStatistics of S_i - Y_i over the points of both tables, which it
// returns); nothing, and none, when either table is empty. A floating-point
// failure of the statistics is thrown (EFloatError) after the rows up to the
// point that failed, without the statistics lines. With a progress, a
// stopped run ends while the statistics are summed (ECancelled), before the
// table's rows are written.
std::optional<dtf::TErrorStatistics> ReportApproxTable(const base::TD1ArrT& funcTab,
                                                       const base::TGraphArr& approxTab,
                                                       base::IJournal& journal,
                                                       const TKeptFuncPoints* keeper = nullptr,
                                                       base::TProgress* progress = nullptr);
// The lines below the table: an empty line, then TCoreText::StatMaxIndex
// (IMax in decimal), StatMax (EMax), StatMean (EMean), StatSpread (Spread)
// and StatRelative (ERel), the reals in the general number text ("INF" for
// an infinite ERel).
std::vector<std::string> ErrorStatisticsLines(const dtf::TErrorStatistics& statistics);

}  // namespace fa::core
