// Dialogs answered by policy or presenter, and always logged.
#include "platform/window/dialogs.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/log.h"

namespace platform {
namespace {

// The log sink, policy and presenter are global settings, so TearDown clears all three to keep one
// test's settings out of the next.
class DialogsTest : public ::testing::Test {
 protected:
  std::vector<std::string> lines;
  void SetUp() override {
    SetLogSink([this](std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override {
    SetLogSink({});
    SetDialogPolicy(std::nullopt);
    SetDialogPresenter({});
  }
};

// While a policy is set, the presenter is never called and AskOkCancel is true only for Ok. Each
// dialog writes one log line holding DIALOG, the text and the answer.
TEST_F(DialogsTest, PolicyAnswersAndWinsOverThePresenter) {
  int shown = 0;
  SetDialogPresenter([&](std::string_view, std::string_view, bool) {
    ++shown;
    return DialogAnswer::Ok;
  });
  SetDialogPolicy(DialogAnswer::Cancel);
  EXPECT_FALSE(AskOkCancel("Включить тени?"));
  SetDialogPolicy(DialogAnswer::Ok);
  EXPECT_TRUE(AskOkCancel("Включить тени?"));
  EXPECT_EQ(shown, 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("DIALOG"), std::string::npos);
  EXPECT_NE(lines[0].find("Включить тени?"), std::string::npos);
  EXPECT_NE(lines[0].find("Cancel"), std::string::npos);
}

// Without a policy the presenter gets text, caption and a question flag, which is false for
// ShowMessage and true for AskOkCancel. Three dialogs give three log lines.
TEST_F(DialogsTest, PresenterShowsWhenThereIsNoPolicy) {
  std::string seen;
  SetDialogPresenter([&](std::string_view text, std::string_view caption, bool question) {
    seen = std::string(caption) + "|" + std::string(text) + (question ? "?" : "!");
    return DialogAnswer::Cancel;
  });
  ShowMessage("Ошибки!!!", "Ошибки!!!");
  EXPECT_EQ(seen, "Ошибки!!!|Ошибки!!!!");
  EXPECT_FALSE(AskOkCancel("q", "c"));
  SetDialogPresenter({});
  EXPECT_TRUE(AskOkCancel("q", "c"));  // no window, no policy: OK
  EXPECT_EQ(lines.size(), 3u);
}

// Only the lowercase words ok and cancel are tested; any other word throws invalid_argument.
TEST_F(DialogsTest, PolicyTextIsParsed) {
  EXPECT_EQ(ParseDialogAnswer("ok"), DialogAnswer::Ok);
  EXPECT_EQ(ParseDialogAnswer("cancel"), DialogAnswer::Cancel);
  EXPECT_THROW(ParseDialogAnswer("yes"), std::invalid_argument);
}

}  // namespace
}  // namespace platform
