#include "app/shell/game_run.h"

#include <QAction>
#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/game_config.h"
#include "app/shell/shell_texts.h"
#include "data/edition.h"
#include "match/support/hand_data_pack.h"  // the game data the start-up loads
#include "match/support/match_fixture.h"
#include "support/game_process.h"
#include "support/start_data.h"
#include "support/temp_program_folder.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

// A program folder with its own runtime folder, so the single-instance socket of one test
// never meets another's.
struct TRunFolder {
  TRunFolder() {
    fs::create_directories(Runtime);
    fs::permissions(Runtime, fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);
  }
  // The start data and a configuration in a language (2 English, 1 Japanese).
  const fs::path& ReadyToStart(uint32_t language = 2) {
    test::WriteStartData(Folder.Path);
    test::WriteStartConfig(Folder.Path, language);
    return Folder.Path;
  }
  test::TTempProgramFolder Folder;
  fs::path Runtime = Folder.Path / "runtime";
};

// The windowed game on the offscreen platform: the loop thread, the window jobs and the
// close all run for real.
int RunQxz(std::vector<std::string> args) {
  args.insert(args.begin(), "qxz");
  args.push_back("-platform");
  args.push_back("offscreen");
  std::vector<char*> argv;
  for (auto& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  return RunGame(static_cast<int>(args.size()), argv.data());
}

// The file the start-up's table load needs first: the developer edition reads its tables
// from loose files and never opens the archive.
const fs::path kTablesFile = DevDataMode == 1 ? fs::path("data") / "dbg" / "QXRankData.csv"
                                              : fs::path("data") / "QXData.nk2";

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GameRun, RunsFramesInItsWindowAndClosesCleanly) {
  TRunFolder run;
  const fs::path& folder = run.Folder.Path;
  test::WriteStartData(folder);
  test::WriteStartConfig(folder);
  EXPECT_EQ(RunQxz({"--frames=30", "--unpaced"}), 0);
  // The close saved the options, the player record and the configuration.
  EXPECT_EQ(fs::file_size(folder / "data" / "qxoption.vek"), 136u);
  EXPECT_EQ(fs::exists(folder / "data" / "qxrecord.nk2"), NoRecordMode == 0);
  EXPECT_EQ(fs::file_size(folder / "data" / "qxcfg.vek"), 120u);
  // A second run in the same process starts afresh.
  EXPECT_EQ(RunQxz({"--frames=5", "--unpaced"}), 0);
}

TEST(GameRun, ATerminationSignalClosesThroughTheStagedExitAndSavesEverything) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    TRunFolder run;
    const fs::path& folder = run.Folder.Path;
    test::WriteStartData(folder);
    test::WriteStartConfig(folder);
    std::thread killer([signal, &run] {
      // Once the game runs its frames (its window thread answers a later start).
      test::WaitUntilRunning(run.Runtime);
      kill(getpid(), signal);
    });
    EXPECT_EQ(RunQxz({}), 0) << "signal " << signal;
    killer.join();
    EXPECT_EQ(fs::file_size(folder / "data" / "qxoption.vek"), 136u);
    EXPECT_EQ(fs::exists(folder / "data" / "qxrecord.nk2"), NoRecordMode == 0);
  }
}

TEST(GameRun, ANewConfigurationWithoutALanguageIsGivenOneAndSavedAtOnce) {
  TRunFolder run;
  const fs::path& folder = run.Folder.Path;
  test::WriteStartData(folder);
  test::WriteStartConfig(folder, kLanguageNotChosen);
  EXPECT_EQ(RunQxz({"--frames=3", "--unpaced"}), 0);
  const TCfgLoad saved = LoadConfigFile();
  ASSERT_TRUE(saved.ok()) << saved.reason;
  EXPECT_EQ(saved.Cfg.Language,
            kLanguageJapanese);  // nobody could answer: Japanese, as the game first sets it
}

