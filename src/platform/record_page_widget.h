// The record labels both online windows show: a caption and a value per
// label, laid out in two columns. Window-thread only; used inside this folder.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <QWidget>

#include "platform/record_page_view.h"

class QLabel;

namespace platform {

class RecordPageWidget : public QWidget {
 public:
  explicit RecordPageWidget(QWidget* parent = nullptr);
  void Show(const RecordPageValues& page);
  // The value labels' texts as shown (UTF-8), in label order.
  std::vector<std::string> Values() const;

 private:
  std::array<QLabel*, RecordPageValues::kLabels> values_{};
  QLabel* max_chain_caption_ = nullptr;
};

}  // namespace platform
