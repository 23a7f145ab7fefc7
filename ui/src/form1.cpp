#include "veltrano/ui/form1.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QWindow>
#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "task_bar.hpp"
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

// The names handlerEntered announces, one table per kind of handler.
template <typename Handler>
struct TNamedHandler {
  Handler handler;
  const char* name;
};
constexpr TNamedHandler<void (TForm1::*)(QObject*)> kHandlerNames[] = {
    {&TForm1::FormCreate, "FormCreate"},       {&TForm1::FormResize, "FormResize"},
    {&TForm1::GoBtnClick, "GoBtnClick"},       {&TForm1::pre64Click, "pre64Click"},
    {&TForm1::pre4Click, "pre4Click"},         {&TForm1::AVRnClick, "AVRnClick"},
    {&TForm1::AVRdClick, "AVRdClick"},         {&TForm1::divspinChange, "divspinChange"},
    {&TForm1::SelFreqClick, "SelFreqClick"},
};
constexpr TNamedHandler<void (TForm1::*)(QObject*, TCloseAction&)> kCloseHandlerNames[] = {
    {&TForm1::FormClose, "FormClose"},
};

template <typename Handler, size_t n>
const char* NameOf(Handler handler, const TNamedHandler<Handler> (&names)[n]) {
  for (const TNamedHandler<Handler>& named : names) {
    if (named.handler == handler) return named.name;
  }
  throw std::logic_error("A handler without a name");
}

}  // namespace

// ---- Running handlers ----

void TForm1::EnterHandler(const QString& handler) {
  emit handlerEntered(handler);
}

void TForm1::Run(THandler handler, QObject* sender) {
  EnterHandler(QString::fromLatin1(NameOf(handler, kHandlerNames)));
  (this->*handler)(sender);
}

void TForm1::Run(TCloseHandler handler, QObject* sender, TCloseAction& action) {
  EnterHandler(QString::fromLatin1(NameOf(handler, kCloseHandlerNames)));
  (this->*handler)(sender, action);
}

void TForm1::FromEvent(const std::function<void()>& handling) noexcept {
  std::exception_ptr failure;
  try {
    handling();
  } catch (...) {
    failure = std::current_exception();
  }
  // Shown after the handling has ended, so that whatever runs while the box
  // is open starts as an event of its own.
  if (failure) ShowFailureOf(failure);
}

void TForm1::ShowFailureOf(const std::exception_ptr& failure) noexcept {
  try {
    const QString text = FailureText(failure);
    emit failureShown(text);
    ShowFailure(text);
  } catch (...) {
    // The display itself failed (no memory for the box): the program goes
    // on with the next event rather than ending.
  }
}

template <typename Control, typename Notification>
void TForm1::Bind(Control* control, Notification notification, THandler handler) {
  bindings_.emplace_back(control, handler);
  connect(control, notification, this, [this, control, handler] {
    if (control != quiet_) FromEvent([&] { Run(handler, control); });
  });
}

void TForm1::Changed(QObject* control) {
  for (const auto& [bound, handler] : bindings_) {
    if (bound == control) Run(handler, control);
  }
}

// ---- Construction ----

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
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
  FromEvent([this] { Run(&TForm1::FormCreate, this); });
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  // The places, captions, designed states, accessible names and tab order
  // come from the form.
  setupUi(this);

  // Each label's size follows its caption in the window's fonts.
  Label3->setFont(FormulaFont());
  for (QLabel* label : {Label1, Label2, Label3, Label4, Label5}) label->adjustSize();

  divspin->SetRange(TDivisorMask::kMinBits, TDivisorMask::kMaxBits);
  divspin->SetIncrement(1);
  divspin->setText(QString::number(TDivisorMask::kDefaultBits));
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
  // no handler runs while the window is being built. The boxes and buttons
  // notify a user's click only; the field notifies every change of its
  // text, and the handlers change it without their own notification.
  Bind(pre64, &TCheckBox::checkClicked, &TForm1::pre64Click);
  Bind(pre4, &TCheckBox::checkClicked, &TForm1::pre4Click);
  Bind(AVRn, &TRadioButton::checkClicked, &TForm1::AVRnClick);
  Bind(AVRd, &TRadioButton::checkClicked, &TForm1::AVRdClick);
  Bind(divspin, &QLineEdit::textChanged, &TForm1::divspinChange);
  Bind(GoBtn, &QPushButton::clicked, &TForm1::GoBtnClick);
  Bind(SelFreq, &QPushButton::clicked, &TForm1::SelFreqClick);
}

TPrescalerSet TForm1::Prescalers() const {
  // In the order of kPrescalers.
  const TCheckBox* const boxes[] = {pre64, pre16, pre8, pre4};
  static_assert(std::size(boxes) == kPrescalers.size());
  TPrescalerSet set;
  for (size_t i = 0; i < std::size(boxes); ++i) set.Set(i, boxes[i]->Checked());
  return set;
}