// Start-up failures: each shows its text in the player's language (both when the
// language is not known yet), ends with code 1 and leaves every file as it was.
TEST(GameRun, StartUpFailuresSayWhyAndLoseNoFile) {
  struct TCase {
    const char* Name;
    void (*Break)(const fs::path& folder);
    const char* Expected;
  };
  const TCase cases[] = {
      {"missing configuration", [](const fs::path& f) { fs::remove(f / "data" / "qxcfg.vek"); },
       "At first start \"qxztcfg.exe\", and set it."},
      {"damaged configuration",
       [](const fs::path& f) { std::ofstream(f / "data" / "qxcfg.vek") << "short"; },
       "「qxztcfg.exe」を起動して、設定をおこなってください"},
      {"missing tables", [](const fs::path& f) { fs::remove(f / kTablesFile); },
       "Error DDDD1Init:"},
      {"damaged tables", [](const fs::path& f) { std::ofstream(f / kTablesFile) << "not a table"; },
       "Error DDDD1Init:"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRunFolder run;
    const fs::path& folder = run.Folder.Path;
    test::WriteStartData(folder);
    test::WriteStartConfig(folder);
    std::ofstream(folder / "data" / "qxoption.vek", std::ios::binary) << std::string(136, '\x01');
    c.Break(folder);
    const std::string config_before = FileBytes(folder / "data" / "qxcfg.vek");
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunQxz({"--frames=5", "--unpaced"}), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.Expected), std::string::npos) << said;
    EXPECT_EQ(FileBytes(folder / "data" / "qxcfg.vek"), config_before);
    EXPECT_EQ(FileBytes(folder / "data" / "qxoption.vek"), std::string(136, '\x01'));
  }
}

TEST(GameRun, JapaneseStartUpErrorsAreInJapanese) {
  TRunFolder run;
  const fs::path& folder = run.Folder.Path;
  test::WriteStartData(folder);
  test::WriteStartConfig(folder, kLanguageJapanese);
  fs::remove(folder / kTablesFile);
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunQxz({"--frames=5", "--unpaced"}), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("エラーですな DDDD1Init:"), std::string::npos) << said;
  // The box title: the program's name ("qxz2.5"), or the window's Japanese title ("qxz2.5t")
  // where the failing step comes after the window has its title (the regional edition).
  EXPECT_NE(said.find(RegionalEdition == 1 ? "qxz2.5t:" : "qxz2.5:"), std::string::npos) << said;
}

TEST(GameRun, ABadOptionEndsWithAnErrorCode) {
  TRunFolder run;
  test::WriteStartData(run.Folder.Path);
  test::WriteStartConfig(run.Folder.Path);
  EXPECT_EQ(RunQxz({"--frames=x"}), 2);
  EXPECT_EQ(RunQxz({"--lobby=ftp://lobby.example"}), 2);
  EXPECT_EQ(RunQxz({"--lobby="}), 2);
}

// Runs fn on the window thread and waits for it (from a helper thread while the game runs).
void OnWindowThread(const std::function<void()>& fn) {
  QMetaObject::invokeMethod(qApp, fn, Qt::BlockingQueuedConnection);
}

// The menu item or menu with this text, as the menu bar shows it now.
QAction* MenuAction(const QString& text) {
  for (QWidget* widget : QApplication::allWidgets()) {
    for (QAction* action : widget->actions()) {
      if (action->text() == text) {
        return action;
      }
    }
  }
  return nullptr;
}

// Chooses a menu item as a click on it does.
void ChooseMenuItem(const QString& text) {
  OnWindowThread([text] {
    QAction* item = MenuAction(text);
    ASSERT_NE(item, nullptr) << text.toStdString();
    item->trigger();
  });
}

// Waits (at most a minute) until the window shows a menu with this text.
bool WaitForMenu(const QString& text) {
  for (int i = 0; i < 3000; ++i) {
    bool shown = false;
    OnWindowThread([&] { shown = MenuAction(text) != nullptr; });
    if (shown) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void WriteConfig(const fs::path& file, const TQXCfgRec& cfg) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(&cfg), sizeof cfg);
}

// The configuration tool, as the game starts it from its Option menu: this one saves a
// Japanese configuration with other volumes and ends.
void PlaceConfigTool(const fs::path& folder, const TQXCfgRec& saves) {
  WriteConfig(folder / "tool_saves.vek", saves);
  const fs::path tool = folder / "qxztcfg";
  std::ofstream(tool) << "#!/bin/sh\ncp tool_saves.vek data/qxcfg.vek.new\n"
                         "mv data/qxcfg.vek.new data/qxcfg.vek\n";
  fs::permissions(tool, fs::perms::owner_all);
}

