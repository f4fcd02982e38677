// The settings dialog's connection pages as a player meets them: keys typed into the edit,
// Return or a click on the buttons, the name's length limit, and an address the check
// refuses keeping the page open with its refusal line; the lobby's room list (an empty
// lobby, a locked room, a refused password, no room selected, a list given while it is open)
// and room creation (the sizes offered, the lock and its password).
#include "platform/settings_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/net/direct_address.h"
#include "platform/support/event_wait.h"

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
  const auto valid = [](std::string_view text) { return ParseDirectAddress(text).ok(); };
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

constexpr char kLockedRoom[] = "鍵";
constexpr char kOpenRoom[] = "空";
constexpr char kRightPass[] = "kagi77";
constexpr char kRefusalNote[] = "パスワードが違います";

const std::vector<platform::RoomRowTexts> kTwoRooms = {
    {"hosty のへや Lv1", "1/2", kLockedRoom},
    {"openy のへや Lv3", "1/2", kOpenRoom},
};

QTableWidget* GridOf(platform::SettingsDialog& d) {
  return static_cast<QTableWidget*>(d.RoomGrid());
}

using platform::RoomCheck;

RoomCheck Taken() {
  return {};
}

RoomCheck Refused(const char* note) {
  return {RoomCheck::State::kRefused, note};
}

TEST(SettingsDialog, AnEmptyLobbySaysSoAndCannotEnter) {
  App();
  platform::SettingsDialog dialog("qxz", nullptr);
  bool checked = false;
  WhenOpen([&] {
    QTableWidget* grid = GridOf(dialog);
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text().toStdString(), "（部屋が作成されていません）");
    EXPECT_FALSE(dialog.ConfirmButton(Page::kRoomSelect)->isEnabled());
    QTest::mouseClick(dialog.ConfirmButton(Page::kRoomSelect), Qt::LeftButton);
    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
  });
  const auto answer = dialog.AskRoomSelect({}, [&](const platform::RoomChoiceAnswer&) {
    checked = true;
    return Taken();
  });
  EXPECT_FALSE(answer.has_value());
  EXPECT_FALSE(checked) << "a disabled button asks nothing";
}

// Where a picture's dark pixels (text) lie across columns first..last of rows top..bottom: the
// first and last column that holds one, or -1 for both when none does.
struct TInk {
  int First = -1;
  int Last = -1;
};
TInk InkAcross(const QImage& picture, int first, int last, int top, int bottom) {
  constexpr int kInkGray = 96;  // text is drawn near black; backgrounds and dividers are light
  TInk ink;
  for (int x = first; x <= last; ++x) {
    for (int y = top; y <= bottom; ++y) {
      if (qGray(picture.pixel(x, y)) < kInkGray) {
        ink.First = ink.First < 0 ? x : ink.First;
        ink.Last = x;
        break;
      }
    }
  }
  return ink;
}

// The room list's short columns, the room's size and its lock, show their headers with room on
// both sides and their values whole: the text as drawn stays clear of the column's dividers (a
// bare fit drew "人数" against them).
TEST(SettingsDialog, TheRoomListsShortColumnsShowHeadersAndValuesWithRoomAround) {
  App();
  constexpr int kSizeColumn = 1;
  constexpr int kLockColumn = 2;
  constexpr int kUnselectedRow = 1;  // drawn dark on light, as the header is
  constexpr int kClearPixels = 4;
  platform::SettingsDialog dialog("qxz", nullptr);
  bool looked = false;
  WhenOpen([&] {
    QTableWidget* grid = GridOf(dialog);
    QHeaderView* header = grid->horizontalHeader();
    const QImage heads = header->grab().toImage();
    const QImage cells = grid->viewport()->grab().toImage();
    for (const int column : {kSizeColumn, kLockColumn}) {
      const QString title = grid->horizontalHeaderItem(column)->text();
      SCOPED_TRACE(title.toStdString());
      // Inside the section's dividers (one pixel at each end).
      const int left = header->sectionViewportPosition(column) + 1;
      const int right = header->sectionViewportPosition(column) + header->sectionSize(column) - 2;
      const TInk head = InkAcross(heads, left, right, 0, heads.height() - 1);
      ASSERT_GE(head.First, 0) << "no header text drawn";
      EXPECT_GE(head.First - left, kClearPixels);
      EXPECT_GE(right - head.Last, kClearPixels);
      const QRect cell = grid->visualItemRect(grid->item(kUnselectedRow, column));
      const TInk value =
          InkAcross(cells, cell.left() + 1, cell.right() - 1, cell.top(), cell.bottom());
      ASSERT_GE(value.First, 0) << "no value drawn";
      EXPECT_GT(value.First, cell.left() + 1);  // values start at the cell's own margin
      EXPECT_GE(cell.right() - 1 - value.Last, kClearPixels);
    }
    looked = true;
    QApplication::activeModalWidget()->close();
  });
  dialog.AskRoomSelect(
      {{"あかね のへや Lv12", "2/2", "鍵", "a"}, {"Pierre のへや Lv30", "8/8", "満", "b"}},
      [](const platform::RoomChoiceAnswer&) { return std::string(); });
  EXPECT_TRUE(looked);
}

