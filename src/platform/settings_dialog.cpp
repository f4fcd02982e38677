#include "platform/settings_dialog.h"

#include "platform/game_window.h"
#include "platform/qt_presenter.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <array>

namespace platform {

namespace {

constexpr int kPages = 2;
constexpr int kClientWidth = 190;  // both pages: 190 x 110
constexpr int kClientHeight = 110;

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

}  // namespace

struct SettingsDialog::Impl {
  QDialog dialog;
  QStackedWidget* pages = nullptr;
  std::array<PageWidgets, kPages> widgets{};
  QLabel* refusal = nullptr;
  std::function<bool(std::string_view)> valid;  // the page shown's check; empty: none
  const GameWindow* over = nullptr;             // the pages open centred over it

  std::optional<std::string> Run(Page page, std::string_view text) {
    PageWidgets& w = widgets[Index(page)];
    pages->setCurrentIndex(static_cast<int>(Index(page)));
    refusal->setVisible(false);
    w.edit->setText(FromUtf8(text));
    w.edit->selectAll();
    w.edit->setFocus();
    dialog.resize(kClientWidth, kClientHeight);
    dialog.resize(dialog.size().expandedTo(dialog.minimumSizeHint()));
    if (over != nullptr && over->GameWidget() != nullptr) {
      const QRect main = over->GameWidget()->window()->frameGeometry();
      dialog.move(main.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    if (dialog.exec() != QDialog::Accepted) {
      return std::nullopt;
    }
    return w.edit->text().toStdString();
  }

  void TryConfirm(Page page) {
    const std::string text = widgets[Index(page)].edit->text().toStdString();
    if (valid && !valid(text)) {
      refusal->setVisible(true);
      return;
    }
    dialog.accept();
  }
};

SettingsDialog::SettingsDialog(const std::string& caption, const GameWindow* over)
    : impl_(std::make_unique<Impl>()) {
  impl_->over = over;
  QDialog& dialog = impl_->dialog;
  dialog.setWindowTitle(FromUtf8(caption));
  auto* layout = new QVBoxLayout(&dialog);
  impl_->pages = new QStackedWidget;
  layout->addWidget(impl_->pages);
  for (size_t i = 0; i < kPages; ++i) {
    const PageTexts& t = kPageTexts[i];
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(FromUtf8(t.heading)));
    column->addWidget(new QLabel(FromUtf8(t.prompt)));
    PageWidgets& w = impl_->widgets[i];
    w.edit = new QLineEdit;
    w.edit->setMaxLength(t.max_chars);
    column->addWidget(w.edit);
    auto* buttons = new QHBoxLayout;
    w.cancel = new QPushButton(FromUtf8("やめる"));
    w.confirm = new QPushButton(FromUtf8(t.confirm));
    w.confirm->setDefault(true);
    w.confirm->setAutoDefault(true);
    w.cancel->setAutoDefault(false);
    buttons->addWidget(w.cancel);
    buttons->addWidget(w.confirm);
    column->addLayout(buttons);
    const Page which = static_cast<Page>(i);
    QObject::connect(w.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(w.confirm, &QPushButton::clicked, &dialog,
                     [this, which] { impl_->TryConfirm(which); });
    impl_->pages->addWidget(page);
  }
  impl_->refusal =
      new QLabel(FromUtf8("IPアドレス（a.b.c.d または a.b.c.d:ポート）を入力してください"));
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

QWidget* SettingsDialog::Edit(Page page) const {
  return impl_->widgets[Index(page)].edit;
}

QWidget* SettingsDialog::ConfirmButton(Page page) const {
  return impl_->widgets[Index(page)].confirm;
}

QWidget* SettingsDialog::CancelButton(Page page) const {
  return impl_->widgets[Index(page)].cancel;
}

QWidget* SettingsDialog::RefusalLine() const {
  return impl_->refusal;
}

std::string ClipboardText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr ? clipboard->text().toStdString() : std::string();
}

}  // namespace platform
