// The main window Form1: the controls at their designed places, the divisor
// table in the grid sg, the width rules of the window, the start-up steps
// of the window (FormCreate) and the interplay of the option controls.
//
// The calculation itself lives in veltrano::TDivisorTable (member `calc`);
// the window reads its controls, hands their states to it and lets it write
// the table through the TTable interface that the window implements: row and
// column counts and cells go to sg, the outer width to the window itself.
#pragma once

#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>

#include "veltrano/divisor_table.hpp"
#include "veltrano/number_format.hpp"
#include "veltrano/table.hpp"
#include "veltrano/ui/string_grid.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace Ui {
class Form1;
}  // namespace Ui

namespace veltrano {
class TCheckBox;
class TComboBox;
class TRadioButton;
class TSpinEdit;
}  // namespace veltrano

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
  // frame, the client width where it reports none. A window that is neither
  // maximised nor full screen counts the frame of the normal window (see
  // WidthFrame).
  int OuterWidth() const;

  // TTable: the calculation's writes.
  void SetRowCount(int32_t rows) override;
  void SetColCount(int32_t cols) override;
  void SetCell(int32_t col, int32_t row, std::string_view text) override;
  // Setting a width other than the present one resizes the window at once
  // and runs FormResize before it returns; the present width does nothing.
  void SetOuterWidth(int32_t width) override;

  // Handlers. A failure ends the handler and goes to the failure display. A
  // handler that changes an option control runs that control's handler
  // nested, inside the changing statement, before its own next step; a
  // failure of the nested handler is thrown by that statement, ends the outer
  // handler too and is shown once.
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

  // The prescalers whose boxes are checked.
  TPrescalerSet Prescalers() const;

  // The number format of the table and of the frequency field: the user's
  // locale's, read at start and again when the locale settings change.
  TNumberFormat NumberFormat() const { return number_format_; }

  // Called with the handler's name on entry to every handler, before its
  // first step, nested ones included; for tests and diagnostics. A failure
  // it throws is a failure of that handler.
  std::function<void(std::string_view handler)> OnHandlerEntry;

  // The calculation's fields: baudtab, pretab, precount, divmask, fosc.
  TDivisorTable calc;

 signals:
  // A failure's box is about to open with this text.
  void failureShown(const QString& text);

 public:
  // The controls, in creation order; the form (form1.ui) makes them.
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLineEdit* foscedit;
  TStringGrid* sg;
  TCheckBox* pre64;
  TCheckBox* pre16;
  TCheckBox* pre8;
  TCheckBox* pre4;
  TRadioButton* AVRn;
  TRadioButton* AVRd;
  QStatusBar* StatusBar1;
  TSpinEdit* divspin;
  QPushButton* GoBtn;
  TComboBox* freqcombo;
  QPushButton* SelFreq;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void setVisible(bool visible) override;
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
  // The one entry of handlers from Qt (a control's notification, an event).
  // With no handler running, the handler runs to its end or its failure, and
  // the failure is shown. Inside a running handler (a statement changed a
  // control), the failure goes to `hold`, which hands it to the control so
  // that the changing statement throws it; a failure that nothing takes is
  // shown once the outermost handler has ended. No failure passes through
  // Qt's delivery.
  void EnterHandler(const std::function<void()>& handler,
                    const std::function<bool(std::exception_ptr)>& hold = {});
  // Connects a control's notification to a handler through EnterHandler.
  template <typename Control, typename Notification>
  void Connect(Control* control, Notification notification, void (TForm1::*handler)(QObject*));
  void ShowFailureOf(const std::exception_ptr& failure);
  void Enter(std::string_view handler);
  // Takes the user's number format from the locale, for "Go" and for what
  // divspin accepts.
  void ReadNumberFormat();
  void ClearAvrMode();
  void ApplyAvrPreset(TRadioButton* mode, TRadioButton* other, TCheckBox* prescaler);
  // The platform reports the window's frame only once the window is shown
  // (and a window manager may change it later). When the window is framed
  // anew, the outer size it had stays and the client area gives way; the
  // width limits always follow the frame.
  void FollowFrame();
  QSize FrameSize() const;
  // The frame the outer width is counted with. The platform may report a new
  // size before the frame that comes with it (a restored window's size with
  // the maximised window's borderless frame, on X11 two separate
  // notifications); counted that way, the restored window would seem too
  // narrow and be widened for good. A normal window is therefore counted
  // with the normal window's frame, once one is known.
  QSize WidthFrame() const;

  std::unique_ptr<Ui::Form1> ui_;
  int running_handlers_ = 0;
  std::exception_ptr untaken_failure_;
  TNumberFormat number_format_;
  int setting_width_ = 0;
  QSize frame_{0, 0};         // the frame the present size was set with
  QSize limits_frame_{0, 0};  // the frame of the normal window, for the limits
};

}  // namespace veltrano::ui
