#include "platform/settings_dialog.h"

#include "platform/game_window.h"
#include "platform/sub_window_places.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace platform {

namespace {

constexpr int kPages = 2;          // the pages of one edit: the name and the address
constexpr int kClientWidth = 190;  // both pages: 190 x 110
constexpr int kClientHeight = 110;
constexpr int kSelectPageIndex = 2;  // the stack's lobby pages follow the two above
constexpr int kCreatePageIndex = 3;
constexpr int kSelectWidth = 280;
constexpr int kSelectHeight = 260;
constexpr int kCreateWidth = 190;
constexpr int kCreateHeight = 180;
enum RoomColumn { kNameColumn, kSizeColumn, kLockColumn };
constexpr int kGridColumns = 3;
constexpr char kLockedMark[] = "鍵";
constexpr char kAddressRefusal[] = "IPアドレス（a.b.c.d または a.b.c.d:ポート）を入力してください";

QString FromUtf8(const char* s) {
  return QString::fromUtf8(s);
}

QString FromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

struct PageTexts {
  const char* heading;
  const char* prompt;
  const char* confirm;
  int max_chars;
};

constexpr std::array<PageTexts, kPages> kPageTexts = {{
    {"ログイン名", "ログイン名を入力してください", "ログイン", SettingsDialog::kNameChars},
    {"ダイレクト部屋ＩＰ", "接続先のIPを入力してください", "接続", SettingsDialog::kAddressChars},
}};

struct PageWidgets {
  QLineEdit* edit = nullptr;
  QPushButton* confirm = nullptr;
  QPushButton* cancel = nullptr;
};

size_t Index(SettingsDialog::Page page) {
  return static_cast<size_t>(page);
}

// The room-select page's widgets and the rooms it lists.
struct SelectPage {
  QTableWidget* grid = nullptr;
  QLineEdit* password = nullptr;
  QPushButton* confirm = nullptr;
  QPushButton* cancel = nullptr;
  std::vector<RoomRowTexts> rooms;
};

// The room-create page's widgets.
struct CreatePage {
  QSpinBox* room_max = nullptr;
  QCheckBox* lock = nullptr;
  QLineEdit* password = nullptr;
  QPushButton* confirm = nullptr;
  QPushButton* cancel = nullptr;
};

// A password edit: eight printable ASCII characters at most, so eight bytes.
QLineEdit* PasswordEdit() {
  auto* edit = new QLineEdit;
  edit->setMaxLength(SettingsDialog::kPasswordChars);
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[!-~]{0,8}")), edit));
  return edit;
}

QHBoxLayout* ButtonRow(QPushButton*& cancel, QPushButton*& confirm, const char* confirm_text) {
  auto* row = new QHBoxLayout;
  cancel = new QPushButton(FromUtf8("やめる"));
  confirm = new QPushButton(FromUtf8(confirm_text));
  confirm->setDefault(true);
  confirm->setAutoDefault(true);
  cancel->setAutoDefault(false);
  row->addWidget(cancel);
  row->addWidget(confirm);
  return row;
}

}  // namespace

struct SettingsDialog::Impl {
  QDialog dialog;
  QStackedWidget* pages = nullptr;
  std::array<PageWidgets, kPages> widgets{};
  SelectPage select;
  CreatePage create;
  QLabel* refusal = nullptr;
  std::function<bool(std::string_view)> valid;   // the address page's check; empty: none
  RoomChoiceCheck room_check;                    // the room page's
  std::optional<RoomChoiceAnswer> room_waiting;  // the choice whose check is on its way
  RoomListRefresh room_refresh;                  // the room page's new lists; empty: none
  QTimer room_timer;  // asks for them, or for the check on its way, while the room page is shown
  const GameWindow* over = nullptr;  // the pages open centred over it

  // Shows the stack's page Index at Width x Height, centred over the main window; true when
  // it closed with its confirm.
  bool Exec(int index, int width, int height) {
    pages->setCurrentIndex(index);
    refusal->setVisible(false);
    dialog.resize(width, height);
    dialog.resize(dialog.size().expandedTo(dialog.minimumSizeHint()));
    PlaceDialogOver(dialog, over);
    return dialog.exec() == QDialog::Accepted;
  }