TEST(SettingsDialog, AWrongPasswordKeepsTheRoomListOpenWithTheNote) {
  App();
  platform::SettingsDialog dialog("qxz", nullptr);
  std::vector<platform::RoomChoiceAnswer> asked;
  bool refused_shown = false;
  bool open_room_password_closed = false;
  WhenOpen([&] {
    QTableWidget* grid = GridOf(dialog);
    QLineEdit* password = EditOf(dialog, Page::kRoomSelect);
    grid->selectRow(1);
    open_room_password_closed = !password->isEnabled();
    grid->selectRow(0);
    ASSERT_TRUE(password->isEnabled()) << "a locked room takes a password";
    QTest::keyClicks(password, "wrong");
    QTest::mouseClick(dialog.ConfirmButton(Page::kRoomSelect), Qt::LeftButton);
    refused_shown = dialog.RefusalLine()->isVisible();
    EXPECT_NE(QApplication::activeModalWidget(), nullptr) << "the page stays";
    password->selectAll();
    QTest::keyClick(password, Qt::Key_Backspace);
    QTest::keyClicks(password, kRightPass);
    QTest::mouseClick(dialog.ConfirmButton(Page::kRoomSelect), Qt::LeftButton);
  });
  const auto answer =
      dialog.AskRoomSelect(kTwoRooms, [&](const platform::RoomChoiceAnswer& choice) {
        asked.push_back(choice);
        return choice.password == kRightPass ? Taken() : Refused(kRefusalNote);
      });
  EXPECT_TRUE(open_room_password_closed) << "an open room takes no password";
  EXPECT_TRUE(refused_shown);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].row, 0);
  EXPECT_EQ(asked[0].password, "wrong");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->row, 0);
  EXPECT_EQ(answer->password, kRightPass);
  // The next showing never keeps the password typed for the last room.
  WhenOpen([&] {
    EXPECT_TRUE(EditOf(dialog, Page::kRoomSelect)->text().isEmpty());
    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
  });
  dialog.AskRoomSelect(kTwoRooms, [](const platform::RoomChoiceAnswer&) { return Taken(); });
}

TEST(SettingsDialog, EnteringWithNoRoomSelectedAsksWithNoRow) {
  App();
  platform::SettingsDialog dialog("qxz", nullptr);
  std::vector<int> rows;
  WhenOpen([&] {
    GridOf(dialog)->setCurrentCell(-1, -1);
    QTest::mouseClick(dialog.ConfirmButton(Page::kRoomSelect), Qt::LeftButton);
    EXPECT_NE(QApplication::activeModalWidget(), nullptr) << "the page stays";
    QTest::mouseClick(dialog.CancelButton(Page::kRoomSelect), Qt::LeftButton);
  });
  const auto answer = dialog.AskRoomSelect(kTwoRooms, [&](const platform::RoomChoiceAnswer& c) {
    rows.push_back(c.row);
    return c.row < 0 ? Refused(kRefusalNote) : Taken();
  });
  EXPECT_FALSE(answer.has_value());
  EXPECT_EQ(rows, std::vector<int>{-1});
}

