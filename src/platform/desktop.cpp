/*
 * Gives the game Qt and Linux services: starting a program detached, opening a file with the
 * desktop's viewer, cancelling the top modal dialog, and showing message or question boxes. When a
 * caller wants to know that a started program has ended, its process id is turned into a pidfd. A
 * QSocketNotifier on the application's event loop then fires the callback on the window thread.
 * The boxes are skipped, or answered with the caller's fallback, when there is no QApplication or
 * the platform is offscreen or minimal.
 */
#include "platform/desktop.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QString>
#include <QUrl>

namespace platform {

namespace {

// Without a real screen a modal box could never be answered, so the callers skip it.
bool CanShowBoxes() {
  const QString name = QGuiApplication::platformName();
  return QApplication::instance() != nullptr && name != "offscreen" && name != "minimal";
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Tells the window thread when a process that is not our child ends: its pidfd becomes
// readable then. The watcher deletes itself after telling.
void WatchProcessEnd(qint64 pid, std::function<void()> on_end) {
  // A pidfd lets the code watch a process that is not a child of this one, which is the case for a
  // detached start.
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (fd < 0) {
    // ESRCH means the process has already gone. The callback then runs at once, inside the
    // caller's own call.
    if (errno == ESRCH) {
      on_end();  // it has ended already
    }
    return;  // a kernel without pidfds: the end goes unnoticed
  }
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [notifier, fd, on_end = std::move(on_end)] {
                     // The notifier is disabled before the fd is closed so the closed descriptor
                     // is never polled again. deleteLater is used because the notifier is still
                     // inside its own signal.
                     notifier->setEnabled(false);
                     ::close(fd);
                     notifier->deleteLater();
                     on_end();
                   });
}

}  // namespace

bool StartProgram(const std::filesystem::path& program, std::function<void()> on_end) {
  const QString path = QString::fromStdString(program.string());
  qint64 pid = 0;
  // The program runs with its own folder as the working directory.
  if (!QProcess::startDetached(path, {}, QString::fromStdString(program.parent_path().string()),
                               &pid)) {
    return false;
  }
  if (on_end) {
    WatchProcessEnd(pid, std::move(on_end));
  }
  return true;
}

void CancelModalDialogs() {
  // The game opens one at a time; the one on top is the one open.
  if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
    // Only the topmost modal widget is rejected, and only when it is a QDialog.
    dialog->reject();
  }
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
    // Closing the box without choosing leaves clickedButton() matching none of the answers, so the
    // fallback is returned. With answers {"Yes", "No"}, clicking No returns 1.
    if (box.clickedButton() == buttons[i]) {
      return static_cast<int>(i);
    }
  }
  return fallback;
}

}  // namespace platform
