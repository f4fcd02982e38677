/*
 * Builds a modal page of labelled horizontal sliders from given texts and start positions, and
 * reports every slider move as on_change(index, value). The constructor lays out the widgets once.
 * Exec sizes the dialog, centres it over the main window through PlaceDialogOver, and blocks until
 * OK or close. Bar gives access to the sliders kept in Impl.
 */
#include "platform/sound_dialog.h"

#include "platform/game_window.h"
#include "platform/sub_window_places.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace platform {

namespace {

// These are the upper ends of the bars, in order; each bar's range runs from 0 to its entry here.
constexpr std::array<int, SoundDialog::kBars> kMaxPositions = {20, 20, 4};
constexpr int kClientSize = 230;

QString FromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

struct SoundDialog::Impl {
  QDialog dialog;
  std::array<QSlider*, kBars> bars{};
};

SoundDialog::SoundDialog(const SoundPageTexts& texts, std::array<int, kBars> positions,
                         std::function<void(int, int)> on_change)
    : impl_(std::make_unique<Impl>()) {
  QDialog& dialog = impl_->dialog;
  dialog.setWindowTitle(FromUtf8(texts.title));
  dialog.resize(kClientSize, kClientSize);
  // The layout and every widget added to it become children of the dialog, so they are destroyed
  // with Impl.
  auto* grid = new QGridLayout(&dialog);
  grid->addWidget(new QLabel(FromUtf8(texts.heading)), 0, 0, 1, 2);
  for (int i = 0; i < kBars; ++i) {
    auto* bar = new QSlider(Qt::Horizontal);
    bar->setRange(0, kMaxPositions[static_cast<size_t>(i)]);
    bar->setValue(positions[static_cast<size_t>(i)]);
    bar->setTickPosition(QSlider::TicksBelow);
    QObject::connect(bar, &QSlider::valueChanged, &dialog,
                     [i, on_change](int value) { on_change(i, value); });
    impl_->bars[static_cast<size_t>(i)] = bar;
    grid->addWidget(new QLabel(FromUtf8(texts.labels[static_cast<size_t>(i)])), i + 1, 0);
    grid->addWidget(bar, i + 1, 1);
  }
  auto* ok = new QPushButton("OK");
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  grid->addWidget(ok, kBars + 1, 1, Qt::AlignRight);
}

SoundDialog::~SoundDialog() = default;

void SoundDialog::Exec(const GameWindow* over) {
  QDialog& dialog = impl_->dialog;
  // Grows the dialog to at least what its contents need before placing it, so PlaceDialogOver
  // centres the size that is actually shown.
  dialog.resize(dialog.size().expandedTo(dialog.minimumSizeHint()));  // its size when shown
  PlaceDialogOver(dialog, over);
  dialog.exec();
}

QWidget* SoundDialog::Bar(int index) const {
  return impl_->bars.at(static_cast<size_t>(index));
}

}  // namespace platform
