// Interval setters, table sizing and the guards of CalcCoefficients.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/dialog_fixture.h"
#include "dtf/dtf03.h"

using namespace fa::base;
using namespace fa::dtf;

namespace {

// The texts of refusals, as their boxes show them.
std::vector<std::string> Texts(const std::vector<TDtfText>& refusals) {
  std::vector<std::string> texts;
  for (const TDtfText r : refusals) texts.emplace_back(Text(r));
  return texts;
}
// An accepted value gives an empty string, so a missing refusal shows up as a failed comparison
// instead of a read of an empty optional.
std::string TextOf(const std::optional<TDtfText>& refusal) { return refusal ? Text(*refusal) : ""; }

// The engine is new for each test. Tests that need several starting states build further engines
// of their own.
class EngineSettings : public DialogTest {
 protected:
  TDTF03 dtf;
  // Exact comparison: the setters must store the bounds as given, without rounding.
  void ExpectInterval(Extended xb, Extended xe) {
    EXPECT_EQ(dtf.XB, xb);
    EXPECT_EQ(dtf.XE, xe);
  }
};

TEST_F(EngineSettings, FreshEngineIsAllZero) {
  EXPECT_EQ(dtf.NPoints, 0);
  EXPECT_EQ(dtf.HarmCount, 0);
  EXPECT_EQ(dtf.NHarm, 0);
  EXPECT_FALSE(dtf.OutDeg);
  EXPECT_EQ(dtf.Method, 0);
  ExpectInterval(0, 0);
  EXPECT_TRUE(dtf.Harm.empty());
  // Accessors on an empty table: nothing held, so 0 (degrees too).
  dtf.OutDeg = true;
  // Index 0 is already past the end of an empty table, so the accessors must check the index
  // before reading a record.
  EXPECT_EQ(dtf.GetAn(0), 0);
  EXPECT_EQ(dtf.GetBn(0), 0);
  EXPECT_EQ(dtf.GetCn(0), 0);
  EXPECT_EQ(dtf.GetPn(0), 0);
  EXPECT_EQ(dtf.GetCn(65535), 0);
}

TEST_F(EngineSettings, DefaultIntervalOnFreshEngineIsSilent) {
  const Extended xb = -3.14159265358979L, xe = 3.14159265358979L;
  // Works in this order because -pi is below the stored end 0; the end pi is then above the new
  // start.
  dtf.SetXB(xb);  // below the stored XE = 0
  dtf.SetXE(xe);
  ExpectInterval(xb, xe);
}

TEST_F(EngineSettings, StartNotBelowEndIsRefusedUntilTheEndMoves) {
  // Each setter checks its value against the other bound as stored at that moment. A refused value
  // is dropped, so the same call succeeds once the end has moved to 5.
  EXPECT_EQ(TextOf(dtf.SetXB(1)), kStartNotBelowEndText);  // 1 is not below the stored XE = 0
  ExpectInterval(0, 0);
  EXPECT_EQ(dtf.SetXE(5), std::nullopt);
  EXPECT_EQ(dtf.SetXB(1), std::nullopt);
  ExpectInterval(1, 5);
}

TEST_F(EngineSettings, OrderOfTheSettersDecides) {
  const Extended pi = 3.14159265358979L;
  dtf.SetXB(-pi);
  dtf.SetXE(pi);
  EXPECT_EQ(TextOf(dtf.SetXB(4)), kStartNotBelowEndText);  // 4 >= pi: refused
  dtf.SetXE(10);
  ExpectInterval(-pi, 10);

  TDTF03 other;
  other.SetXB(-pi);
  other.SetXE(pi);
  // With the end moved to 10 first, the start 4 that was refused above is accepted.
  other.SetXE(10);
  other.SetXB(4);
  EXPECT_EQ(other.XB, 4);
  EXPECT_EQ(other.XE, 10);

  // Moving the whole interval below: start first is accepted.
  TDTF03 third;
  third.SetXB(-pi);
  third.SetXE(pi);
  third.SetXB(-10);
  // The other order would fail: -4 is not above the old start -pi.
  third.SetXE(-4);
  EXPECT_EQ(third.XB, -10);
  EXPECT_EQ(third.XE, -4);

  // SetInterval takes the order in which neither bound is refused.
  for (const auto& [xb, xe] : {std::pair{4.0L, 10.0L}, {-10.0L, -4.0L}, {-pi, pi}}) {
    // Each pair starts from [-pi, pi]. Moving to [4, 10] needs the end set first, moving to [-10,
    // -4] needs the start first, and the last pair equals the stored bounds.
    TDTF03 e;
    EXPECT_TRUE(e.SetInterval(-pi, pi).empty());
    EXPECT_TRUE(e.SetInterval(xb, xe).empty());
    EXPECT_EQ(e.XB, xb);
    EXPECT_EQ(e.XE, xe);
  }
  // An inverted interval: the refusals in the order the bounds were tried.
  TDTF03 e;
  EXPECT_TRUE(e.SetInterval(-pi, pi).empty());
  // The start 2 is below the stored end pi and is taken; the end 1 is then not above 2 and is
  // refused. The call is not undone as a whole: the interval is left as [2, pi].
  EXPECT_EQ(Texts(e.SetInterval(2, 1)), std::vector<std::string>{kEndNotAboveStartText});
  EXPECT_EQ(e.XB, 2);
  // Here both fail against [2, pi]: -5 is not above 2, and 5 is not below pi.
  EXPECT_EQ(Texts(e.SetInterval(5, -5)),
            (std::vector<std::string>{kEndNotAboveStartText, kStartNotBelowEndText}));
  EXPECT_EQ(e.XB, 2);
  EXPECT_EQ(e.XE, pi);
}

TEST_F(EngineSettings, EndNotAboveStartIsRefused) {
  dtf.SetXE(5);
  dtf.SetXB(1);
  // The bounds must differ: an end equal to the start is refused like one below it.
  EXPECT_EQ(TextOf(dtf.SetXE(1)), kEndNotAboveStartText);  // equal to XB
  EXPECT_EQ(TextOf(dtf.SetXE(-3)), kEndNotAboveStartText);
  ExpectInterval(1, 5);
}

TEST_F(EngineSettings, SettingTheStoredValueAgainIsSilentEvenWhenInvalid) {
  // Writing the fields directly bypasses the setters' checks, so code that uses the interval can
  // meet an inverted one.
  dtf.XB = 7;  // an inverted interval held in the fields
  dtf.XE = 2;
  dtf.SetXB(7);
  dtf.SetXE(2);
  ExpectInterval(7, 2);
}

TEST_F(EngineSettings, HarmonicCountFromPointCount) {
  struct Case {
    int n, nharm;
  };
  for (const Case c :
       {Case{6, 1}, Case{7, 1}, Case{8, 1}, Case{9, 2}, Case{257, 64}, Case{1001, 250}}) {
    TDTF03 e;
    ASSERT_TRUE(e.SizeHarmonics(c.n));
    // NHarm is (n - 1) div 4: 8 points give 7 div 4 = 1, 9 give 2, 257 give 64. The table has one
    // record more, for harmonic 0.
    EXPECT_EQ(e.NHarm, c.nharm) << c.n;
    EXPECT_EQ(e.HarmCount, c.nharm + 1) << c.n;
    EXPECT_EQ(e.Harm.size(), static_cast<std::size_t>(c.nharm + 1)) << c.n;
  }
}

TEST_F(EngineSettings, TableIsResizedOnlyWhenTheCountChanges) {
  ASSERT_TRUE(dtf.SizeHarmonics(257));
  // Non-zero marks, so that the clearing can be seen even though the size stays the same.
  for (auto& h : dtf.Harm) h.SSn = h.Pn = 1;
  // Kept to show that the records are not moved when the count is unchanged.
  const THarmonic* storage = dtf.Harm.data();

  ASSERT_TRUE(dtf.SizeHarmonics(260));  // still 64 harmonics: cleared in place
  EXPECT_EQ(dtf.Harm.data(), storage);
  EXPECT_EQ(dtf.Harm.size(), 65u);
  for (const auto& h : dtf.Harm) {
    EXPECT_EQ(h.SSn, 0);
    EXPECT_EQ(h.Pn, 0);
  }

  // 260 div 4 = 65, the first point count after 257 that needs a larger table.
  ASSERT_TRUE(dtf.SizeHarmonics(261));
  EXPECT_EQ(dtf.NHarm, 65);
  EXPECT_EQ(dtf.HarmCount, 66);
  EXPECT_EQ(dtf.Harm.size(), 66u);
}

TEST_F(EngineSettings, AllocationFailureLeavesTheTableAlone) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer aborts on a huge allocation";
#endif
  {
    // In mode 1 Linux grants any request, so the failure this test waits for would not come. Where
    // the file can't be read, m stays 0 and the test goes on.
    std::ifstream mode("/proc/sys/vm/overcommit_memory");
    int m = 0;
    if (mode >> m && m == 1)
      GTEST_SKIP() << "memory is overcommitted: the allocation would not fail";
  }
  ASSERT_TRUE(dtf.SizeHarmonics(9));
  dtf.Harm[1].Cn = 3;
  // About 100 GB of records.
  EXPECT_FALSE(dtf.SizeHarmonics(INT_MAX));
  // The counts must change only once the memory has been obtained; otherwise they would promise
  // 536,870,912 records while the table still holds three.
  EXPECT_EQ(dtf.NHarm, 2);
  EXPECT_EQ(dtf.HarmCount, 3);
  ASSERT_EQ(dtf.Harm.size(), 3u);
  EXPECT_EQ(dtf.Harm[1].Cn, 3);
}

