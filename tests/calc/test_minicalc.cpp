// The calculator: results, reading order and the failure table.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "calc/minicalc.h"
#include "common/dialog_fixture.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::calc;

namespace {

// An edit box that counts how often its text was read.
class CountingEdit : public TPlainEdit {
 public:
  using TPlainEdit::TPlainEdit;
  // Counts before handing on to the base class, so the text is the same as from a plain edit box.
  std::string Text() const override {
    ++reads;
    return TPlainEdit::Text();
  }
  // Mutable because Text() is const; a test that reuses the boxes must zero it to count afresh.
  mutable int reads = 0;
};

using TCalcOp = std::function<void(IEdit&, IEdit&, IEdit&, IDialogs&)>;

// The base fixture sets ',' as the decimal separator: "2,25" is a number in these tests, while
// "1.5" is unreadable.
class Calculator : public DialogTest {
 protected:
  // The result starts as "old", so a call that leaves it alone can be told from one that writes or
  // empties it.
  CountingEdit op1{"0"}, op2{"1"}, res{"old"};

  void Set(const char* a, const char* b) {
    op1.SetText(a);
    op2.SetText(b);
  }
};

TEST_F(Calculator, ShippedOperandsAndSimpleResults) {
  struct Case {
    TCalcOp op;
    const char* a;
    const char* b;
    const char* result;
  };
  // The extreme rows probe the range of the 80-bit type, whose largest value is about 1.19E4932.
  // 1E-4000 squared is 1E-8000, too small to hold, and must give 0; 1E2000 squared is 1E4000,
  // which still fits. The blanks around 1E4932 show that padding is accepted.
  const Case cases[] = {
      {CalcAdd, "0", "1", "1"},
      {CalcSubtract, "0", "1", "-1"},
      {CalcMultiply, "0", "1", "0"},
      {CalcDivide, "0", "1", "0"},
      {CalcDivide, "1", "3", "0,333333333333333"},
      {CalcSubtract, "1", "3", "-2"},  // operand order Op1 then Op2
      {CalcDivide, "3", "-2", "-1,5"},
      {CalcMultiply, "1E-4000", "1E-4000", "0"},  // underflow is no failure
      {CalcAdd, " 1E4932", "-1E4932 ", "0"},
      {CalcMultiply, "1E2000", "1E2000", "1E4000"},
  };
  // No boxes are taken here, so a message shown by one of these operations stays in the log and
  // fails the test in TearDown.
  for (const Case& c : cases) {
    Set(c.a, c.b);
    c.op(op1, op2, res, dialogs);
    EXPECT_EQ(res.Text(), c.result) << c.a << " , " << c.b;
  }
}

TEST_F(Calculator, FailingOperationReportsAndEmptiesTheResult) {
  struct Case {
    TCalcOp op;
    const char* a;
    const char* b;
    const char* message;
    // Addition empties the result before its message appears, the other three operations only
    // after it.
    bool emptiedBeforeMessage;
  };
  // Each overflow row has operands that fit but a result that does not: 1E4932 + 1E4932 is 2E4932,
  // and 1E4000 squared is 1E8000.
  const Case cases[] = {
      {CalcAdd, "1E4932", "1E4932", "Ошибка вычисления при суммировании", true},
      {CalcSubtract, "-1E4932", "1E4932", "Ошибка вычисления при вычитании", false},
      {CalcMultiply, "1E4000", "1E4000", "Ошибка вычисления при умножении", false},
      {CalcDivide, "1", "0", "Ошибка вычисления при делении", false},
      {CalcDivide, "0", "0", "Ошибка вычисления при делении", false},
      {CalcDivide, "-1", "-0", "Ошибка вычисления при делении", false},
  };
  std::string resultWhileShown;
  // The hook samples the result box while the message is up, the only moment at which the two
  // orders of emptying differ.
  dialogs.onShow = [&](const TShownBox&) { resultWhileShown = res.Text(); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Set(c.a, c.b);
    // The previous case left the box empty; without refilling it, emptying could not be seen.
    res.SetText("old");
    c.op(op1, op2, res, dialogs);
    EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Info(c.message)});
    EXPECT_EQ(resultWhileShown, c.emptiedBeforeMessage ? "" : "old");
    EXPECT_EQ(res.Text(), "");
    EXPECT_EQ(op1.Text(), c.a);
    EXPECT_EQ(op2.Text(), c.b);
    // The window colour shows that a failed calculation is not blamed on an operand; cream is for
    // text that cannot be read.
    EXPECT_EQ(op1.Color(), TEditColor::Window);
    EXPECT_EQ(op2.Color(), TEditColor::Window);
  }
}