// A check whose answer is on its way holds the page: its note shows, the grid, the password
// and "入室" wait, and the page asks again at its ticks with the same choice. A refusal gives
// them back with the password kept; a later taking closes the page with the choice; "やめる"
// closes it while it waits.
TEST(SettingsDialog, ACheckOnItsWayHoldsThePageUntilItsAnswer) {
  App();
  constexpr char kWaitNote[] = "問い合わせています";
  enum class TEnd { kRefused, kTaken, kCancelled };
  struct TCase {
    const char* What;
    TEnd End;
  };
  for (const TCase& c : {TCase{"refused", TEnd::kRefused}, TCase{"taken", TEnd::kTaken},
                         TCase{"cancelled", TEnd::kCancelled}}) {
    SCOPED_TRACE(c.What);
    platform::SettingsDialog dialog("qxz", nullptr);
    std::vector<platform::RoomChoiceAnswer> asked;
    bool answered = false;
    WhenOpen([&] {
      QTableWidget* grid = GridOf(dialog);
      QLineEdit* password = EditOf(dialog, Page::kRoomSelect);
      QWidget* enter = dialog.ConfirmButton(Page::kRoomSelect);
      const auto line = [&] { return static_cast<QLabel*>(dialog.RefusalLine()); };
      grid->selectRow(0);
      QTest::keyClicks(password, kRightPass);
      QTest::mouseClick(enter, Qt::LeftButton);
      EXPECT_TRUE(line()->isVisible());
      EXPECT_EQ(line()->text().toStdString(), kWaitNote);
      EXPECT_FALSE(grid->isEnabled());
      EXPECT_FALSE(password->isEnabled());
      EXPECT_FALSE(enter->isEnabled());
      EXPECT_TRUE(qxtest::WaitFor([&] { return asked.size() >= 3; })) << "asked at its ticks";
      if (c.End == TEnd::kCancelled) {
        QTest::mouseClick(dialog.CancelButton(Page::kRoomSelect), Qt::LeftButton);
        return;
      }
      answered = true;
      if (c.End == TEnd::kTaken) {
        return;  // the page closes at its next tick
      }
      ASSERT_TRUE(qxtest::WaitFor([&] { return line()->text().toStdString() == kRefusalNote; }));
      EXPECT_TRUE(grid->isEnabled());
      EXPECT_TRUE(password->isEnabled());
      EXPECT_EQ(password->text().toStdString(), kRightPass) << "kept for a second try";
      EXPECT_TRUE(enter->isEnabled());
      QTest::mouseClick(dialog.CancelButton(Page::kRoomSelect), Qt::LeftButton);
    });
    const std::optional<platform::RoomChoiceAnswer> answer =
        dialog.AskRoomSelect(kTwoRooms, [&](const platform::RoomChoiceAnswer& choice) {
          asked.push_back(choice);
          if (!answered) {
            return RoomCheck{RoomCheck::State::kWaiting, kWaitNote};
          }
          return c.End == TEnd::kTaken ? Taken() : Refused(kRefusalNote);
        });
    for (const platform::RoomChoiceAnswer& choice : asked) {
      EXPECT_EQ(choice.row, 0);
      EXPECT_EQ(choice.password, kRightPass);
    }
    EXPECT_EQ(answer.has_value(), c.End == TEnd::kTaken);
  }
}

