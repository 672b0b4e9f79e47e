// Messages as values: a catalogue text completed with its arguments, and a
// box raised from its identifier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/dialogs.h"
#include "base/texts.h"

using namespace fa::base;

namespace {

TEST(Messages, FormatTextPutsEachArgumentWhereItsNumberStands) {
  struct TCase {
    const char* text;
    std::vector<std::string> args;
    const char* expected;
  };
  const TCase cases[] = {
      {"no arguments", {}, "no arguments"},
      {"x = %1", {"0,5"}, "x = 0,5"},
      {"%2 then %1", {"a", "b"}, "b then a"},
      {"%1 and %1", {"a"}, "a and a"},
      // A % before anything but 1..9 is itself, so is one whose argument is missing.
      {"= %1(%)", {"12,5"}, "= 12,5(%)"},
      {"100% %0 %", {}, "100% %0 %"},
      {"%1 %2", {"a"}, "a %2"},
      // Arguments the text does not name follow it in order.
      {"file: \r\n", {"a.txt"}, "file: \r\na.txt"},
      {"%2:", {"a", "b", "c"}, "b:ac"},
      // An argument is not read as a text: its own %1 stays.
      {"%1!", {"%1%2"}, "%1%2!"},
  };
  for (const TCase& c : cases) EXPECT_EQ(FormatText(c.text, c.args), c.expected) << c.text;
}

TEST(Messages, RaisedMessageIsShownWithItsCatalogueText) {
  const TMessage m = MakeMessage(MsgKind::Error, TBaseText::FileSaveError, {"/tmp/x.txt"});
  EXPECT_EQ(m.Id, MessageId(TBaseText::FileSaveError));
  EXPECT_NE(m.Id, MessageId(TBaseText::Cancelled));
  EXPECT_EQ(MessageText(m), std::string(kFileSaveErrorText) + "/tmp/x.txt");

  ScriptedDialogs dialogs;
  dialogs.Raise(m);
  dialogs.Raise(MakeMessage(MsgKind::Plain, TBaseText::Cancelled));
  EXPECT_EQ(dialogs.log, (std::vector<TShownBox>{{TShownBox::Kind::Error,
                                                  kFileSaveErrorText + std::string("/tmp/x.txt")},
                                                 {TShownBox::Kind::Plain, kCancelledText}}));
  // No catalogue: no text.
  EXPECT_EQ(MessageText(TMessage{}), "");
}

}  // namespace
