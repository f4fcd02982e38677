/*
 * Builds the room window as two tabbed pages. The messages page holds the log, chat line, member
 * list and address panel. The members page holds one record tab per room slot over a single
 * RecordPageWidget. Each public setter copies its arguments and posts a lambda through
 * OnWindowThread, so the widgets change on the window thread. The test getters read the widgets
 * directly. A typed line leaves through send_chat as Shift-JIS. The record page shows members[i]
 * for the current tab i, refreshed on every tab change and every SetMembers.
 */
#include "platform/room_window.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/record_page_widget.h"
#include "platform/widget_text.h"
#include "platform/window_snap.h"
#include "platform/window_thread.h"

namespace platform {

namespace {

// Longest chat line the edit accepts, counted in QString characters.
constexpr int kChatChars = 128;
constexpr const char* kCaption = "部屋ウインドウ";
constexpr const char* kMark = "▼";
constexpr const char* kChatBetween = "\xe3\x80\x80\xe3\x80\x8c";  // a full-width space and "「"
// Page indices in the order the constructor adds the two tabs; ShowPage maps its argument onto
// them.
constexpr int kMessagesPage = 0;
constexpr int kMembersPage = 1;

}  // namespace

struct RoomWindow::Impl {
  std::function<bool(const std::string&)> send_chat;
  QWidget window;
  QTabWidget* pages = nullptr;
  QPlainTextEdit* log = nullptr;
  QLineEdit* chat = nullptr;
  QPushButton* send = nullptr;
  QListWidget* member_list = nullptr;
  QWidget* direct_panel = nullptr;
  QLineEdit* local_ip = nullptr;
  QLineEdit* global_ip = nullptr;
  QTabBar* member_tabs = nullptr;
  RecordPageWidget* record = nullptr;
  // Sized once in the constructor and never resized; SetMembers assigns a vector of the same size,
  // so tab i always maps to members[i].
  std::vector<RoomMember> members;  // one per member the room holds

  void SendChat() {
    if (chat->text().isEmpty()) {
      return;
    }
    // The edit is cleared only when send_chat reports the line went out; a refused line, or one
    // with no send_chat set, stays for another try.
    if (send_chat && send_chat(ToCp932(chat->text()))) {
      chat->clear();
    }
  }
  void ShowRecord() {
    const int tab = member_tabs->currentIndex();
    // currentIndex is -1 with no current tab, and an index past members is ignored as well; either
    // way the page keeps its last record.
    if (tab >= 0 && static_cast<size_t>(tab) < members.size()) {
      record->Show(members[static_cast<size_t>(tab)].record);
    }
  }
};

RoomWindow::RoomWindow(int members, std::function<bool(const std::string&)> send_chat)
    : impl_(std::make_unique<Impl>()) {
  Impl& w = *impl_;
  w.send_chat = std::move(send_chat);
  // At least one slot, so members[0] and tab 0, which SetMembers uses without a check, always
  // exist; a room of 0 or fewer members gets one tab.
  w.members.resize(static_cast<size_t>(std::max(members, 1)));
  w.window.setWindowTitle(QString::fromUtf8(kCaption));
  auto* layout = new QVBoxLayout(&w.window);
  w.pages = new QTabWidget;
  layout->addWidget(w.pages);

  auto* messages = new QWidget;
  auto* grid = new QGridLayout(messages);
  w.log = new QPlainTextEdit;
  w.log->setReadOnly(true);
  w.chat = new QLineEdit;
  w.chat->setMaxLength(kChatChars);
  w.send = new QPushButton(QString::fromUtf8("送信"));
  auto* clear = new QPushButton(QString::fromUtf8("クリア"));
  w.member_list = new QListWidget;
  w.direct_panel = new QWidget;
  w.local_ip = new QLineEdit;
  w.local_ip->setReadOnly(true);
  w.local_ip->setObjectName(QStringLiteral("Edit_LocalIP"));
  w.global_ip = new QLineEdit;
  w.global_ip->setReadOnly(true);
  w.global_ip->setObjectName(QStringLiteral("Edit_GlobalIP"));
  auto* addresses = new QVBoxLayout(w.direct_panel);
  addresses->setContentsMargins(0, 0, 0, 0);
  addresses->addWidget(new QLabel(QString::fromUtf8("ローカル IP")));
  addresses->addWidget(w.local_ip);
  addresses->addWidget(new QLabel(QString::fromUtf8("グローバルIP")));
  addresses->addWidget(w.global_ip);
  auto* chat_row = new QHBoxLayout;
  chat_row->addWidget(w.chat, 1);
  chat_row->addWidget(w.send);
  chat_row->addWidget(clear);
  auto* side = new QVBoxLayout;
  side->addWidget(w.member_list, 1);
  side->addWidget(w.direct_panel);
  grid->addWidget(w.log, 0, 0);
  grid->addLayout(side, 0, 1);
  grid->addLayout(chat_row, 1, 0, 1, 2);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 1);
  w.pages->addTab(messages, QString::fromUtf8("部屋メッセージ"));

