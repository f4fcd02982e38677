/*
 * Builds a modal settings dialog from a ConfigFields value and reads the edited values back out of
 * its widgets. Impl owns the QDialog, and its four box helpers each create one group of widgets,
 * keep pointers to them in Impl and set them from the given fields. Layouts hand every widget to
 * the dialog, so the dialog frees them all when Impl is destroyed. Fields() rebuilds a
 * ConfigFields from those stored pointers. Pressing Save passes Fields() to the save routine, and
 * the dialog closes only when that routine returns an empty text.
 */
#include "platform/config_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/key_mouse_state.h"

namespace platform {

namespace {

// X11 reports key codes 8 higher than Linux key numbers, so an X key code of 38 becomes Linux key
// 30.
constexpr quint32 kX11KeyOffset = 8;  // X key codes are Linux key numbers + 8
constexpr int kJoysticks = 4;
// Only the first three device buttons of each joystick get a spin box here.
constexpr int kJoyButtonsShown = 3;
constexpr int kDeviceButtons = 32;
constexpr int kJapaneseItem = 0;  // the language list: Japanese, then English
constexpr int kEnglishItem = 1;
constexpr char kPressAKey[] = "press a key";
// Each button is named by what it does in a match and in the menus; buttons 4 to 8 do
// nothing in play.
constexpr std::array<const char*, 12> kKeyLabels = {
    "Up",
    "Down",
    "Left",
    "Right",
    "Button 1: pass, duck (menus: confirm)",
    "Button 2: throw, catch (menus: back)",
    "Button 3: pause (menus: confirm)",
    "Button 4 (unused)",
    "Button 5 (unused)",
    "Button 6 (unused)",
    "Button 7 (unused)",
    "Button 8 (unused)"};

// A button that shows a key; clicked, it waits for the next key press and keeps its code.
class KeyButtonWidget final : public QPushButton {
 public:
  // The button shows the key's name as soon as it is built, so it never appears blank.
  explicit KeyButtonWidget(uint16_t code) : code_(code) { ShowCode(); }
  uint16_t Code() const { return code_; }

 protected:
  // The first click arms the button and grabs the keyboard, so the next key press reaches this
  // button wherever focus is. A second click before any key cancels and releases the grab, and the
  // old name comes back because code_ has not changed.
  void mousePressEvent(QMouseEvent* event) override {
    QPushButton::mousePressEvent(event);
    waiting_ = !waiting_;
    if (waiting_) {
      setText(kPressAKey);
      grabKeyboard();
    } else {
      releaseKeyboard();
      ShowCode();
    }
  }
  // When the button is not armed, keys get the normal push-button handling.
  void keyPressEvent(QKeyEvent* event) override {
    if (!waiting_) {
      QPushButton::keyPressEvent(event);
      return;
    }
    const quint32 native = event->nativeScanCode();
    // Codes below 8 become 0 rather than wrap around in the unsigned subtraction.
    const int code = native >= kX11KeyOffset ? KeyCodeFromLinuxKey(native - kX11KeyOffset) : 0;
    // A key with no mapping keeps the button armed and the keyboard grabbed, so the user can just
    // press another key.
    if (code == 0) {
      setText("unknown key: press another");
      return;
    }
    code_ = static_cast<uint16_t>(code);
    waiting_ = false;
    releaseKeyboard();
    ShowCode();
  }

 private:
  void ShowCode() { setText(QString::fromStdString(KeyCodeName(code_))); }
  uint16_t code_;
  bool waiting_ = false;
};

// The item index is the device value itself: 0 is the keyboard and 1 to 4 are joysticks 1 to 4, as
// in pad_device.
QComboBox* DeviceBox(uint32_t device) {
  auto* box = new QComboBox;
  box->addItems({"Keyboard", "Joystick 1", "Joystick 2", "Joystick 3", "Joystick 4"});
  box->setCurrentIndex(static_cast<int>(device));
  return box;
}

}  // namespace

struct ConfigDialog::Impl {
  QDialog dialog;
  std::function<std::string(const ConfigFields&)> save;
  // These pointers stay null until the constructor has run the box helpers, and Fields() needs
  // every one of them set.
  std::array<QComboBox*, 2> devices{};
  std::array<KeyButtonWidget*, 12> keys{};
  std::array<std::array<QSpinBox*, kJoyButtonsShown>, kJoysticks> joy{};
  QCheckBox* auto_assign = nullptr;
  QCheckBox* background = nullptr;
  QComboBox* size = nullptr;
  QComboBox* language = nullptr;
  QPushButton* save_button = nullptr;

