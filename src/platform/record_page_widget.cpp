/*
 * Builds a grid of caption and value label pairs, fills the values from Shift-JIS texts in Show
 * and reads them back as UTF-8 in Values. The captions are fixed; only the streak caption's text
 * follows the page's streak_shown flag. values_ holds the value labels in label order, the same
 * order as RecordPageValues::values, so Show and Values index both by position.
 */
#include "platform/record_page_widget.h"

#include <QGridLayout>
#include <QLabel>

#include "platform/widget_text.h"

namespace platform {

namespace {

// The caption of each value label, in label order; the streak has none.
constexpr const char* kCaptions[RecordPageValues::kLabels] = {"試合数",
                                                              "勝利数",
                                                              "勝率",
                                                              "完封勝利数",
                                                              "最大連勝数",
                                                              "",
                                                              "倒した数",
                                                              "倒された数",
                                                              "ボール支配率",
                                                              "シュートヒット率",
                                                              "ノーマルシュート率",
                                                              "必殺シュート率",
                                                              "ナイスシュート率",
                                                              "外野シュート率",
                                                              "ジャンプシュート率",
                                                              "平均ボール保持時間",
                                                              "平均パス回数",
                                                              "被インターセプト数",
                                                              "インターセプト数",
                                                              "守備率",
                                                              "対ノーマル守備率",
                                                              "対必殺守備率",
                                                              "対ナイス守備率",
                                                              "対外野守備率",
                                                              "対ジャンプ守備率",
                                                              "キャッチ対応率",
                                                              "回避対応率"};
// Index of the caption that Show blanks or restores; the constructor keeps a pointer to that
// label.
constexpr int kMaxChainLabel = 4;
// Labels 0 to 13 fill grid columns 0 and 1, and labels 14 to 26 fill columns 2 and 3. For example,
// label 20 goes to row 20 % 14 = 6, caption column 20 / 14 * 2 = 2, value column 3.
constexpr int kRowsPerColumn = 14;

}  // namespace

RecordPageWidget::RecordPageWidget(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < RecordPageValues::kLabels; ++i) {
    const int row = i % kRowsPerColumn;
    const int column = i / kRowsPerColumn * 2;
    // Index 5 has an empty caption, so its row shows a value only.
    auto* caption = new QLabel(QString::fromUtf8(kCaptions[i]));
    auto* value = new QLabel;
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Keeps each value label at least seven digits wide in its own font, whatever text it holds.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    grid->addWidget(caption, row, column);
    grid->addWidget(value, row, column + 1);
    values_[static_cast<size_t>(i)] = value;
    if (i == kMaxChainLabel) {
      max_chain_caption_ = caption;
    }
  }
  // Only the value columns 1 and 3 take extra width; the caption columns keep their natural width.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
}

void RecordPageWidget::Show(const RecordPageValues& page) {
  for (size_t i = 0; i < values_.size(); ++i) {
    // page.values and values_ both have kLabels entries, so the same index is valid on both.
    values_[i]->setText(FromCp932(page.values[i]));
  }
  // Hiding only blanks the caption text; the label and its value stay in the grid, so the layout
  // does not shift.
  max_chain_caption_->setText(page.streak_shown ? QString::fromUtf8(kCaptions[kMaxChainLabel])
                                                : QString());
}

std::vector<std::string> RecordPageWidget::Values() const {
  std::vector<std::string> texts;
  for (const QLabel* value : values_) {
    // toStdString gives UTF-8, not the Shift-JIS that Show was given.
    texts.push_back(value->text().toStdString());
  }
  return texts;
}

}  // namespace platform