  std::optional<std::string> Run(Page page, std::string_view text) {
    PageWidgets& w = widgets[Index(page)];
    w.edit->setText(FromUtf8(text));
    w.edit->selectAll();
    w.edit->setFocus();
    if (!Exec(static_cast<int>(Index(page)), kClientWidth, kClientHeight)) {
      return std::nullopt;
    }
    return w.edit->text().toStdString();
  }

  // Shows Note in the line under the page: a refusal, or what the page waits for.
  void Refuse(const QString& note) {
    refusal->setText(note);
    refusal->setVisible(true);
  }

  void TryConfirm(Page page) {
    const std::string text = widgets[Index(page)].edit->text().toStdString();
    if (valid && !valid(text)) {
      Refuse(FromUtf8(kAddressRefusal));
      return;
    }
    dialog.accept();
  }

  void BuildEditPages();
  void BuildSelectPage();
  void BuildCreatePage();
  void FillRoomGrid(const std::vector<RoomRowTexts>& rooms);
  void FitShortColumns();
  void RefillRoomGrid();
  int SelectedRoom() const;
  void FollowSelectedRoom();
  void TryEnterRoom();
  void TakeRoomCheck(const RoomCheck& check, const RoomChoiceAnswer& choice);
  void SetRoomWaiting(std::optional<RoomChoiceAnswer> choice);
  void RoomTick();
};

void SettingsDialog::Impl::BuildEditPages() {
  for (size_t i = 0; i < kPages; ++i) {
    const PageTexts& t = kPageTexts[i];
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(FromUtf8(t.heading)));
    column->addWidget(new QLabel(FromUtf8(t.prompt)));
    PageWidgets& w = widgets[i];
    w.edit = new QLineEdit;
    w.edit->setMaxLength(t.max_chars);
    column->addWidget(w.edit);
    column->addLayout(ButtonRow(w.cancel, w.confirm, t.confirm));
    const Page which = static_cast<Page>(i);
    QObject::connect(w.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(w.confirm, &QPushButton::clicked, &dialog,
                     [this, which] { TryConfirm(which); });
    pages->addWidget(page);
  }
}

void SettingsDialog::Impl::BuildSelectPage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->addWidget(new QLabel(FromUtf8("ロビー部屋選択")));
  column->addWidget(new QLabel(FromUtf8("入室する部屋を選択して下さい")));
  SelectPage& w = select;
  w.grid = new QTableWidget(0, kGridColumns);
  w.grid->setHorizontalHeaderLabels({FromUtf8("部屋名"), FromUtf8("人数"), FromUtf8("ロック")});
  // The short columns are fitted to their headers and cells (FitShortColumns); the room name
  // takes what is left.
  QHeaderView* header = w.grid->horizontalHeader();
  header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
  header->setSectionResizeMode(kSizeColumn, QHeaderView::Fixed);
  header->setSectionResizeMode(kLockColumn, QHeaderView::Fixed);
  w.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  w.grid->setSelectionMode(QAbstractItemView::SingleSelection);
  w.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  w.grid->verticalHeader()->setVisible(false);
  column->addWidget(w.grid, 1);
  auto* password_row = new QHBoxLayout;
  password_row->addWidget(new QLabel(FromUtf8("ぱすわーど")));
  w.password = PasswordEdit();
  password_row->addWidget(w.password);
  column->addLayout(password_row);
  column->addLayout(ButtonRow(w.cancel, w.confirm, "入室"));
  // Named, so tests that meet the page inside the game's own calls find its parts.
  w.grid->setObjectName(QStringLiteral("StringGrid_roomlist"));
  w.password->setObjectName(QStringLiteral("Edit_InputPass"));
  w.confirm->setObjectName(QStringLiteral("Button8"));
  QObject::connect(w.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  QObject::connect(w.confirm, &QPushButton::clicked, &dialog, [this] { TryEnterRoom(); });
  QObject::connect(w.grid, &QTableWidget::itemSelectionChanged, &dialog,
                   [this] { FollowSelectedRoom(); });
  room_timer.setInterval(SettingsDialog::kRoomListRefreshMs);
  QObject::connect(&room_timer, &QTimer::timeout, &dialog, [this] { RoomTick(); });
  pages->addWidget(page);
}