  QGroupBox* PlayersBox(const ConfigFields& f);
  QGroupBox* KeysBox(const ConfigFields& f);
  QGroupBox* JoysticksBox(const ConfigFields& f);
  QGroupBox* WindowBox(const ConfigFields& f);
};

QGroupBox* ConfigDialog::Impl::PlayersBox(const ConfigFields& f) {
  auto* box = new QGroupBox("Players");
  auto* grid = new QGridLayout(box);
  for (int p = 0; p < 2; ++p) {
    devices[p] = DeviceBox(f.pad_device[p]);
    grid->addWidget(new QLabel(QString("Player %1").arg(p + 1)), p, 0);
    grid->addWidget(devices[p], p, 1);
  }
  auto_assign = new QCheckBox("Give each player the joystick of its number when attached");
  auto_assign->setChecked(f.auto_assign);
  background = new QCheckBox("Read joysticks while the game is in the background");
  background->setChecked(f.background);
  grid->addWidget(auto_assign, 2, 0, 1, 2);
  grid->addWidget(background, 3, 0, 1, 2);
  return box;
}

QGroupBox* ConfigDialog::Impl::KeysBox(const ConfigFields& f) {
  auto* box = new QGroupBox("Keyboard (click a key, then press the new one)");
  auto* grid = new QGridLayout(box);
  for (size_t i = 0; i < keys.size(); ++i) {
    keys[i] = new KeyButtonWidget(f.keys[i]);
    // The twelve keys go into two columns of six. For example, i = 7 gives row 1, with its label
    // in grid column 2 and its button in column 3.
    const int row = static_cast<int>(i % 6);
    const int col = static_cast<int>(i / 6) * 2;
    grid->addWidget(new QLabel(kKeyLabels[i]), row, col);
    grid->addWidget(keys[i], row, col + 1);
  }
  return box;
}

QGroupBox* ConfigDialog::Impl::JoysticksBox(const ConfigFields& f) {
  auto* box = new QGroupBox("Joystick buttons for button 1 (pass, duck), 2 (throw, catch) and 3 (pause); 1 and 2 together jump");
  auto* grid = new QGridLayout(box);
  for (int j = 0; j < kJoysticks; ++j) {
    grid->addWidget(new QLabel(QString("Joystick %1").arg(j + 1)), j, 0);
    for (int b = 0; b < kJoyButtonsShown; ++b) {
      auto* spin = new QSpinBox;
      spin->setRange(1, kDeviceButtons);  // shown from 1, stored from 0
      // Stored values above 31 are clamped before display. A stored 40 becomes 31 and is shown as
      // 32, and saving then writes back 31.
      spin->setValue(std::min<int>(f.joy_buttons[j][b], kDeviceButtons - 1) + 1);
      joy[j][b] = spin;
      grid->addWidget(spin, j, b + 1);
    }
  }
  return box;
}

QGroupBox* ConfigDialog::Impl::WindowBox(const ConfigFields& f) {
  auto* box = new QGroupBox("Window and language");
  auto* grid = new QGridLayout(box);
  size = new QComboBox;
  size->addItems({"Normal (512 x 240)", "Double (1024 x 480)"});
  size->setCurrentIndex(f.double_size ? 1 : 0);
  language = new QComboBox;
  language->addItems({"日本語", "English"});
  language->setCurrentIndex(f.english ? kEnglishItem : kJapaneseItem);
  grid->addWidget(new QLabel("Window size"), 0, 0);
  grid->addWidget(size, 0, 1);
  grid->addWidget(new QLabel("Language"), 1, 0);
  grid->addWidget(language, 1, 1);
  return box;
}

// The boxes are built in the order they appear, top to bottom, and the save button's pointer is
// kept so tests can click it.
ConfigDialog::ConfigDialog(const ConfigFields& fields,
                           std::function<std::string(const ConfigFields&)> save)
    : impl_(std::make_unique<Impl>()) {
  impl_->save = std::move(save);
  QDialog& dialog = impl_->dialog;
  dialog.setWindowTitle("qxztcfg");
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(impl_->PlayersBox(fields));
  layout->addWidget(impl_->KeysBox(fields));
  layout->addWidget(impl_->JoysticksBox(fields));
  layout->addWidget(impl_->WindowBox(fields));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
  impl_->save_button = buttons->button(QDialogButtonBox::Save);
  layout->addWidget(buttons);
  Impl* impl = impl_.get();
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // Save does not close the dialog by itself. Only an empty reply from the save routine calls
  // accept(). Any other reply is shown as a warning and leaves the dialog open for another try.
  // The raw Impl pointer is safe to use here because the connection belongs to the dialog, which
  // lives inside Impl.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [this, impl] {
    const std::string failure = impl->save(Fields());
    if (failure.empty()) {
      impl->dialog.accept();
    } else {
      QMessageBox::warning(&impl->dialog, "qxztcfg", QString::fromStdString(failure));
    }
  });
}

ConfigDialog::~ConfigDialog() = default;

// exec() runs a nested event loop, and it reports Accepted only after a save succeeded. Cancel and
// closing the window both count as reject.
bool ConfigDialog::Exec() {
  return impl_->dialog.exec() == QDialog::Accepted;
}

ConfigFields ConfigDialog::Fields() const {
  ConfigFields f;
  for (int p = 0; p < 2; ++p) {
    f.pad_device[p] = static_cast<uint32_t>(impl_->devices[p]->currentIndex());
  }
  for (size_t i = 0; i < f.keys.size(); ++i) {
    f.keys[i] = impl_->keys[i]->Code();
  }
  for (int j = 0; j < kJoysticks; ++j) {
    for (int b = 0; b < kJoyButtonsShown; ++b) {
      // This undoes the one-based display, so a spin box showing 1 stores device button 0.
      f.joy_buttons[j][b] = static_cast<uint16_t>(impl_->joy[j][b]->value() - 1);
    }
  }
  f.auto_assign = impl_->auto_assign->isChecked();
  f.background = impl_->background->isChecked();
  f.double_size = impl_->size->currentIndex() == 1;
  f.english = impl_->language->currentIndex() == kEnglishItem;
  return f;
}

QWidget* ConfigDialog::KeyButton(int index) const {
  // at() throws std::out_of_range for an index outside 0 to 11.
  return impl_->keys.at(static_cast<size_t>(index));
}

QWidget* ConfigDialog::SaveButton() const {
  return impl_->save_button;
}

}  // namespace platform
