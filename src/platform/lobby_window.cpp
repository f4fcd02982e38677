/*
 * Builds the lobby window, a Qt widget with four tabs: the log with chat, login names and counts;
 * the player grid; the room grid with the members of the selected room; and the record page with
 * six sub-tabs. Setters wrap their work in a lambda handed to OnWindowThread with the window,
 * capturing their arguments by value and `this`, so the LobbyWindow must outlive any such work not
 * yet run. Game text arrives as CP932 and is converted with FromCp932; outgoing chat goes through
 * ToCp932. The one-second timer runs only between Show and Hide and calls actions.tick on each
 * timeout.
 */
#include "platform/lobby_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/record_page_widget.h"
#include "platform/widget_text.h"
#include "platform/window_snap.h"
#include "platform/window_thread.h"

namespace platform {

namespace {

constexpr int kTickMs = 1000;
// Qt's setMaxLength counts characters of the edit's text, before the CP932 conversion.
constexpr int kChatChars = 128;
constexpr const char* kCaption = "ロビーウインドウ";
constexpr const char* kMark = "▼";
constexpr const char* kPlayerHeaders[] = {"名前", "Lv", "試合数", "勝利数", "状態"};
constexpr const char* kRoomHeaders[] = {"部屋名", "人数", "ロック", "状態"};
constexpr const char* kRecordTabNames[LobbyWindow::kRecordTabs] = {
    "前回の試合", "最近5試合", "最近25試合", "最近50試合", "最近100試合", "通算"};

// The column count comes from std::size of the header array. Rows are picked whole, one at a time,
// and cells cannot be edited.
QTableWidget* NewGrid(const auto& headers) {
  auto* grid = new QTableWidget(0, static_cast<int>(std::size(headers)));
  QStringList names;
  for (const char* header : headers) {
    names << QString::fromUtf8(header);
  }
  grid->setHorizontalHeaderLabels(names);
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

// A cell is written only when its text is not empty (an empty value leaves it blank).
void FillRow(QTableWidget* grid, int row, const auto& cells) {
  // Callers clear the grid's contents first, so a skipped cell shows blank instead of keeping the
  // old text.
  for (size_t c = 0; c < cells.size(); ++c) {
    if (!cells[c].empty()) {
      grid->setItem(row, static_cast<int>(c), new QTableWidgetItem(FromCp932(cells[c])));
    }
  }
}

QLineEdit* ReadOnlyEdit() {
  auto* edit = new QLineEdit;
  edit->setReadOnly(true);
  // The edit is as wide as eight zeros in its own font, enough for a count.
  edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
  return edit;
}

}  // namespace

// window and timer are values; every widget created with new is added to a layout inside window,
// so window deletes them. Members are destroyed in reverse order, so timer goes before window.
struct LobbyWindow::Impl {
  LobbyWindowActions actions;
  QWidget window;
  QTabWidget* pages = nullptr;
  QPlainTextEdit* log = nullptr;
  QLineEdit* chat = nullptr;
  QPushButton* send = nullptr;
  QListWidget* login_names = nullptr;
  QLineEdit* login_count = nullptr;
  QLineEdit* room_count = nullptr;
  QTableWidget* player_grid = nullptr;
  QTableWidget* room_grid = nullptr;
  QListWidget* room_members = nullptr;
  RecordPageWidget* record = nullptr;
  QTabBar* record_tabs = nullptr;
  QTimer timer;
  // Index i holds the members of room-grid row i; SetLists rebuilds both together.
  std::vector<std::vector<std::string>> members;  // of each listed room
  // The last pages from SetRecordPages, so switching sub-tabs shows stored values.
  std::array<RecordPageValues, kRecordTabs> record_pages;

