#include "base/progress.h"

#include <algorithm>

namespace fa::base {

const char* RunStageName(TRunStage stage) {
  switch (stage) {
    case TRunStage::Tabulation: return "Табулирование функции";
    case TRunStage::Coefficients: return "Коэффициенты ряда";
    case TRunStage::Series: return "Сумма ряда и ошибка";
    case TRunStage::Tables: return "Таблицы журнала";
    case TRunStage::Study: return "Сходимость ряда";
  }
  return "";
}

void TProgress::Enter(TRunStage s, std::uint64_t total) {
  Check();
  done_.store(0, std::memory_order_relaxed);
  total_.store(total, std::memory_order_relaxed);
  stage_.store(static_cast<std::uint8_t>(s), std::memory_order_relaxed);
  if (Watch) Watch(s, 0);
  Check();
}

void TProgress::Step(std::uint64_t units) {
  const std::uint64_t done = done_.fetch_add(units, std::memory_order_relaxed) + units;
  if (Watch) Watch(Stage(), done);
  Check();
}

void TProgress::Check() const {
  if (Cancelled()) throw ECancelled();
}

double TProgress::StageFraction() const {
  const std::uint64_t total = total_.load(std::memory_order_relaxed);
  if (total == 0) return 0;
  const std::uint64_t done = std::min(done_.load(std::memory_order_relaxed), total);
  return static_cast<double>(done) / static_cast<double>(total);
}

double TProgress::Fraction(bool studied) const {
  const int stages = studied ? kRunStageCount : kRunStageCount - 1;
  const int index = std::min(static_cast<int>(Stage()), stages - 1);
  return (index + StageFraction()) / stages;
}

}  // namespace fa::base