// ---- The table and the width ----

void TForm1::SetupGrid() {
  const TLayout layout = veltrano::SetupGrid(*sg, Prescalers(), baudtab);
  pretab = layout.pretab;
  precount = layout.precount;
  SetOuterWidth(kLayoutWidths.at(static_cast<size_t>(precount)));
}

int TForm1::OuterWidth() const {
  return width() + WidthFrame().width();
}

void TForm1::SetOuterWidth(int width) {
  if (width == OuterWidth()) return;
  const int frame = WidthFrame().width();
  // The resize event of a shown window arrives inside resize(); FormResize
  // runs here, once, whether or not the window is shown yet.
  ++setting_width_;
  resize(width - frame, height());
  --setting_width_;
  AlignControls();
  Run(&TForm1::FormResize, this);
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
  FromEvent([this] { Run(&TForm1::FormResize, this); });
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
  FromEvent([this] { Run(&TForm1::FormResize, this); });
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
  FromEvent([&] { Run(&TForm1::FormClose, this, action); });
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
  baudtab = kBaudRates;
  // The layout follows the boxes' designed states.
  SetupGrid();
  divmask = TDivisorMask();
  SetWidthField(TDivisorMask::kDefaultBits);
}

void TForm1::FormResize(QObject*) {
  if (OuterWidth() < kMinWidth) SetOuterWidth(kMinWidth);
  if (OuterWidth() > kMaxWidth) SetOuterWidth(kMaxWidth);
  sg->resize(std::max(0, width() - kGridRightGap), std::max(0, height() - kGridBottomRoom));
}

void TForm1::FormClose(QObject*, TCloseAction&) {}

// The layout and its width follow the boxes whether or not the frequency
// text converts; a failure leaves fosc and every data cell as they were.
void TForm1::GoBtnClick(QObject*) {
  SetupGrid();
  fosc = FillTable(*sg, {pretab, precount}, baudtab, foscedit->text().toStdString(), divmask,
                   number_format_);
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

void TForm1::SetBox(TCheckBox* box, bool checked) {
  if (box->Checked() == checked) return;
  box->setChecked(checked);
  Changed(box);
}

void TForm1::SetWidthField(int bits) {
  const QString before = divspin->text();
  {
    // The field's other listeners (assistive technology) still hear the
    // change; only its handler waits for the call below.
    const QScopedValueRollback<QObject*> quiet(quiet_, divspin);
    divspin->SetValue(bits);
  }
  if (divspin->text() != before) Changed(divspin);
}

// Unchecks both AVR mode buttons, AVRn first; unchecking runs no handler.
void TForm1::ClearAvrMode() {
  AVRn->setChecked(false);
  AVRd->setChecked(false);
}

void TForm1::pre64Click(QObject*) {
  if (pre64->Checked()) ClearAvrMode();
}

void TForm1::pre4Click(QObject*) {
  if (pre4->Checked()) ClearAvrMode();
}

// Applies the preset of the AVR mode button `mode` if it is checked: the
// other button unchecked, `prescaler` checked, then the other prescaler
// boxes unchecked in the order 64, 16, 8, 4, then 12 bits.
void TForm1::ApplyAvrPreset(TRadioButton* mode, TRadioButton* other, TCheckBox* prescaler) {
  if (!mode->Checked()) return;
  other->setChecked(false);
  SetBox(prescaler, true);
  for (TCheckBox* box : {pre64, pre16, pre8, pre4}) {
    if (box != prescaler) SetBox(box, false);
  }
  SetWidthField(TDivisorMask::kDefaultBits);
}

// "AVR normal": prescaler 16 alone, 12 bits. A click on the checked button
// runs no handler, so the preset is applied only when the mode changes to it.
void TForm1::AVRnClick(QObject*) {
  ApplyAvrPreset(AVRn, AVRd, pre16);
}

// "AVR double speed": prescaler 8 alone, 12 bits.
void TForm1::AVRdClick(QObject*) {
  ApplyAvrPreset(AVRd, AVRn, pre8);
}

// Runs for every change of divspin's text. Unreadable text reads 8.
void TForm1::divspinChange(QObject*) {
  if (const auto mask = TDivisorMask::ForBits(divspin->Value())) divmask = *mask;
  // Any width but 12 leaves the AVR mode; reaching 12 restores none.
  if (divspin->Value() != TDivisorMask::kDefaultBits) ClearAvrMode();
}

// Copies the preset text as it stands, typed or chosen; it is parsed only
// when "Go" runs.
void TForm1::SelFreqClick(QObject*) {
  foscedit->setText(freqcombo->Text());
}

}  // namespace veltrano::ui
