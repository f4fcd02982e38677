// A lost display: restore fires only after a real loss, every lost texture is
// made again once, and the next frame shows the same picture.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "data/qd_arc.h"
#include "graphics/alpha32_vek.h"
#include "graphics/display.h"
#include "graphics/support/gfx_fixture.h"

namespace qx {
namespace {

// Gives every pixel of the 6 x 4 test image its own colour, because the x and y terms never
// overlap; a wrongly remade texture therefore changes the compared frame.
uint32_t Pattern(int x, int y) {
  return 0x00030000u * (x + 1) + 0x00000500u * (y + 1) + 7;
}

class RestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ChangeToWindow(64, 32));
    drawer_ = std::make_unique<TAlpha32VEK>(&display_, nullptr, 2, 10000);
    // OnRestore rebuilds the drawer's textures and counts its calls, so tests can see how often a
    // restore fired.
    display_.OnRestore = [this] {
      ++restores_;
      drawer_->RebuildTextures();
    };
    const auto png = platform::EncodePng(test::TrueColour(6, 4, 24, Pattern));
    folder_.Write("data\\court.png", png);
    // The same PNG also goes into a one-member archive, so face_ is loaded through LoadTextureQDA
    // while court_ comes from the folder.
    const QdaMember members[] = {{"qxface00.png", png}};
    const QdaBytes bytes = QdaWriteArchive("CHAR", 1, 0, 0, false, members);
    ASSERT_TRUE(archive_.OpenBytes(bytes.bytes).ok());
    ASSERT_TRUE(drawer_->LoadTexture(court_, "data\\court.png", false, false, 0, kmOpaque, -1));
    ASSERT_TRUE(drawer_->LoadTextureQDA(face_, "qxface00.png", archive_, true, true, 0, kmFirstClear, -1));
    // grid_ is an empty texture with no file behind it; a restore must remake it as well.
    ASSERT_TRUE(drawer_->MakeEmptyTexture(grid_, "grid", 8, 0, 0));
  }

  // Clears the back buffer, queues court_ at layer 90 and face_ mirrored at layer 1000, then
  // flushes and returns a copy of every pixel for comparison.
  std::vector<uint32_t> DrawFrame() {
    display_.BackBuffer()->Fill({0, 0, 64, 32}, 0x00010101);
    drawer_->DrawAt(court_, 0, 0, 6, 4, 0, 0, 90, 255, 0, 0, 0, 0);
    drawer_->DrawAt(face_, 1, 1, 4, 3, 10, 2, 1000, 255, 0, 0, 1, 0);
    drawer_->Flush();
    const TDDDDGenSurface& b = *display_.BackBuffer();
    return std::vector<uint32_t>(b.Bits(), b.Bits() + b.Width() * b.Height());
  }

  test::TempProgramFolder folder_;
  TDDDD display_;
  TQDAStream archive_;
  std::unique_ptr<TAlpha32VEK> drawer_;
  TALTexture court_, face_, grid_;
  int restores_ = 0;
};

TEST_F(RestoreTest, RepaintWithoutLossFiresNothingAndRemakesNothing) {
  const int32_t listed = drawer_->ListCount();
  const int32_t grid_number = grid_.ListNumber;
  // Repaint with nothing marked lost must neither call OnRestore nor add list entries.
  display_.Repaint();
  display_.Repaint();
  EXPECT_EQ(restores_, 0);
  EXPECT_EQ(drawer_->ListCount(), listed);
  EXPECT_EQ(grid_.ListNumber, grid_number);  // the empty texture is not remade on every repaint
}

TEST_F(RestoreTest, LosingEverythingReloadsEachTextureOnceAndDrawsTheSameFrame) {
  const std::vector<uint32_t> before = DrawFrame();
  const int32_t listed = drawer_->ListCount();
  // MarkAllLost marks every surface lost. The frame drawn while lost is thrown away, and only the
  // frame after Repaint is compared.
  display_.MarkAllLost();
  DrawFrame();  // blits fail silently while lost
  display_.Repaint();
  EXPECT_EQ(restores_, 1);
  // ListCount grows by one for each remade texture, so three more means court_, face_ and grid_
  // were each made once.
  EXPECT_EQ(drawer_->ListCount(), listed + 3);  // three textures, each made again once
  EXPECT_TRUE(court_.HasSurface());
  EXPECT_TRUE(face_.HasSurface());
  EXPECT_TRUE(grid_.HasSurface());
  EXPECT_EQ(DrawFrame(), before);
  // A second Repaint with nothing lost fires no further restore.
  display_.Repaint();
  EXPECT_EQ(restores_, 1);
  EXPECT_EQ(drawer_->ListCount(), listed + 3);
}

TEST_F(RestoreTest, OnlyTheTexturesThatWereLostAreMadeAgain) {
  const std::vector<uint32_t> before = DrawFrame();
  const int32_t court_number = court_.ListNumber;
  const int32_t face_number = face_.ListNumber;
  // Only face_'s two surfaces are marked lost. Repaint still fires one restore, but court_ keeps
  // its list number while face_ gets a new one.
  face_.Tile->MarkLost();
  face_.Mirror->MarkLost();
  display_.Repaint();
  EXPECT_EQ(restores_, 1);
  EXPECT_EQ(court_.ListNumber, court_number);
  EXPECT_NE(face_.ListNumber, face_number);
  EXPECT_EQ(DrawFrame(), before);
}

// Loads on the loop thread and repaints that restore and rebuild on the window
// thread take turns: neither sees the other's half-made texture list.
TEST_F(RestoreTest, LoadsAndRebuildsOnTwoThreadsTakeTurns) {
  std::atomic<bool> done{false};
  // The loop thread forces 150 reloads of court_ and face_, while this thread keeps marking
  // everything lost and repainting until it sees done.
  std::thread loop([&] {
    for (int i = 0; i < 150; ++i) {
      drawer_->LoadTexture(court_, "data\\court.png", true, false, 0, kmOpaque, -1);
      drawer_->LoadTextureQDA(face_, "qxface00.png", archive_, true, true, 0, kmFirstClear, -1);
    }
    done = true;
  });
  while (!done) {
    display_.MarkAllLost();
    display_.Repaint();
  }
  loop.join();
  // A last loss and repaint after join must leave every texture with a surface, court_ not lost,
  // and the list entry at court_'s number pointing back to court_.
  display_.MarkAllLost();
  display_.Repaint();
  EXPECT_TRUE(court_.HasSurface());
  EXPECT_TRUE(face_.HasSurface());
  EXPECT_TRUE(grid_.HasSurface());
  EXPECT_FALSE(court_.Tile->IsLost());
  EXPECT_EQ(drawer_->ListedTexture(court_.ListNumber), &court_);
}

}  // namespace
}  // namespace qx
