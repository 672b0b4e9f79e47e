// Point arrays: shared storage, borrowed points copied on the first write, and
// the memory of large arrays.
#include "base/types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace fa::base;

namespace {

std::vector<TGraphPoint> PointsOf(const TGraphArr& a) { return {a.begin(), a.end()}; }

TEST(GraphArr, ResizeKeepsPointsAndZeroesNewOnes) {
  TGraphArr a(2);
  a[0] = {1, 2};
  a[1] = {3, 4};
  TGraphArr held = a;
  a.resize(3);  // held elsewhere: new storage
  EXPECT_FALSE(a.sharesWith(held));
  EXPECT_EQ(PointsOf(a), (std::vector<TGraphPoint>{{1, 2}, {3, 4}, {0, 0}}));
  EXPECT_EQ(PointsOf(held), (std::vector<TGraphPoint>{{1, 2}, {3, 4}}));
  a.resize(4);  // the only holder: in place
  EXPECT_EQ(a[3], (TGraphPoint{0, 0}));
  a.resizeForOverwrite(5);
  EXPECT_EQ(a.size(), 5u);
  a.resize(0);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.useCount(), 0);
}

TEST(GraphArr, BorrowedPointsAreCopiedOnTheFirstWriteForEveryHolder) {
  std::vector<TGraphPoint> owner = {{1, 10}, {2, 20}, {3, 30}};
  TGraphArr shown;
  shown.Borrow(owner.data(), owner.size());
  const TGraphArr& reader = shown;
  EXPECT_EQ(reader.data(), owner.data()) << "reading does not copy";
  TGraphArr panel = shown;  // a second holder, as a graph panel keeps it
  panel[1].Y = -1;          // writing copies first, for both holders
  EXPECT_FALSE(shown.borrows());
  EXPECT_TRUE(panel.sharesWith(shown));
  EXPECT_EQ(owner[1].Y, 20) << "the owner's points are never written";
  EXPECT_EQ(shown[1].Y, -1);

  // The owner lets go: the other holders keep the points it had.
  TGraphArr again;
  again.Borrow(owner.data(), owner.size());
  TGraphArr kept = again;
  again.Detach();
  owner[0] = {-5, -5};
  EXPECT_EQ(kept[0], (TGraphPoint{1, 10}));

  // Resizing a borrowed array copies what it keeps.
  TGraphArr grown;
  grown.Borrow(owner.data(), owner.size());
  grown.resize(4);
  EXPECT_EQ(PointsOf(grown), (std::vector<TGraphPoint>{{-5, -5}, {2, 20}, {3, 30}, {0, 0}}));
}

TEST(BigMemory, LargeBlocksAreAlignedForHugePagesAndUsable) {
  for (const std::size_t size :
       {std::size_t{100}, kBigBlockBytes - 1, kBigBlockBytes, std::size_t{9} << 20}) {
    auto* p = static_cast<unsigned char*>(AllocateBig(size));
    ASSERT_NE(p, nullptr);
    if (size >= kBigBlockBytes) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % (std::size_t{2} << 20), 0u);
    }
    p[0] = 1;
    p[size - 1] = 2;
    FreeBig(p, size);
  }
  // Arrays sized without values are not written first; with values they are.
  TD1ArrExt y(1000, 2.5L);
  EXPECT_EQ(y[999], 2.5L);
  TD1ArrT t;
  t.resize(3);
  t[2] = {1, 1};
  EXPECT_EQ(t.size(), 3u);
}

}  // namespace