TEST(GameRun, WhatTheToolSavedIsPutToUseWhenItEndsAndKeptAtTheClose) {
  TRunFolder run;
  const fs::path& folder = run.ReadyToStart();
  TQXCfgRec tool_saves = DefaultConfig();
  tool_saves.Language = 1;
  tool_saves.BgmVolume = 60;
  tool_saves.KeyCodes[4] = 0x39;
  PlaceConfigTool(folder, tool_saves);
  bool japanese_menus = false;
  std::string app_name;
  std::thread player([&] {
    test::WaitUntilRunning(run.Runtime);
    ChooseMenuItem("Configuration(&C)");
    // The tool's language reaches the menus (every Japanese menu has this item) and the
    // application name.
    japanese_menus = WaitForMenu("おわり(&X)");
    OnWindowThread([&] { app_name = QApplication::applicationName().toStdString(); });
    ChooseMenuItem(japanese_menus ? "おわり(&X)" : "End(&X)");
  });
  EXPECT_EQ(RunQxz({"--unpaced"}), 0);
  player.join();
  EXPECT_TRUE(japanese_menus);
  EXPECT_EQ(app_name, GetAppName(true, TLang::kJapanese));
  EXPECT_EQ(FileBytes(folder / "data" / "qxcfg.vek"), FileBytes(folder / "tool_saves.vek"));
}

TEST(GameRun, TheCloseNeverWritesOverAConfigurationSavedWhileTheGameRan) {
  TRunFolder run;
  const fs::path& folder = run.ReadyToStart();
  TQXCfgRec saved_meanwhile = DefaultConfig();
  saved_meanwhile.Language = 2;
  saved_meanwhile.SeVolume = 90;
  std::thread player([&] {
    test::WaitUntilRunning(run.Runtime);
    WriteConfig(folder / "data" / "qxcfg.vek", saved_meanwhile);
    ChooseMenuItem("End(&X)");
  });
  EXPECT_EQ(RunQxz({"--unpaced"}), 0);
  player.join();
  const TCfgLoad now = LoadConfigFile();
  ASSERT_TRUE(now.ok()) << now.reason;
  EXPECT_EQ(now.Cfg.SeVolume, saved_meanwhile.SeVolume);
}

// A save killed half-way leaves a hidden temporary file; the next start removes those of its
// own pattern and nothing else.
TEST(GameRun, TheStartRemovesTheTemporaryFilesOfKilledSaves) {
  TRunFolder run;
  const fs::path& folder = run.ReadyToStart();
  const fs::path data = folder / "data";
  const char* const ours[] = {".qxcfg.vek.a1B2c3", ".qxoption.vek.Zz9Yy8",
                              ".qxz-write-probe.Q1w2E3"};
  const char* const others[] = {".hidden", ".qxcfg.vek.tmp", "notes.txt"};
  const auto an_hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const char* name : ours) {
    std::ofstream(data / name) << "half";
    fs::last_write_time(data / name, an_hour_ago);
  }
  for (const char* name : others) {
    std::ofstream(data / name) << "someone else's";
    fs::last_write_time(data / name, an_hour_ago);
  }
  EXPECT_EQ(RunQxz({"--frames=3", "--unpaced"}), 0);
  for (const char* name : ours) {
    EXPECT_FALSE(fs::exists(data / name)) << name;
  }
  for (const char* name : others) {
    EXPECT_TRUE(fs::exists(data / name)) << name;
  }
}

// Without the data pack the player reads one message, in the configuration's language when
// there is one and in both otherwise, saying what is missing and how to make it.
TEST(GameRun, AMissingDataPackIsSaidOnceInThePlayersLanguage) {
  struct TCase {
    const char* Name;
    void (*Break)(const fs::path& folder);
    bool English;
    bool Japanese;
  };
  const TCase cases[] = {
      {"no data folder", [](const fs::path& f) { fs::remove_all(f / "data"); }, true, true},
      {"an English configuration but no archives",
       [](const fs::path& f) {
         fs::remove(f / "data" / "QXData.nk2");
         fs::remove(f / "data" / "defteam.nk2");
       },
       true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRunFolder run;
    const fs::path& folder = run.ReadyToStart();
    c.Break(folder);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunQxz({"--frames=5", "--unpaced"}), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string english = DataPackMissingText(TLang::kEnglish, folder.string());
    const std::string japanese = DataPackMissingText(TLang::kJapanese, folder.string());
    EXPECT_EQ(said.find(english) != std::string::npos, c.English) << said;
    EXPECT_EQ(said.find(japanese) != std::string::npos, c.Japanese) << said;
    EXPECT_EQ(said.find("not writable"), std::string::npos) << said;
    EXPECT_EQ(said.find("qxztcfg"), std::string::npos) << said;
    // Said once: one "how to make it" per language shown.
    size_t hows = 0;
    for (size_t at = said.find("qxdata build"); at != std::string::npos;
         at = said.find("qxdata build", at + 1)) {
      ++hows;
    }
    EXPECT_EQ(hows, static_cast<size_t>(c.English) + static_cast<size_t>(c.Japanese)) << said;
  }
}

}  // namespace
}  // namespace qx
