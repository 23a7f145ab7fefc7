#include "veltrano/ui/form1.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "task_bar.hpp"
#include "ui_form1.h"
#include "veltrano/controls/check_box.hpp"
#include "veltrano/controls/combo_box.hpp"
#include "veltrano/controls/radio_button.hpp"
#include "veltrano/controls/spin_edit.hpp"
#include "veltrano/ui/app_icon.hpp"
#include "veltrano/ui/failure_display.hpp"

namespace veltrano::ui {
namespace {

// The window's font: an 11-pixel sans-serif; Label3 has a 13-pixel serif.
QFont WindowFont() {
  QFont font(QStringLiteral("Nimbus Sans Narrow"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

QFont FormulaFont() {
  QFont font(QStringLiteral("Liberation Serif"));
  font.setStyleHint(QFont::Serif);
  font.setPixelSize(13);
  return font;
}

// Where the window first stands on the screen, before a window manager
// places it.
constexpr QPoint kDesignedPlace{236, 144};

// The entries of the preset list are 13 pixels high, like the window's text.
constexpr int kPresetItemHeight = 13;

}  // namespace

// ---- Running handlers ----

void TForm1::EnterHandler(const std::function<void()>& handler,
                          const std::function<bool(std::exception_ptr)>& hold) {
  if (running_handlers_ > 0) {
    try {
      handler();
    } catch (...) {
      std::exception_ptr failure = std::current_exception();
      if (!(hold && hold(failure)) && !untaken_failure_) untaken_failure_ = failure;
    }
    return;
  }
  std::exception_ptr failure;
  ++running_handlers_;
  try {
    handler();
  } catch (...) {
    failure = std::current_exception();
  }
  --running_handlers_;
  if (!failure) failure = untaken_failure_;
  untaken_failure_ = nullptr;
  // Shown after the handler has ended, so that whatever runs while the box is
  // open starts as a handler of its own.
  if (failure) ShowFailureOf(failure);
}

template <typename Control, typename Notification>
void TForm1::Connect(Control* control, Notification notification,
                     void (TForm1::*handler)(QObject*)) {
  connect(control, notification, this, [this, control, handler] {
    EnterHandler([this, control, handler] { (this->*handler)(control); },
                 [control](std::exception_ptr failure) {
                   return control->HoldHandlerFailure(std::move(failure));
                 });
  });
}

void TForm1::ShowFailureOf(const std::exception_ptr& failure) {
  try {
    const QString text = FailureText(failure);
    emit failureShown(text);
    ShowFailure(text);
  } catch (...) {
    // The display itself failed (no memory for the box): the program goes
    // on with the next event rather than ending.
  }
}

void TForm1::Enter(std::string_view handler) {
  if (auto hook = OnHandlerEntry) hook(handler);
}

// ---- Construction ----

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::Form1>()) {
  setObjectName(QStringLiteral("Form1"));
  // The task bar names the program by its application title; the caption
  // bar alone shows the caption.
  NameTaskBarEntry(this, QCoreApplication::applicationName());
  // Caption bar with system menu, minimise and close box; no maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(WindowFont());
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  // The form gives the outer size (FormCreate sets the width to 440); the
  // place is set here, where the window manager may still change it.
  CreateControls();
  move(kDesignedPlace);
  ConnectHandlers();
  EnterHandler([this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  // The places, captions, designed states, accessible names and tab order
  // come from the form.
  ui_->setupUi(this);
  Label1 = ui_->Label1;
  Label2 = ui_->Label2;
  Label3 = ui_->Label3;
  Label4 = ui_->Label4;
  Label5 = ui_->Label5;
  foscedit = ui_->foscedit;
  sg = ui_->sg;
  pre64 = ui_->pre64;
  pre16 = ui_->pre16;
  pre8 = ui_->pre8;
  pre4 = ui_->pre4;
  AVRn = ui_->AVRn;
  AVRd = ui_->AVRd;
  StatusBar1 = ui_->StatusBar1;
  divspin = ui_->divspin;
  GoBtn = ui_->GoBtn;
  freqcombo = ui_->freqcombo;
  SelFreq = ui_->SelFreq;

  // Each label's size follows its caption in the window's fonts.
  Label3->setFont(FormulaFont());
  for (QLabel* label : {Label1, Label2, Label3, Label4, Label5}) label->adjustSize();

  divspin->SetRange(TDivisorMask::kMinBits, TDivisorMask::kMaxBits);
  divspin->SetIncrement(1);
  ReadNumberFormat();
  freqcombo->SetItemHeight(kPresetItemHeight);
  // Qt names an editable box by its text; its field gets a name of its own.
  freqcombo->lineEdit()->setAccessibleName(QStringLiteral("Preset quartz frequency in MHz"));
  SelFreq->setIcon(QIcon(QPixmap::fromImage(ArrowGlyphImage())));

  AlignControls();
  // The focus starts in the frequency field, its whole text selected.
  foscedit->setFocus(Qt::OtherFocusReason);
  foscedit->selectAll();
}

void TForm1::ConnectHandlers() {
  // Each control has its designed value before its handler is connected, so
  // no handler runs while the window is being built. The custom controls
  // notify synchronously, inside the click or the statement that changed
  // them.
  Connect(pre64, &TCheckBox::checkClicked, &TForm1::pre64Click);
  Connect(pre4, &TCheckBox::checkClicked, &TForm1::pre4Click);
  Connect(AVRn, &TRadioButton::checkClicked, &TForm1::AVRnClick);
  Connect(AVRd, &TRadioButton::checkClicked, &TForm1::AVRdClick);
  Connect(divspin, &QLineEdit::textChanged, &TForm1::divspinChange);
  // Push buttons are clicked only by the user, never by a handler.
  connect(GoBtn, &QPushButton::clicked, this,
          [this] { EnterHandler([this] { GoBtnClick(GoBtn); }); });
  connect(SelFreq, &QPushButton::clicked, this,
          [this] { EnterHandler([this] { SelFreqClick(SelFreq); }); });
}

TPrescalerSet TForm1::Prescalers() const {
  return {pre64->Checked(), pre16->Checked(), pre8->Checked(), pre4->Checked()};
}

// ---- The table and the width ----

void TForm1::SetRowCount(int32_t rows) {
  sg->SetRowCount(rows);
}
void TForm1::SetColCount(int32_t cols) {
  sg->SetColCount(cols);
}
void TForm1::SetCell(int32_t col, int32_t row, std::string_view text) {
  sg->SetCell(col, row, text);
}

int TForm1::OuterWidth() const {
  return width() + WidthFrame().width();
}

void TForm1::SetOuterWidth(int32_t width) {
  if (width == OuterWidth()) return;
  const int frame = WidthFrame().width();
  // The resize event of a shown window arrives inside resize(); FormResize
  // runs here, once, whether or not the window is shown yet.
  ++setting_width_;
  resize(width - frame, height());
  --setting_width_;
  AlignControls();
  FormResize(this);
}

void TForm1::AlignControls() {
  StatusBar1->setGeometry(0, height() - kStatusBarHeight, this->width(), kStatusBarHeight);
}

void TForm1::ReadNumberFormat() {
  number_format_ = LocaleNumberFormat();
  divspin->SetDecimalSeparator(QChar::fromLatin1(number_format_.decimal_separator));
}

QSize TForm1::FrameSize() const {
  return frameGeometry().size() - geometry().size();
}

QSize TForm1::WidthFrame() const {
  const bool normal = !isMaximized() && !isFullScreen();
  return normal && !limits_frame_.isNull() ? limits_frame_ : FrameSize();
}

void TForm1::FollowFrame() {
  if (!isVisible() || isMinimized()) return;
  const QSize frame = FrameSize();
  if (frame == frame_) return;
  // A window manager that frames the window anew (at start, or one started
  // later) keeps the outer size the window had. Any other change of the frame
  // comes with a size the window manager chose (a maximised window loses its
  // borders and gets them back when restored), which stays.
  const bool normal = !isMaximized() && !isFullScreen();
  const bool framed_anew = frame_.isNull() && normal;
  const QSize outer = size() + frame_;
  frame_ = frame;
  // The limits first: a window manager holds the new client size to the
  // limits it knows, and those of the old frame would undo the change. They
  // stay those of the normal window's frame while the window is maximised,
  // so that restoring it finds its former size within them.
  if (normal) limits_frame_ = frame;
  UpdateSizeHints();
  // A window manager that frames the window names its task-bar entry anew.
  NameTaskBarEntry(this, QCoreApplication::applicationName());
  if (framed_anew) {
    ++setting_width_;
    resize(outer - frame);
    --setting_width_;
  }
  AlignControls();
  EnterHandler([this] { FormResize(this); });
}

void TForm1::UpdateSizeHints() {
  QWindow* window = windowHandle();
  if (window == nullptr) return;
  const int frame = limits_frame_.width();
  // Set on the platform window only: the window manager stops a drag at the
  // limits, and FormResize holds any size that gets past them.
  window->setMinimumSize(QSize(kMinWidth - frame, 0));
  window->setMaximumSize(QSize(kMaxWidth - frame, QWIDGETSIZE_MAX));
}

// ---- Events ----

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AlignControls();
  if (setting_width_ > 0 || isMinimized()) return;
  if (FrameSize() != frame_) {
    FollowFrame();
    return;
  }
  UpdateSizeHints();
  EnterHandler([this] { FormResize(this); });
}

void TForm1::setVisible(bool visible) {
  // The window manager learns the width limits before it first places the
  // window, so that neither its placement nor a maximised start exceeds them.
  if (visible && windowHandle() == nullptr) {
    create();
    UpdateSizeHints();
  }
  QWidget::setVisible(visible);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FollowFrame();
  UpdateSizeHints();
}

void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FollowFrame();
}

void TForm1::closeEvent(QCloseEvent* event) {
  TCloseAction action = TCloseAction::caHide;
  EnterHandler([&] { FormClose(this, action); });
  if (action == TCloseAction::caNone) {
    event->ignore();
  } else {
    event->accept();
  }
}

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) ReadNumberFormat();
  if (event->type() == QEvent::ActivationChange) FollowFrame();
  QWidget::changeEvent(event);
}

// ---- Handlers ----

void TForm1::FormCreate(QObject*) {
  Enter(__func__);
  // The table was made with the rates and 12 bits; the layout follows the
  // boxes' designed states.
  calc.SetupGrid(*this, Prescalers());
  divspin->SetValue(TDivisorMask::kDefaultBits);
}

void TForm1::FormResize(QObject*) {
  Enter(__func__);
  if (OuterWidth() < kMinWidth) SetOuterWidth(kMinWidth);
  if (OuterWidth() > kMaxWidth) SetOuterWidth(kMaxWidth);
  sg->resize(std::max(0, width() - kGridRightGap), std::max(0, height() - kGridBottomRoom));
}

void TForm1::FormClose(QObject*, TCloseAction&) {
  Enter(__func__);
}

void TForm1::GoBtnClick(QObject*) {
  Enter(__func__);
  calc.Compute(*this, Prescalers(), foscedit->text().toStdString(), number_format_);
}

// The option handlers change only other option controls, foscedit and
// divmask; none of them lays out or fills the table. They keep:
// - at most one AVR mode button is checked;
// - while one is checked, divspin reads 12, divmask is 4095, and pre64 and
//   pre4 are unchecked (pre16 and pre8 are free);
// - after every change of divspin's text to a value in 8..16, divmask is
//   2^value - 1; a value outside leaves divmask as it was.
// Unchecking a radio button runs no handler, the nested pre64Click and
// pre4Click find their box unchecked and the nested divspinChange reads 12,
// so no chain of handlers leads back into a running one.

// Unchecks both AVR mode buttons, AVRn first; unchecking runs no handler.
void TForm1::ClearAvrMode() {
  AVRn->SetCheckedAsClick(false);
  AVRd->SetCheckedAsClick(false);
}

void TForm1::pre64Click(QObject*) {
  Enter(__func__);
  if (pre64->Checked()) ClearAvrMode();
}

void TForm1::pre4Click(QObject*) {
  Enter(__func__);
  if (pre4->Checked()) ClearAvrMode();
}

// Applies the preset of the AVR mode button `mode` if it is checked: the
// other button unchecked, `prescaler` checked, then the other prescaler
// boxes unchecked in the order 64, 16, 8, 4, then 12 bits. Each box and the
// field run their handlers nested.
void TForm1::ApplyAvrPreset(TRadioButton* mode, TRadioButton* other, TCheckBox* prescaler) {
  if (!mode->Checked()) return;
  other->SetCheckedAsClick(false);
  prescaler->SetCheckedAsClick(true);
  for (TCheckBox* box : {pre64, pre16, pre8, pre4}) {
    if (box != prescaler) box->SetCheckedAsClick(false);
  }
  divspin->SetValue(TDivisorMask::kDefaultBits);
}

// "AVR normal": prescaler 16 alone, 12 bits. A click on the checked button
// runs no handler, so the preset is applied only when the mode changes to it.
void TForm1::AVRnClick(QObject*) {
  Enter(__func__);
  ApplyAvrPreset(AVRn, AVRd, pre16);
}

// "AVR double speed": prescaler 8 alone, 12 bits.
void TForm1::AVRdClick(QObject*) {
  Enter(__func__);
  ApplyAvrPreset(AVRd, AVRn, pre8);
}

// Runs for every change of divspin's text. Unreadable text reads 8.
void TForm1::divspinChange(QObject*) {
  Enter(__func__);
  if (const auto mask = TDivisorMask::ForBits(divspin->Value())) calc.divmask = *mask;
  // Any width but 12 leaves the AVR mode; reaching 12 restores none.
  if (divspin->Value() != TDivisorMask::kDefaultBits) ClearAvrMode();
}

// Copies the preset text as it stands, typed or chosen; it is parsed only
// when "Go" runs.
void TForm1::SelFreqClick(QObject*) {
  Enter(__func__);
  foscedit->setText(freqcombo->Text());
}

}  // namespace veltrano::ui