TEST_F(Calculator, UnreadableOperandStopsBeforeTheNext) {
  for (const TCalcOp& op :
       {TCalcOp(CalcAdd), TCalcOp(CalcSubtract), TCalcOp(CalcMultiply), TCalcOp(CalcDivide)}) {
    // Op1 cannot be read: Op2 is never looked at.
    Set("1.5", "2");
    // The second half of the loop body reads both operands, so the counts of the previous
    // operation must go.
    op1.reads = op2.reads = 0;
    op(op1, op2, res, dialogs);
    EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Plain(kNotANumberText)});
    EXPECT_EQ(op1.Color(), TEditColor::Cream);
    EXPECT_EQ(op2.reads, 0);
    EXPECT_EQ(res.Text(), "old");

    // Op1 fine, Op2 not: Op1 gets the window colour back, Op2 turns cream.
    Set("1", "x");
    op(op1, op2, res, dialogs);
    EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Plain(kNotANumberText)});
    EXPECT_EQ(op1.Color(), TEditColor::Window);
    EXPECT_EQ(op2.Color(), TEditColor::Cream);
    EXPECT_EQ(res.Text(), "old");
    // Otherwise the cream would carry over to the next operation, and its check for a cream Op2
    // would pass even if it set no colour.
    op2.SetColor(TEditColor::Window);
  }
}

TEST_F(Calculator, FunctionResults) {
  struct Case {
    int k;
    const char* a;
    const char* b;
    const char* result;
  };
  // The index picks the item of the function list: item 2 with 2 and 10 gives 1024, item 1 with
  // 2,25 gives 1,5.
  const Case cases[] = {
      {2, "2", "10", "1024"},   // Power uses Op2
      {0, "3", "1", "9"},       // Квадрат
      {19, "0", "1", "INF"},    // ArcSec of 0: a special result, no failure
      {1, "2,25", "1", "1,5"},  // Корень
      {6, "1000", "7", "3"},    // Log10 ignores Op2
  };
  for (const Case& c : cases) {
    Set(c.a, c.b);
    CalcFunction(c.k, op1, op2, res, dialogs);
    EXPECT_EQ(res.Text(), c.result) << "item " << c.k;
  }
}

TEST_F(Calculator, FailingFunctionReportsAfterwardsEmpties) {
  std::string resultWhileShown;
  dialogs.onShow = [&](const TShownBox&) { resultWhileShown = res.Text(); };
  // All three share one message, whatever the function; only the argument makes them fail.
  for (auto [k, a] : {std::pair{1, "-1"}, std::pair{4, "0"}, std::pair{4, "-1"}}) {
    Set(a, "1");
    res.SetText("old");
    CalcFunction(k, op1, op2, res, dialogs);
    EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Info("Ошибка вычисления функции")}) << k;
    EXPECT_EQ(resultWhileShown, "old");
    EXPECT_EQ(res.Text(), "");
  }
}

TEST_F(Calculator, FunctionReadsBothOperandsAlways) {
  Set("3", "abc");
  CalcFunction(0, op1, op2, res, dialogs);  // Квадрат needs only Op1, Op2 is still read
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Plain(kNotANumberText)});
  EXPECT_EQ(op2.Color(), TEditColor::Cream);
  EXPECT_EQ(res.Text(), "old");
}

TEST_F(Calculator, FunctionIndexOutsideTheList) {
  // No item selected: nothing at all, not even reading the operands.
  Set("bad", "bad");
  CalcFunction(-1, op1, op2, res, dialogs);
  // The counts start at 0 with the new fixture and only grow, so a sum of 0 means neither box was
  // read.
  EXPECT_EQ(op1.reads + op2.reads, 0);
  EXPECT_EQ(op1.Color(), TEditColor::Window);
  EXPECT_EQ(res.Text(), "old");

  // Above the list: both operands are read, nothing is computed.
  Set("2", "3");
  CalcFunction(30, op1, op2, res, dialogs);
  // How often a box is read is left open; only that it is read matters.
  EXPECT_GT(op1.reads, 0);
  EXPECT_GT(op2.reads, 0);
  EXPECT_EQ(res.Text(), "old");

  // Even with no function to compute, an unreadable operand is reported: reading comes before the
  // upper bound takes effect.
  Set("2", "bad");
  CalcFunction(30, op1, op2, res, dialogs);
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Plain(kNotANumberText)});
  EXPECT_EQ(res.Text(), "old");
}

// The blanks differ from item to item and are part of the text, so trimming or aligning the items
// breaks this test.
TEST(CalculatorList, ItemTextsKeepTheirBlanks) {
  EXPECT_STREQ(kCalcFuncItemTexts[0], " Квадрат (Op1)");
  EXPECT_STREQ(kCalcFuncItemTexts[1], " Корень (Op1) ");
  EXPECT_STREQ(kCalcFuncItemTexts[2], " Power (Op1, Op2)");
  EXPECT_STREQ(kCalcFuncItemTexts[8], " DegToRad  (Op1) ");
  EXPECT_STREQ(kCalcFuncItemTexts[11], "  ArcSin (Op1)");
  EXPECT_STREQ(kCalcFuncItemTexts[19], " ArcSec (Op1)");
  EXPECT_STREQ(kCalcFuncItemTexts[29], " ArcSecH (Op1)");
}

}  // namespace
