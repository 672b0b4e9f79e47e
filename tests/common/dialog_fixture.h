// A fixture with scripted dialogs, handed to what a test calls: every box a test does not take and
// check with TakeBoxes() fails the test, as does a question or file dialog that
// has no scripted answer.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "numtext/numtext.h"
#include "base/dialogs.h"

using namespace fa::base;
using namespace fa::numtext;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prevSep_ = DecimalSeparator();
    SetDecimalSeparator(',');
    dialogs.onFault = [](const std::string& why) { ADD_FAILURE() << why; };
  }
  void TearDown() override {
    SetDecimalSeparator(prevSep_);
    for (const auto& b : dialogs.log)
      ADD_FAILURE() << "unexpected " << KindName(b.kind) << " box: " << b.text;
    EXPECT_TRUE(dialogs.yesNoAnswers.empty()) << "scripted answers left over";
    EXPECT_TRUE(dialogs.saveAnswers.empty()) << "scripted file names left over";
    EXPECT_TRUE(dialogs.openAnswers.empty()) << "scripted files to open left over";
  }
  // The boxes shown since the last call, in order; the log is emptied.
  std::vector<TShownBox> TakeBoxes() {
    auto v = std::move(dialogs.log);
    dialogs.log.clear();
    return v;
  }
  static TShownBox Info(std::string t) { return {TShownBox::Kind::Information, std::move(t)}; }
  static TShownBox Error(std::string t) { return {TShownBox::Kind::Error, std::move(t)}; }
  static TShownBox Plain(std::string t) { return {TShownBox::Kind::Plain, std::move(t)}; }
  static TShownBox Question(std::string t) { return {TShownBox::Kind::Question, std::move(t)}; }

  ScriptedDialogs dialogs;

 private:
  char prevSep_ = '.';
};

// gtest finds PrintTo by argument-dependent lookup: it lives beside TShownBox.
namespace fa::base {
inline void PrintTo(const TShownBox& b, std::ostream* os) {
  *os << KindName(b.kind) << ": \"" << b.text << "\"";
}
}  // namespace fa::base
