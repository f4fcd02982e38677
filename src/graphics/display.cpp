#include "graphics/display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/image_codec.h"
#include "platform/numbered_log.h"
#include "platform/presenter.h"
#include "platform/screen_saver.h"

namespace qx {

TDDDD::TDDDD(platform::Presenter* presenter)
    : presenter_(presenter), losses_seen_(TDDDDGenSurface::LossesSoFar()) {
  Halt = [](const std::string& text) {
    std::fprintf(stderr, "display error: %s\n", text.c_str());
    std::_Exit(1);
  };
  if (presenter_ != nullptr) {
    presenter_->SetDisplayHandlers([this] { MarkAllLost(); }, [this] { Repaint(); });
  }
}

TDDDD::~TDDDD() {
  if (presenter_ != nullptr) {
    presenter_->SetDisplayHandlers({}, {});
    presenter_->ReleaseFrame();  // the window repaints from the back buffer
  }
  // Surfaces that outlive the display must not call back into it.
  std::lock_guard<std::mutex> lock(keep_mutex_);
  for (TDDDDSurface* s : kept_)
    s->ForgetOwner();
  kept_.clear();
}

void TDDDD::Loaded() {
  if (DisableScreenSaver && screen_saver_ == nullptr) {
    screen_saver_ = std::make_unique<platform::ScreenSaverInhibitor>();
  }
}

bool TDDDD::ChangeToWindow(int32_t width, int32_t height) {
  auto back = std::make_unique<TDDDDGenSurface>(width, height);
  if (back->Width() != width || back->Height() != height || width < 1 || height < 1) {
    CheckResult(-1, "バックバッファの作成に失敗しました");
    return false;
  }
  if (presenter_ != nullptr) {
    presenter_->ReleaseFrame();  // the window repaints from the old back buffer
  }
  back_ = std::move(back);
  width_ = width;
  height_ = height;
  shown_ = false;
  damage_.clear();
  if (presenter_ != nullptr) {
    presenter_->SetClientSize(width, height);
    // Open in a window, the game is running: the screen saver stays off from now on.
    Loaded();
  }
  return true;
}

void TDDDD::Present() {
  if (back_ == nullptr)
    return;
  // A lost back buffer shows nothing new until the next repaint restores it.
  if (presenter_ == nullptr || back_->IsLost())
    return;
  if (!shown_) {
    damage_.assign(1, platform::FrameRect{0, 0, back_->Width(), back_->Height()});
  } else if (damage_.empty()) {
    return;  // the window shows this very picture already
  }
  presenter_->Present(back_->Bits(), back_->Width(), back_->Height(), back_->Pitch(), damage_);
  shown_ = true;
  damage_.clear();
}

void TDDDD::AddDamage(const TDrawRect& rect) {
  const TDrawRect r = rect.ClippedTo(width_, height_);
  if (r.Right > r.Left && r.Bottom > r.Top)
    damage_.push_back(platform::FrameRect{r.Left, r.Top, r.Width(), r.Height()});
}

void TDDDD::ClearBackBuffer() {
  FillRect(TDrawRect{0, 0, width_, height_});
}

void TDDDD::FillRect(const TDrawRect& rect) {
  if (back_ == nullptr)
    return;
  back_->Fill(rect, BackColor);
  AddDamage(TDrawRect{std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
                      std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom)});
}

void TDDDD::AddSurface(TDDDDSurface* surface) {
  std::lock_guard<std::mutex> lock(keep_mutex_);
  if (std::find(kept_.begin(), kept_.end(), surface) == kept_.end())
    kept_.push_back(surface);
}

void TDDDD::RemoveSurface(TDDDDSurface* surface) {
  std::lock_guard<std::mutex> lock(keep_mutex_);
  kept_.erase(std::remove(kept_.begin(), kept_.end(), surface), kept_.end());
}

int32_t TDDDD::RestoreSurfaces() {
  std::lock_guard<std::recursive_mutex> surfaces(surface_mutex_);
  int32_t restored = 0;
  if (back_ != nullptr && back_->RestoreIfLost()) {
    // The back buffer is redrawn whole every frame; it needs no Restored mark.
    back_->ClearRestored();
    ++restored;
  }
  std::lock_guard<std::mutex> lock(keep_mutex_);
  for (TDDDDSurface* s : kept_) {
    if (s->RestoreIfLost())
      ++restored;
  }
  return restored;
}

void TDDDD::Repaint() {
  // Most repaints follow no loss: the keep list is walked only after one.
  const uint64_t losses = TDDDDGenSurface::LossesSoFar();
  if (losses_seen_.exchange(losses) == losses)
    return;
  if (RestoreSurfaces() > 0 && OnRestore)
    OnRestore();
}

void TDDDD::MarkAllLost() {
  // The window shows the restored back buffer whole once it is drawn again.
  shown_ = false;
  if (back_ != nullptr)
    back_->MarkLost();
  std::lock_guard<std::mutex> lock(keep_mutex_);
  for (TDDDDSurface* s : kept_)
    s->MarkLost();
}

int32_t TDDDD::CheckResult(int32_t result, std::string_view text) {
  if (result == 0)
    return result;
  if (HaltOnError && Halt)
    Halt(std::string(text) + platform::ErrorCodeText(static_cast<uint32_t>(result)));
  return result;
}

bool TDDDD::SaveBackBufferPng(const std::filesystem::path& file, std::string* error) const {
  if (back_ == nullptr) {
    if (error != nullptr)
      *error = "the display is not open";
    return false;
  }
  return platform::WritePngRgb(file, back_->Width(), back_->Height(), back_->Bits(), back_->Pitch(),
                               error);
}

}  // namespace qx