  auto* records = new QWidget;
  auto* record_layout = new QVBoxLayout(records);
  w.member_tabs = new QTabBar;
  for (size_t i = 0; i < w.members.size(); ++i) {
    // Tabs start without text; SetMembers names them, and tab i stands for members[i].
    w.member_tabs->addTab(QString());
  }
  w.record = new RecordPageWidget;
  record_layout->addWidget(w.member_tabs);
  record_layout->addWidget(w.record, 1);
  w.pages->addTab(records, QString::fromUtf8("部屋メンバー"));
  w.window.resize(560, 360);
  SnapWhenMoved(w.window);

  // The button and the Return key both go through SendChat, so the empty check and the
  // clear-on-success rule apply to both.
  QObject::connect(w.send, &QPushButton::clicked, &w.window, [this] { impl_->SendChat(); });
  QObject::connect(w.chat, &QLineEdit::returnPressed, &w.window, [this] { impl_->SendChat(); });
  // Clear only empties the log on screen; nothing is sent to the room.
  QObject::connect(clear, &QPushButton::clicked, w.log, &QPlainTextEdit::clear);
  QObject::connect(w.member_tabs, &QTabBar::currentChanged, &w.window,
                   [this](int) { impl_->ShowRecord(); });
}

RoomWindow::~RoomWindow() = default;

void RoomWindow::Show() {
  OnWindowThread(&impl_->window, [this] { impl_->window.show(); });
}

void RoomWindow::Hide() {
  OnWindowThread(&impl_->window, [this] { impl_->window.hide(); });
}

void RoomWindow::AddMsg(const std::string& text) {
  OnWindowThread(&impl_->window, [this, text] {
    // The check comes before the append. So the marked line that finds more than kLogLimit blocks
    // clears the log and then becomes its first line. AddChatLine never trims, so only marked
    // lines bound the log.
    if (impl_->log->blockCount() > kLogLimit) {
      impl_->log->clear();
    }
    impl_->log->appendPlainText(QString::fromUtf8(kMark) + FromCp932(text));
  });
}

void RoomWindow::ClearLog() {
  OnWindowThread(&impl_->window, [this] { impl_->log->clear(); });
}

void RoomWindow::AddChatLine(const std::string& name, const std::string& message) {
  OnWindowThread(&impl_->window, [this, name, message] {
    impl_->log->appendPlainText(FromCp932(name) + QString::fromUtf8(kChatBetween) +
                                FromCp932(message));
  });
}

