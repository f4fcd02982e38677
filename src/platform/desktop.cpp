#include "platform/desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QString>
#include <QUrl>

namespace platform {

namespace {

bool CanShowBoxes() {
  const QString name = QGuiApplication::platformName();
  return QApplication::instance() != nullptr && name != "offscreen" && name != "minimal";
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

bool StartProgram(const std::filesystem::path& program) {
  const QString path = QString::fromStdString(program.string());
  return QProcess::startDetached(path, {}, QString::fromStdString(program.parent_path().string()));
}

bool OpenDocument(const std::filesystem::path& file) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

void ShowInfoBox(std::string_view title_utf8, std::string_view text_utf8) {
  if (CanShowBoxes()) {
    QMessageBox::information(nullptr, FromUtf8(title_utf8), FromUtf8(text_utf8));
  }
}

int AskChoice(std::string_view title_utf8, std::string_view text_utf8,
              const std::vector<std::string>& answers, int fallback) {
  if (!CanShowBoxes()) {
    return fallback;
  }
  QMessageBox box(QMessageBox::Question, FromUtf8(title_utf8), FromUtf8(text_utf8));
  std::vector<QPushButton*> buttons;
  for (const std::string& answer : answers) {
    buttons.push_back(box.addButton(FromUtf8(answer), QMessageBox::AcceptRole));
  }
  box.exec();
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) {
      return static_cast<int>(i);
    }
  }
  return fallback;
}

}  // namespace platform