TEST_F(EngineSettings, CalcCoefficientsGuards) {
  dtf.SetXB(-1);
  dtf.SetXE(1);
  // For a constant function the mean is the constant itself, so harmonic 0 must hold Bn = Cn = 2.
  // The later checks use that 2 to recognise the old table.
  const std::vector<Extended> y257(257, 2.0L);
  dtf.CalcCoefficients(y257);
  ASSERT_EQ(dtf.NHarm, 64);
  const auto before = dtf.Harm;

  // Fewer than six values: nothing changes at all.
  dtf.SetXB(-2);
  dtf.CalcCoefficients(std::vector<Extended>(5, 9.0L));
  // The count is checked before anything is stored, so even NPoints keeps its value. The table
  // still belongs to the old interval, although XB has moved.
  EXPECT_EQ(dtf.NPoints, 257);
  EXPECT_EQ(dtf.NHarm, 64);
  ASSERT_EQ(dtf.Harm.size(), before.size());
  EXPECT_EQ(dtf.Harm[0].Bn, 2);
  EXPECT_EQ(dtf.Harm[0].Cn, 2);

  // Inverted interval held in the fields: the count is taken, nothing computed.
  dtf.XB = 3;
  dtf.XE = 3;
  EXPECT_EQ(TextOf(dtf.CalcCoefficients(std::vector<Extended>(9, 1.0L))), kEndNotAboveStartText);
  // The interval is checked after NPoints is stored but before the table is sized: nine points
  // would give NHarm = 2, yet 64 remains. After this refusal NPoints and the table no longer
  // belong together.
  EXPECT_EQ(dtf.NPoints, 9);
  EXPECT_EQ(dtf.NHarm, 64);
  EXPECT_EQ(dtf.Harm[0].Bn, 2);
}

