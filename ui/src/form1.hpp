// The main window Form1: the controls at their designed places, the divisor
// table in the grid sg, the width rules of the window and the start-up steps
// of the window (FormCreate).
//
// The calculation itself lives in veltrano::TDivisorTable (member `calc`);
// the window reads its controls, hands their states to it and lets it write
// the table through the TTable interface that the window implements: row and
// column counts and cells go to sg, the outer width to the window itself.
#pragma once

#include <QWidget>

#include "string_grid.hpp"
#include "veltrano/divisor_table.hpp"
#include "veltrano/table.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;

namespace veltrano::ui {

// What a close request may do with the window; the window's close handler
// gets caHide and leaves it so, and the program ends.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

class TForm1 : public QWidget, public TTable {
  Q_OBJECT
 public:
  // Limits of the window's outer width, and the room the grid leaves in
  // the client area.
  static constexpr int kMinWidth = 440;
  static constexpr int kMaxWidth = 700;
  static constexpr int kGridRightGap = 5;
  static constexpr int kGridBottomRoom = 105;
  static constexpr int kStatusBarHeight = 19;

  // Creates the window with every control at its designed value, connects
  // the handlers and runs FormCreate.
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The window's outer width: with its frame where the platform reports a
  // frame, the client width where it reports none.
  int OuterWidth() const;

  // TTable: the calculation's writes.
  void SetRowCount(int32_t rows) override;
  void SetColCount(int32_t cols) override;
  void SetCell(int32_t col, int32_t row, std::string_view text) override;
  // Setting a width other than the present one resizes the window at once
  // and runs FormResize before it returns; the present width does nothing.
  void SetOuterWidth(int32_t width) override;

  // Handlers. Each runs inside RunHandler when an event starts it, so a
  // failure ends it and goes to the failure display.
  void FormCreate(QObject* Sender);
  void FormResize(QObject* Sender);
  void FormClose(QObject* Sender, TCloseAction& Action);
  void GoBtnClick(QObject* Sender);
  void pre64Click(QObject* Sender);
  void pre4Click(QObject* Sender);
  void AVRnClick(QObject* Sender);
  void AVRdClick(QObject* Sender);
  void divspinChange(QObject* Sender);
  void SelFreqClick(QObject* Sender);

  // The states of the four prescaler boxes.
  TPrescalerBoxes Boxes() const;

  // The calculation's fields: baudtab, pretab, precount, divmask, fosc.
  TDivisorTable calc;

  // The controls, in creation order.
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLineEdit* foscedit;
  TStringGrid* sg;
  QCheckBox* pre64;
  QCheckBox* pre16;
  QCheckBox* pre8;
  QCheckBox* pre4;
  QRadioButton* AVRn;
  QRadioButton* AVRd;
  QStatusBar* StatusBar1;
  QSpinBox* divspin;
  QPushButton* GoBtn;
  QComboBox* freqcombo;
  QPushButton* SelFreq;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  // Keeps the status bar along the bottom of the client area.
  void AlignControls();
  // Tells the window manager the width limits, so a drag stops at them.
  void UpdateSizeHints();
  // Of the two radio buttons only the checked one is a tab stop.
  void UpdateRadioTabStops();
  // The platform reports the window's frame only once the window is shown
  // (and a window manager may change it later): the outer size the window
  // had stays, the client area gives way.
  void FollowFrame();
  QSize FrameSize() const;

  int setting_width_ = 0;
  QSize frame_{0, 0};  // the frame the present size was set with
};

}  // namespace veltrano::ui
