// The record labels both online windows show: a caption and a value per
// label, laid out in two columns. Window-thread only; used inside this folder.
#pragma once

#include <array>

#include <QWidget>

#include "platform/record_page_view.h"

class QLabel;

namespace platform {

class RecordPageWidget : public QWidget {
 public:
  explicit RecordPageWidget(QWidget* parent = nullptr);
  void Show(const RecordPageValues& page);

 private:
  std::array<QLabel*, RecordPageValues::kLabels> values_{};
  QLabel* max_chain_caption_ = nullptr;
};

// CP932 bytes as a QString for a widget.
QString FromCp932(const std::string& cp932);
// A widget's UTF-16 text as CP932 bytes.
std::string ToCp932(const QString& text);

}  // namespace platform
