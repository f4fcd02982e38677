// The settings dialog's connection pages as a player meets them: keys typed into the edit,
// Return or a click on the buttons, the name's length limit, and an address the check
// refuses keeping the page open with its refusal line.
#include "platform/settings_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/net/direct_address.h"

namespace qx {
namespace {

using Page = platform::SettingsDialog::Page;

QApplication& App() {
  static int argc = 1;
  static char name[] = "settings_dialog_test";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = new QApplication(argc, argv);  // kept to the end of the process
  return *app;
}

// Runs Player against the page once it is open (inside its modal loop).
void WhenOpen(std::function<void()> player) {
  QTimer::singleShot(0, [player = std::move(player)] {
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    player();
  });
}

QLineEdit* EditOf(platform::SettingsDialog& d, Page page) {
  return static_cast<QLineEdit*>(d.Edit(page));
}

TEST(SettingsDialog, TheNamePageTakesWhatIsTypedUpToThirtyCharacters) {
  App();
  struct TCase {
    const char* What;
    std::string Typed;
    std::string Kept;
  };
  const std::string forty(40, 'k');
  for (const TCase& c :
       {TCase{"a name", "Ken", "Ken"}, TCase{"forty letters", forty, forty.substr(0, 30)},
        TCase{"nothing typed", "", ""}}) {
    platform::SettingsDialog dialog("qxz", nullptr);
    WhenOpen([&] {
      QLineEdit* edit = EditOf(dialog, Page::kLoginName);
      EXPECT_EQ(edit->text().toStdString(), "Old") << c.What;
      QTest::keyClick(edit, Qt::Key_Backspace);  // the old name is selected: it goes
      QTest::keyClicks(edit, QString::fromStdString(c.Typed));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    const std::optional<std::string> name = dialog.AskLoginName("Old");
    ASSERT_TRUE(name.has_value()) << c.What;
    EXPECT_EQ(*name, c.Kept) << c.What;
  }
}

TEST(SettingsDialog, QuittingAPageAnswersNothing) {
  App();
  platform::SettingsDialog dialog("qxz", nullptr);
  WhenOpen([&] { QTest::mouseClick(dialog.CancelButton(Page::kLoginName), Qt::LeftButton); });
  EXPECT_FALSE(dialog.AskLoginName("Old").has_value());
  WhenOpen([&] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
  EXPECT_FALSE(dialog.AskDirectAddress("127.0.0.1", {}).has_value());
}

TEST(SettingsDialog, TheAddressPageKeepsARefusedAddressOpen) {
  App();
  platform::SettingsDialog dialog("qxz", nullptr);
  const auto valid = [](std::string_view text) { return ParseDirectAddress(text).has_value(); };
  bool refused_shown = false;
  WhenOpen([&] {
    QLineEdit* edit = EditOf(dialog, Page::kDirectAddress);
    EXPECT_EQ(edit->text().toStdString(), "127.0.0.1");
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "300.1.2.3");
    QTest::mouseClick(dialog.ConfirmButton(Page::kDirectAddress), Qt::LeftButton);
    refused_shown = dialog.RefusalLine()->isVisible();
    EXPECT_NE(QApplication::activeModalWidget(), nullptr) << "the page stays";
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "10.0.0.2:6000");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  const std::optional<std::string> address = dialog.AskDirectAddress("127.0.0.1", valid);
  EXPECT_TRUE(refused_shown);
  ASSERT_TRUE(address.has_value());
  EXPECT_EQ(*address, "10.0.0.2:6000");
}

}  // namespace
}  // namespace qx