void SettingsDialog::Impl::BuildCreatePage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->addWidget(new QLabel(FromUtf8("ロビー部屋作成")));
  column->addWidget(new QLabel(FromUtf8("部屋の設定をおこなってください")));
  CreatePage& w = create;
  auto* size_row = new QHBoxLayout;
  size_row->addWidget(new QLabel(FromUtf8("部屋定員（2-4）")));
  w.room_max = new QSpinBox;
  w.room_max->setRange(SettingsDialog::kMinRoomMax, SettingsDialog::kMaxRoomMax);
  size_row->addWidget(w.room_max);
  column->addLayout(size_row);
  w.lock = new QCheckBox(FromUtf8("部屋に鍵をかける"));
  column->addWidget(w.lock);
  auto* password_row = new QHBoxLayout;
  password_row->addWidget(new QLabel(FromUtf8("ぱすわーど")));
  w.password = PasswordEdit();
  password_row->addWidget(w.password);
  column->addLayout(password_row);
  column->addLayout(ButtonRow(w.cancel, w.confirm, "作成"));
  QObject::connect(w.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  QObject::connect(w.confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(w.lock, &QCheckBox::toggled, w.password, &QLineEdit::setEnabled);
  pages->addWidget(page);
}

void SettingsDialog::Impl::FillRoomGrid(const std::vector<RoomRowTexts>& rooms) {
  SelectPage& w = select;
  w.rooms = rooms;
  w.grid->clearContents();
  w.grid->clearSpans();
  w.grid->setRowCount(rooms.empty() ? 1 : static_cast<int>(rooms.size()));
  if (rooms.empty()) {
    // Across the whole row: the note is wider than the name column.
    w.grid->setSpan(0, kNameColumn, 1, kGridColumns);
    w.grid->setItem(0, kNameColumn, new QTableWidgetItem(FromUtf8("（部屋が作成されていません）")));
  }
  for (size_t r = 0; r < rooms.size(); ++r) {
    const int row = static_cast<int>(r);
    w.grid->setItem(row, kNameColumn, new QTableWidgetItem(FromUtf8(rooms[r].name)));
    w.grid->setItem(row, kSizeColumn, new QTableWidgetItem(FromUtf8(rooms[r].size)));
    w.grid->setItem(row, kLockColumn, new QTableWidgetItem(FromUtf8(rooms[r].lock)));
  }
  FitShortColumns();
  w.confirm->setEnabled(!rooms.empty());
  if (rooms.empty()) {
    w.grid->setCurrentCell(-1, -1);
  } else {
    w.grid->selectRow(0);
  }
  FollowSelectedRoom();
}

// The room's size and lock columns as wide as their header or their widest value, and an average
// character more on each side: fitted to the text alone, a header such as "人数" is drawn
// against the column's dividers.
void SettingsDialog::Impl::FitShortColumns() {
  QTableWidget& grid = *select.grid;
  QHeaderView& header = *grid.horizontalHeader();
  // A cell's text keeps the focus frame's margin and one pixel more from each side.
  const int cell_margins =
      2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
  const int spare = 2 * header.fontMetrics().averageCharWidth();
  for (const int column : {kSizeColumn, kLockColumn}) {
    int widest = header.sectionSizeHint(column);
    for (int row = 0; row < grid.rowCount(); ++row) {
      if (const QTableWidgetItem* item = grid.item(row, column)) {
        widest =
            std::max(widest, grid.fontMetrics().horizontalAdvance(item->text()) + cell_margins);
      }
    }
    header.resizeSection(column, widest + spare);
  }
}

// A list given while the page is shown replaces the grid; the room the player selected keeps
// its selection (and the password typed for it) while it is still listed, and a room that went
// leaves no row selected, so "入室" never enters another room than the one chosen.
void SettingsDialog::Impl::RefillRoomGrid() {
  if (!room_refresh) {
    return;
  }
  std::optional<std::vector<RoomRowTexts>> rooms = room_refresh();
  if (!rooms) {
    return;
  }
  SelectPage& w = select;
  const bool had_rooms = !w.rooms.empty();
  const int selected = SelectedRoom();
  const std::string key = selected >= 0 ? w.rooms[static_cast<size_t>(selected)].key : "";
  const QString password = w.password->text();
  FillRoomGrid(*rooms);  // selects the first room, as a page that opens with them
  if (!had_rooms) {
    return;
  }
  int row = -1;
  for (size_t r = 0; selected >= 0 && !key.empty() && r < w.rooms.size(); ++r) {
    if (w.rooms[r].key == key) {
      row = static_cast<int>(r);
      break;
    }
  }
  w.grid->clearSelection();
  w.grid->setCurrentCell(-1, -1);
  if (row >= 0) {
    w.grid->selectRow(row);
  }
  FollowSelectedRoom();
  if (w.password->isEnabled()) {
    w.password->setText(password);
  }
}

// The room of the selected row; -1 when no room's row is selected.
int SettingsDialog::Impl::SelectedRoom() const {
  const SelectPage& w = select;
  const int row = w.grid->currentRow();
  const bool listed = row >= 0 && static_cast<size_t>(row) < w.rooms.size();
  return listed && w.grid->selectionModel()->isRowSelected(row, QModelIndex()) ? row : -1;
}

// The password edit is open only for a locked room; otherwise it is emptied.
void SettingsDialog::Impl::FollowSelectedRoom() {
  SelectPage& w = select;
  const int row = SelectedRoom();
  const bool locked = row >= 0 && w.rooms[static_cast<size_t>(row)].lock.rfind(kLockedMark, 0) == 0;
  w.password->setEnabled(locked);
  if (!locked) {
    w.password->clear();
  }
}

void SettingsDialog::Impl::TryEnterRoom() {
  SelectPage& w = select;
  RoomChoiceAnswer answer;
  answer.row = SelectedRoom();
  answer.password = w.password->text().toStdString();
  TakeRoomCheck(room_check ? room_check(answer) : RoomCheck{}, answer);
}

void SettingsDialog::Impl::TakeRoomCheck(const RoomCheck& check, const RoomChoiceAnswer& choice) {
  switch (check.state) {
    case RoomCheck::State::kWaiting:
      SetRoomWaiting(choice);
      Refuse(FromUtf8(check.note));
      return;
    case RoomCheck::State::kRefused:
      SetRoomWaiting(std::nullopt);
      Refuse(FromUtf8(check.note));
      return;
    case RoomCheck::State::kTaken:
      SetRoomWaiting(std::nullopt);
      dialog.accept();
      return;
  }
}

// While a check is on its way the page holds the choice it asked about: no other row, password
// or second "入室" until the answer came.
void SettingsDialog::Impl::SetRoomWaiting(std::optional<RoomChoiceAnswer> choice) {
  SelectPage& w = select;
  const bool was_waiting = room_waiting.has_value();
  room_waiting = std::move(choice);
  const bool waiting = room_waiting.has_value();
  if (waiting == was_waiting) {
    return;
  }
  w.grid->setEnabled(!waiting);
  w.confirm->setEnabled(!waiting && !w.rooms.empty());
  if (waiting) {
    w.password->setEnabled(false);  // keeps its text, for a second try after a refusal
  } else {
    FollowSelectedRoom();
  }
}

// Every tick of the shown page: the answer of the check on its way, else the list again.
void SettingsDialog::Impl::RoomTick() {
  if (!dialog.isVisible()) {
    return;
  }
  if (room_waiting) {
    const RoomChoiceAnswer choice = *room_waiting;
    TakeRoomCheck(room_check ? room_check(choice) : RoomCheck{}, choice);
    return;
  }
  RefillRoomGrid();
}

SettingsDialog::SettingsDialog(const std::string& caption, const GameWindow* over)
    : impl_(std::make_unique<Impl>()) {
  impl_->over = over;
  QDialog& dialog = impl_->dialog;
  dialog.setWindowTitle(FromUtf8(caption));
  auto* layout = new QVBoxLayout(&dialog);
  impl_->pages = new QStackedWidget;
  layout->addWidget(impl_->pages);
  impl_->BuildEditPages();
  impl_->BuildSelectPage();
  impl_->BuildCreatePage();
  impl_->refusal = new QLabel;
  impl_->refusal->setObjectName(QStringLiteral("RefusalLine"));
  impl_->refusal->setWordWrap(true);
  impl_->refusal->setVisible(false);
  layout->addWidget(impl_->refusal);
}

SettingsDialog::~SettingsDialog() = default;

std::optional<std::string> SettingsDialog::AskLoginName(std::string_view name) {
  impl_->valid = nullptr;
  return impl_->Run(Page::kLoginName, name);
}

std::optional<std::string> SettingsDialog::AskDirectAddress(
    std::string_view prefill, const std::function<bool(std::string_view)>& valid) {
  impl_->valid = valid;
  std::optional<std::string> answer = impl_->Run(Page::kDirectAddress, prefill);
  impl_->valid = nullptr;
  return answer;
}

std::optional<RoomChoiceAnswer> SettingsDialog::AskRoomSelect(
    const std::vector<RoomRowTexts>& rooms, const RoomChoiceCheck& check,
    const RoomListRefresh& refresh) {
  impl_->SetRoomWaiting(std::nullopt);
  impl_->FillRoomGrid(rooms);
  impl_->room_check = check;
  impl_->room_refresh = refresh;
  impl_->room_timer.start();
  const bool entered = impl_->Exec(kSelectPageIndex, kSelectWidth, kSelectHeight);
  impl_->room_timer.stop();
  impl_->SetRoomWaiting(std::nullopt);  // closed while waiting: the asker knows it still waits
  impl_->room_refresh = nullptr;
  impl_->room_check = nullptr;
  SelectPage& w = impl_->select;
  RoomChoiceAnswer answer{impl_->SelectedRoom(), w.password->text().toStdString()};
  w.password->clear();  // never kept for another room
  if (!entered) {
    return std::nullopt;
  }
  return answer;
}

std::optional<RoomCreateAnswer> SettingsDialog::AskRoomCreate() {
  CreatePage& w = impl_->create;
  w.room_max->setValue(kMinRoomMax);
  w.lock->setChecked(false);
  w.password->clear();
  w.password->setEnabled(false);
  if (!impl_->Exec(kCreatePageIndex, kCreateWidth, kCreateHeight)) {
    return std::nullopt;
  }
  RoomCreateAnswer answer{w.room_max->value(),
                          w.lock->isChecked() ? w.password->text().toStdString() : ""};
  w.password->clear();
  return answer;
}

QWidget* SettingsDialog::Edit(Page page) const {
  switch (page) {
    case Page::kRoomSelect:
      return impl_->select.password;
    case Page::kRoomCreate:
      return impl_->create.password;
    default:
      return impl_->widgets[Index(page)].edit;
  }
}

QWidget* SettingsDialog::ConfirmButton(Page page) const {
  switch (page) {
    case Page::kRoomSelect:
      return impl_->select.confirm;
    case Page::kRoomCreate:
      return impl_->create.confirm;
    default:
      return impl_->widgets[Index(page)].confirm;
  }
}

QWidget* SettingsDialog::CancelButton(Page page) const {
  switch (page) {
    case Page::kRoomSelect:
      return impl_->select.cancel;
    case Page::kRoomCreate:
      return impl_->create.cancel;
    default:
      return impl_->widgets[Index(page)].cancel;
  }
}

QWidget* SettingsDialog::RefusalLine() const {
  return impl_->refusal;
}

QWidget* SettingsDialog::RoomGrid() const {
  return impl_->select.grid;
}

QWidget* SettingsDialog::LockBox() const {
  return impl_->create.lock;
}

QWidget* SettingsDialog::RoomMaxBox() const {
  return impl_->create.room_max;
}

std::string ClipboardText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr ? clipboard->text().toStdString() : std::string();
}

}  // namespace platform