void RoomWindow::SetMembers(std::span<const RoomMember> members, bool session_active) {
  // Copied on the calling thread into a vector of the room's size. Extra entries are dropped, and
  // missing ones stay default: not present, empty name. For example, a 4-member room given 2
  // entries gets those 2 plus 2 empty slots.
  std::vector<RoomMember> shown(impl_->members.size());
  std::copy_n(members.begin(), std::min(members.size(), shown.size()), shown.begin());
  OnWindowThread(&impl_->window, [this, shown = std::move(shown), session_active] {
    Impl& w = *impl_;
    w.members = shown;
    w.member_list->clear();
    // Every member present, a gap left by one who went or whose record has not come included.
    for (const RoomMember& member : w.members) {
      // Absent slots are skipped, so the list closes up gaps that the tabs keep by position.
      if (member.present) {
        w.member_list->addItem(FromCp932(member.name));
      }
    }
    // Tab 0, the host, is never hidden and takes its name even when that name is empty.
    w.member_tabs->setTabText(0, FromCp932(w.members[0].name));
    for (size_t i = 1; i < w.members.size(); ++i) {
      const RoomMember& member = w.members[i];
      const int tab = static_cast<int>(i);
      // A guest tab shows only during an active session and only for a present member; hidden tabs
      // still get their text.
      w.member_tabs->setTabVisible(tab, session_active && member.present);
      w.member_tabs->setTabText(tab, FromCp932(member.name));
    }
    // Setting tab 0 when it is already current emits no currentChanged, so ShowRecord is called
    // directly to show the new record.
    w.member_tabs->setCurrentIndex(0);
    w.ShowRecord();
    // Every member update brings the members page to the front.
    w.pages->setCurrentIndex(kMembersPage);
  });
}

void RoomWindow::SetAddresses(const std::string& local_ip, const std::string& global_ip) {
  OnWindowThread(&impl_->window, [this, local_ip, global_ip] {
    impl_->local_ip->setText(FromCp932(local_ip));
    impl_->global_ip->setText(FromCp932(global_ip));
  });
}

void RoomWindow::ShowDirectPanel(bool shown) {
  OnWindowThread(&impl_->window, [this, shown] { impl_->direct_panel->setVisible(shown); });
}

QWidget* RoomWindow::Window() const {
  return &impl_->window;
}

QWidget* RoomWindow::ChatEdit() const {
  return impl_->chat;
}

QWidget* RoomWindow::SendButton() const {
  return impl_->send;
}

QWidget* RoomWindow::DirectPanel() const {
  return impl_->direct_panel;
}

void RoomWindow::ShowPage(int page) {
  // Any page number other than 1 falls back to the messages page.
  impl_->pages->setCurrentIndex(page == kMembersPage ? kMembersPage : kMessagesPage);
}

void RoomWindow::ShowMemberTab(int member) {
  // Called on the tab bar directly, not through OnWindowThread. A change of tab emits
  // currentChanged, which refreshes the record page.
  impl_->member_tabs->setCurrentIndex(member);
}

std::vector<std::string> RoomWindow::MemberNames() const {
  std::vector<std::string> names;
  // Reads the list widget, which names present members only.
  for (int i = 0; i < impl_->member_list->count(); ++i) {
    names.push_back(impl_->member_list->item(i)->text().toStdString());
  }
  return names;
}

std::vector<std::string> RoomWindow::MemberTabNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < impl_->member_tabs->count(); ++i) {
    names.push_back(impl_->member_tabs->tabText(i).toStdString());
  }
  return names;
}

std::vector<bool> RoomWindow::MemberTabsShown() const {
  std::vector<bool> shown;
  for (int i = 0; i < impl_->member_tabs->count(); ++i) {
    // Reports the visibility flag that SetMembers last set for each tab, not whether the window is
    // on screen.
    shown.push_back(impl_->member_tabs->isTabVisible(i));
  }
  return shown;
}

std::vector<std::string> RoomWindow::RecordValues() const {
  return impl_->record->Values();
}

std::vector<std::string> RoomWindow::LogLines() const {
  return TextLines(*impl_->log);
}

}  // namespace platform