TEST_F(EngineSettings, ZeroIntervalOnFreshEngine) {
  // 0 is not below the stored end 0, but a value equal to the stored one is accepted before that
  // check.
  EXPECT_EQ(dtf.SetXB(0), std::nullopt);  // the stored values: nothing to refuse
  EXPECT_EQ(dtf.SetXE(0), std::nullopt);
  EXPECT_EQ(TextOf(dtf.CalcCoefficients(std::vector<Extended>(10, 1.0L))), kEndNotAboveStartText);
  // Ten points are enough, but the empty interval stops the call before a table is made.
  EXPECT_TRUE(dtf.Harm.empty());
  EXPECT_EQ(dtf.NHarm, 0);
  EXPECT_EQ(dtf.NPoints, 10);
}

TEST_F(EngineSettings, ReleaseEmptiesTheTable) {
  // The start is still 0 from construction, so this alone gives the valid interval [0, 1].
  dtf.SetXE(1);
  dtf.CalcCoefficients(std::vector<Extended>(9, 1.0L));
  ASSERT_FALSE(dtf.Harm.empty());
  dtf.Release();
  EXPECT_TRUE(dtf.Harm.empty());
  // A released engine can still be asked: coefficients and series read as 0, as on a fresh one.
  EXPECT_EQ(dtf.GetCn(0), 0);
  EXPECT_EQ(dtf.SeriesValue(0.5L), 0);
}

}  // namespace