// A list given while the room page is open: the room chosen stays chosen (with the password
// typed while it stays locked) wherever it moved; a room that went leaves no row selected; a
// first list selects its first room; no rooms close "入室".
TEST(SettingsDialog, AListGivenWhileOpenKeepsTheChosenRoomOnlyWhileItIsListed) {
  App();
  const platform::RoomRowTexts akane{"akane のへや Lv1", "1/2", kLockedRoom, "11"};
  const platform::RoomRowTexts akane_opened{"akane のへや Lv1", "1/2", kOpenRoom, "11"};
  const platform::RoomRowTexts pierre{"pierre のへや Lv3", "1/2", kOpenRoom, "12"};
  const platform::RoomRowTexts mika{"mika のへや Lv2", "1/2", kOpenRoom, "13"};
  constexpr int kNone = -1;
  struct TCase {
    const char* What;
    std::vector<platform::RoomRowTexts> Before;
    int Chosen;  // the row the player selects before the new list (kNone: leaves it)
    std::vector<platform::RoomRowTexts> After;
    int Selected;              // the row selected after it
    std::string PasswordKept;  // the password edit's text after it
    bool CanEnter;
  };
  for (const TCase& c : {
           TCase{"the chosen room moved down",
                 {akane, pierre},
                 0,
                 {mika, akane, pierre},
                 1,
                 kRightPass,
                 true},
           TCase{"the chosen room went", {akane, pierre}, 0, {pierre, mika}, kNone, "", true},
           TCase{"the chosen room was opened", {akane}, 0, {akane_opened}, 0, "", true},
           TCase{"a first list", {}, kNone, {pierre, mika}, 0, "", true},
           TCase{"every room went", {akane, pierre}, 0, {}, kNone, "", false},
       }) {
    platform::SettingsDialog dialog("qxz", nullptr);
    std::optional<std::vector<platform::RoomRowTexts>> pending;
    int selected = kNone - 1;
    std::string password;
    bool can_enter = !c.CanEnter;
    WhenOpen([&] {
      QTableWidget* grid = GridOf(dialog);
      QLineEdit* edit = EditOf(dialog, Page::kRoomSelect);
      if (c.Chosen != kNone) {
        grid->selectRow(c.Chosen);
        QTest::keyClicks(edit, kRightPass);
      }
      pending = c.After;
      const bool taken = qxtest::WaitFor([&] { return !pending.has_value(); });
      EXPECT_TRUE(taken) << c.What << ": asked within the page's ticks";
      const QList<QTableWidgetItem*> items = grid->selectedItems();
      selected = items.isEmpty() ? kNone : items.front()->row();
      password = edit->text().toStdString();
      can_enter = dialog.ConfirmButton(Page::kRoomSelect)->isEnabled();
      QTest::mouseClick(dialog.CancelButton(Page::kRoomSelect), Qt::LeftButton);
    });
    dialog.AskRoomSelect(
        c.Before, [](const platform::RoomChoiceAnswer&) { return Taken(); },
        [&]() { return std::exchange(pending, std::nullopt); });
    EXPECT_EQ(selected, c.Selected) << c.What;
    EXPECT_EQ(password, c.PasswordKept) << c.What;
    EXPECT_EQ(can_enter, c.CanEnter) << c.What;
  }
}

TEST(SettingsDialog, TheRoomCreatePageOffersTwoToFourAndALockedPassword) {
  App();
  struct TCase {
    const char* What;
    int SizeTyped;
    bool Lock;
    const char* Typed;
    int Size;
    std::string Password;
  };
  for (const TCase& c : {TCase{"open, two", 2, false, "abc", 2, ""},
                         TCase{"locked, four", 4, true, kRightPass, 4, kRightPass},
                         TCase{"eight asked", 8, true, "abc", 4, "abc"},
                         TCase{"over eight letters", 3, true, "abcdefghij", 3, "abcdefgh"},
                         TCase{"no kana", 2, true, "かぎ", 2, ""}}) {
    platform::SettingsDialog dialog("qxz", nullptr);
    bool password_closed_at_first = false;
    WhenOpen([&] {
      auto* size = static_cast<QSpinBox*>(dialog.RoomMaxBox());
      auto* lock = static_cast<QCheckBox*>(dialog.LockBox());
      QLineEdit* password = EditOf(dialog, Page::kRoomCreate);
      password_closed_at_first = !password->isEnabled() && size->value() == 2;
      size->setValue(c.SizeTyped);
      if (c.Lock) {
        QTest::mouseClick(lock, Qt::LeftButton);
      }
      const QString typed = QString::fromUtf8(c.Typed);
      if (typed.toLatin1() == QByteArray(c.Typed)) {
        QTest::keyClicks(password, typed);
      } else {
        password->insert(typed);  // an input method's text, past the key events' reach
      }
      QTest::mouseClick(dialog.ConfirmButton(Page::kRoomCreate), Qt::LeftButton);
    });
    const auto answer = dialog.AskRoomCreate();
    EXPECT_TRUE(password_closed_at_first) << c.What;
    ASSERT_TRUE(answer.has_value()) << c.What;
    EXPECT_EQ(answer->room_max, c.Size) << c.What;
    EXPECT_EQ(answer->password, c.Password) << c.What;
  }
}

}  // namespace
}  // namespace qx