  void BuildLogPage();
  void BuildListPages();
  void BuildRecordPage();
  void SendChat();
  void ShowSelectedRoom();
};

void LobbyWindow::Impl::BuildLogPage() {
  auto* page = new QWidget;
  auto* layout = new QGridLayout(page);
  log = new QPlainTextEdit;
  log->setReadOnly(true);
  chat = new QLineEdit;
  chat->setMaxLength(kChatChars);
  send = new QPushButton(QString::fromUtf8("送信"));
  auto* clear = new QPushButton(QString::fromUtf8("クリア"));
  login_names = new QListWidget;
  login_count = ReadOnlyEdit();
  room_count = ReadOnlyEdit();
  auto* counts = new QHBoxLayout;
  counts->addWidget(new QLabel(QString::fromUtf8("ログイン人数")));
  counts->addWidget(login_count);
  counts->addWidget(new QLabel(QString::fromUtf8("部屋の数")));
  counts->addWidget(room_count);
  auto* chat_row = new QHBoxLayout;
  chat_row->addWidget(chat, 1);
  chat_row->addWidget(send);
  chat_row->addWidget(clear);
  layout->addWidget(log, 0, 0);
  layout->addWidget(login_names, 0, 1);
  layout->addLayout(chat_row, 1, 0);
  layout->addLayout(counts, 1, 1);
  layout->setColumnStretch(0, 3);
  layout->setColumnStretch(1, 1);
  pages->addTab(page, QString::fromUtf8("ロビーメッセージ"));
  // The Send button and Enter both go through SendChat, so one rule decides when a line is sent.
  QObject::connect(send, &QPushButton::clicked, &window, [this] { SendChat(); });
  QObject::connect(chat, &QLineEdit::returnPressed, &window, [this] { SendChat(); });
  // Clear empties only the view; no action is called.
  QObject::connect(clear, &QPushButton::clicked, log, &QPlainTextEdit::clear);
}

void LobbyWindow::Impl::BuildListPages() {
  player_grid = NewGrid(kPlayerHeaders);
  pages->addTab(player_grid, QString::fromUtf8("ログインリスト"));
  auto* rooms = new QWidget;
  auto* layout = new QHBoxLayout(rooms);
  room_grid = NewGrid(kRoomHeaders);
  room_members = new QListWidget;
  layout->addWidget(room_grid, 3);
  layout->addWidget(room_members, 1);
  pages->addTab(rooms, QString::fromUtf8("部屋リスト"));
  // The members follow the selection as it moves.
  QObject::connect(room_grid, &QTableWidget::itemSelectionChanged, &window,
                   [this] { ShowSelectedRoom(); });
}

void LobbyWindow::Impl::BuildRecordPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  record_tabs = new QTabBar;
  for (const char* name : kRecordTabNames) {
    record_tabs->addTab(QString::fromUtf8(name));
  }
  record = new RecordPageWidget;
  layout->addWidget(record_tabs);
  layout->addWidget(record, 1);
  pages->addTab(page, QString::fromUtf8("戦績"));
  // A tab of -1 (bar empty) or out of range leaves the page as it is.
  QObject::connect(record_tabs, &QTabBar::currentChanged, &window, [this](int tab) {
    if (tab >= 0 && tab < kRecordTabs) {
      record->Show(record_pages[static_cast<size_t>(tab)]);
    }
  });
}

void LobbyWindow::Impl::SendChat() {
  // While the button is disabled, a line is awaiting its answer, so Enter is ignored as well. An
  // empty edit is never sent.
  if (!send->isEnabled() || chat->text().isEmpty()) {
    return;
  }
  // With no action set, or a false return, both the text and the button state stay unchanged.
  if (!actions.send_chat || !actions.send_chat(ToCp932(chat->text()))) {
    return;  // not sent: the line stays in the edit
  }
  chat->clear();
  // Only SetChatSendEnabled turns the button back on.
  send->setEnabled(false);  // back when the chat's answer came
}

void LobbyWindow::Impl::ShowSelectedRoom() {
  room_members->clear();
  const int row = room_grid->currentRow();
  // currentRow is -1 with no selection; the bound also guards a row the members list does not
  // have.
  if (row < 0 || static_cast<size_t>(row) >= members.size()) {
    return;
  }
  for (const std::string& name : members[static_cast<size_t>(row)]) {
    room_members->addItem(FromCp932(name));
  }
}

LobbyWindow::LobbyWindow(LobbyWindowActions actions) : impl_(std::make_unique<Impl>()) {
  impl_->actions = std::move(actions);
  QWidget& window = impl_->window;
  window.setWindowTitle(QString::fromUtf8(kCaption));
  auto* layout = new QVBoxLayout(&window);
  impl_->pages = new QTabWidget;
  layout->addWidget(impl_->pages);
  impl_->BuildLogPage();
  impl_->BuildListPages();
  impl_->BuildRecordPage();
  window.resize(560, 360);
  SnapWhenMoved(window);
  impl_->timer.setInterval(kTickMs);
  // With `this` as the captured target, ticks reach the actions only while the timer runs.
  QObject::connect(&impl_->timer, &QTimer::timeout, &window, [this] {
    if (impl_->actions.tick) {
      impl_->actions.tick();
    }
  });
}

LobbyWindow::~LobbyWindow() = default;

void LobbyWindow::Show() {
  OnWindowThread(&impl_->window, [this] {
    impl_->window.show();
    impl_->timer.start();
  });
}

void LobbyWindow::Hide() {
  // Stopping the timer before hiding keeps a tick from arriving for a hidden window.
  OnWindowThread(&impl_->window, [this] {
    impl_->timer.stop();
    impl_->window.hide();
  });
}

void LobbyWindow::AddLog(const std::string& text, bool marked) {
  OnWindowThread(&impl_->window, [this, text, marked] {
    QPlainTextEdit* log = impl_->log;
    if (marked) {
      // Marked lines are dropped while the window is hidden. Only they trim the log: past
      // kLogLimit blocks, the whole log is cleared before the line goes in. Unmarked lines are
      // always appended.
      if (!impl_->window.isVisible()) {
        return;
      }
      if (log->blockCount() > kLogLimit) {
        log->clear();
      }
      log->appendPlainText(QString::fromUtf8(kMark) + FromCp932(text));
    } else {
      log->appendPlainText(FromCp932(text));
    }
  });
}

void LobbyWindow::ClearLog() {
  OnWindowThread(&impl_->window, [this] { impl_->log->clear(); });
}

void LobbyWindow::SetLists(const LobbyLists& lists) {
  OnWindowThread(&impl_->window, [this, lists] {
    Impl& w = *impl_;
    // The counts are the list sizes in decimal, e.g. three players show as "3".
    w.login_count->setText(QString::number(lists.players.size()));
    w.room_count->setText(QString::number(lists.rooms.size()));
    // clearContents removes the items but keeps the rows; setRowCount then fits the grid to the
    // new list.
    w.player_grid->clearContents();
    w.player_grid->setRowCount(static_cast<int>(lists.players.size()));
    w.login_names->clear();
    for (size_t i = 0; i < lists.players.size(); ++i) {
      FillRow(w.player_grid, static_cast<int>(i), lists.players[i].cells);
      // The first cell of each player row is taken as the name for the side list.
      w.login_names->addItem(FromCp932(lists.players[i].cells[0]));
    }
    // The selection is remembered across the rebuild. Example: with row 4 selected and the rooms
    // going from 5 to 3, row 0 is selected instead.
    const int selected = w.room_grid->currentRow();
    w.room_grid->clearContents();
    w.room_grid->setRowCount(static_cast<int>(lists.rooms.size()));
    w.members.clear();
    for (size_t r = 0; r < lists.rooms.size(); ++r) {
      FillRow(w.room_grid, static_cast<int>(r), lists.rooms[r].cells);
      // Pushed in grid order, so members[r] stays aligned with row r.
      w.members.push_back(lists.rooms[r].members);
    }
    if (selected >= 0 && selected < w.room_grid->rowCount()) {
      w.room_grid->selectRow(selected);
    } else if (w.room_grid->rowCount() > 0) {
      w.room_grid->selectRow(0);
    }
    // Called directly, so the member list is right even when the selection does not move or there
    // are no rooms.
    w.ShowSelectedRoom();
  });
}

void LobbyWindow::SetChatSendEnabled(bool enabled) {
  OnWindowThread(&impl_->window, [this, enabled] { impl_->send->setEnabled(enabled); });
}

void LobbyWindow::SetRecordPages(const std::array<RecordPageValues, kRecordTabs>& pages) {
  OnWindowThread(&impl_->window, [this, pages] {
    impl_->record_pages = pages;
    const int tab = impl_->record_tabs->currentIndex();
    // A current index of -1 is shown as page 0.
    impl_->record->Show(pages[static_cast<size_t>(tab >= 0 ? tab : 0)]);
  });
}

void LobbyWindow::SetPollCounter(int counter) {
  OnWindowThread(&impl_->window, [this, counter] {
    // Example: counter 7 makes the title the caption followed by " [7]".
    impl_->window.setWindowTitle(QString::fromUtf8(kCaption) +
                                 QStringLiteral(" [%1]").arg(counter));
  });
}

// These accessors and ShowPage, ShowRecordTab and SelectRoom use the widgets directly, not through
// OnWindowThread, so they belong on the widgets' thread.
QWidget* LobbyWindow::Window() const {
  return &impl_->window;
}

QWidget* LobbyWindow::ChatEdit() const {
  return impl_->chat;
}

QWidget* LobbyWindow::SendButton() const {
  return impl_->send;
}

void LobbyWindow::ShowPage(int page) {
  impl_->pages->setCurrentIndex(page);
}

void LobbyWindow::ShowRecordTab(int tab) {
  // Changing the index emits currentChanged, which shows that tab's stored page.
  impl_->record_tabs->setCurrentIndex(tab);
}

void LobbyWindow::SelectRoom(int room) {
  // Selecting emits itemSelectionChanged, which refills the member list.
  impl_->room_grid->selectRow(room);
}

std::vector<std::string> LobbyWindow::LogLines() const {
  return TextLines(*impl_->log);
}

namespace {

std::vector<std::string> ListItems(const QListWidget& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.count(); ++i) {
    // toStdString gives UTF-8, unlike the CP932 text the setters take.
    items.push_back(list.item(i)->text().toStdString());
  }
  return items;
}

}  // namespace

std::vector<std::string> LobbyWindow::RoomMembers() const {
  return ListItems(*impl_->room_members);
}

std::string LobbyWindow::LoginCount() const {
  return impl_->login_count->text().toStdString();
}

std::vector<std::string> LobbyWindow::LoginNames() const {
  return ListItems(*impl_->login_names);
}

}  // namespace platform
