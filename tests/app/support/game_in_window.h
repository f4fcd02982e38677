// The game started in its real main window, unpaced, from a program folder the
// test made: a fixture for tests that run its frames and send it key events as
// a player's keyboard would. Pictures such tests take go to <build>/shots.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/scene/scene_ctrl.h"
#include "app/shell/game_app.h"
#include "platform/game_window.h"
#include "platform/paths.h"
#include "platform/qt_presenter.h"

namespace qx::test {

class GameInWindow : public ::testing::Test {
 protected:
  // Shows the window and starts the game from `folder` (its data pack already built there).
  void StartGame(const std::filesystem::path& folder) {
    previous_ = platform::ProgramFolder();
    folder_set_ = true;
    platform::SetProgramFolder(folder);
    window_ = std::make_unique<platform::GameWindow>();
    window_->Show();
    TGameAppConfig config;
    config.Pacing = TPacing::kUnpaced;
    config.Presenter = window_.get();
    config.Window = window_.get();
    game_ = std::make_unique<TGameApp>(config);
    ASSERT_TRUE(game_->Start()) << game_->Error();
  }
  void TearDown() override {
    game_.reset();
    window_.reset();
    if (folder_set_) {
      platform::SetProgramFolder(previous_);
    }
  }

  static std::filesystem::path ShotsFolder() { return std::filesystem::current_path() / "shots"; }
  platform::QtPresenter* Widget() const { return window_->GameWidget(); }
  TSceneNo Scene() const { return game_->Scenes().CurrentSceneNo(); }
  // Runs `n` frames, then lets the window take the events they caused.
  void Frames(int64_t n) {
    game_->RunFramesInline(n);
    QCoreApplication::processEvents();
  }
  // A key of Linux input number `code` pressed or released in the game's picture (the X
  // server numbers keys 8 higher).
  void Key(int code, bool down) {
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                    static_cast<quint32>(code + kXKeyOffset), 0, 0);
    QApplication::sendEvent(Widget(), &event);
  }

  std::unique_ptr<platform::GameWindow> window_;
  std::unique_ptr<TGameApp> game_;

 private:
  static constexpr int kXKeyOffset = 8;
  std::filesystem::path previous_;
  bool folder_set_ = false;
};

}  // namespace qx::test
