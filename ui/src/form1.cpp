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
#include "veltrano/controls/check_box.hpp"
#include "veltrano/controls/combo_box.hpp"
#include "veltrano/controls/radio_button.hpp"
#include "veltrano/controls/spin_edit.hpp"
#include "veltrano/separator.hpp"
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

// The divisor width in bits: the range of divspin, and the width of both
// AVR presets.
constexpr int kMinBits = 8;
constexpr int kMaxBits = 16;
constexpr int kAvrBits = 12;

const char* const kPresetFrequencies[] = {"1.0",     "1.8432", "2.0",    "3.6864", "4.0",
                                          "6.0",     "7.3728", "8.0",    "10.0",   "11.0592",
                                          "14.7456", "16.0",   "18.432", "20.0"};

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setTextFormat(Qt::PlainText);
  label->move(left, top);
  label->adjustSize();  // the size follows the caption
  return label;
}

template <typename Button>
Button* MakeButton(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  auto* button = new Button(text, parent);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(geometry);
  return button;
}

}  // namespace

// ---- Running handlers ----

template <typename Handler>
void TForm1::Dispatch(Handler&& handler) {
  if (running_handlers_ > 0) {
    try {
      std::forward<Handler>(handler)();
    } catch (...) {
      if (!nested_failure_) nested_failure_ = std::current_exception();
    }
    return;
  }
  std::exception_ptr failure;
  ++running_handlers_;
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    failure = std::current_exception();
  }
  --running_handlers_;
  // A nested failure that no statement passed on is still shown, never lost.
  if (!failure) failure = nested_failure_;
  nested_failure_ = nullptr;
  // Shown after the handler has ended, so that whatever runs while the box is
  // open starts as a handler of its own.
  if (failure) RunHandler([&failure] { std::rethrow_exception(failure); });
}

template <typename Statement>
void TForm1::Nest(Statement&& statement) {
  std::forward<Statement>(statement)();
  if (nested_failure_) std::rethrow_exception(std::exchange(nested_failure_, nullptr));
}

void TForm1::Enter(std::string_view handler) {
  if (auto hook = OnHandlerEntry) hook(handler);
}

// ---- Construction ----

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Veltrano V1.0"));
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
  // The designed place and outer size; FormCreate sets the width to 440.
  move(236, 144);
  resize(444, 509);

  CreateControls();
  ConnectHandlers();
  Dispatch([this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  Label1 = MakeLabel(this, "Label1", QStringLiteral("Quartz"), 8, 4);
  Label2 = MakeLabel(this, "Label2", QStringLiteral("MHz"), 112, 4);
  Label3 = new QLabel(QStringLiteral("baud = fosc/(pre*(bdiv+1))"), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setTextFormat(Qt::PlainText);
  Label3->setFont(FormulaFont());
  Label3->move(150, 28);
  Label3->adjustSize();
  Label4 = MakeLabel(this, "Label4", QStringLiteral("divisor"), 8, 28);
  Label5 = MakeLabel(this, "Label5", QStringLiteral("bits"), 112, 28);

  foscedit = new QLineEdit(QStringLiteral("1.8432"), this);
  foscedit->setObjectName(QStringLiteral("foscedit"));
  foscedit->setGeometry(48, 0, 57, 21);
  foscedit->setAccessibleName(QStringLiteral("Quartz frequency in MHz"));
  Label1->setBuddy(foscedit);

  sg = new TStringGrid(this);
  sg->setObjectName(QStringLiteral("sg"));
  sg->setGeometry(0, 80, 425, 377);
  sg->setAccessibleName(QStringLiteral("Divisor table"));

  // Initial states by Qt's own setters, which run no handler.
  pre64 = MakeButton<TCheckBox>(this, "pre64", QStringLiteral("pre=64"), {8, 56, 57, 17});
  pre16 = MakeButton<TCheckBox>(this, "pre16", QStringLiteral("pre=16"), {72, 56, 57, 17});
  pre16->setChecked(true);
  pre8 = MakeButton<TCheckBox>(this, "pre8", QStringLiteral("pre=8"), {136, 56, 57, 17});
  pre4 = MakeButton<TCheckBox>(this, "pre4", QStringLiteral("pre=4"), {200, 56, 57, 17});

  // The AVR mode pair is the group of TRadioButtons of the window; only the
  // checked one is a tab stop.
  AVRn = MakeButton<TRadioButton>(this, "AVRn", QStringLiteral("AVR normal"), {312, 0, 113, 17});
  AVRn->setChecked(true);
  AVRd = MakeButton<TRadioButton>(this, "AVRd", QStringLiteral("AVR double speed"),
                                  {312, 16, 113, 17});

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(true);
  StatusBar1->setFocusPolicy(Qt::NoFocus);

  divspin = new TSpinEdit(this);
  divspin->setObjectName(QStringLiteral("divspin"));
  divspin->setGeometry(48, 24, 57, 22);
  divspin->SetRange(kMinBits, kMaxBits);
  divspin->SetIncrement(1);
  // The designed text, so that FormCreate's SetValue(12) finds it and
  // divspinChange does not run at start.
  divspin->SetText(QString::number(kAvrBits));
  divspin->setAccessibleName(QStringLiteral("Divisor width in bits"));
  Label4->setBuddy(divspin);

  GoBtn = MakeButton<QPushButton>(this, "GoBtn", QStringLiteral("Go"), {312, 48, 57, 25});
  // Not the window's default button: Enter presses it only while it has the focus.
  GoBtn->setAutoDefault(true);
  GoBtn->setDefault(false);

  // Editable; completes typed text inline; typing adds no entry to the list.
  freqcombo = new TComboBox(this);
  freqcombo->setObjectName(QStringLiteral("freqcombo"));
  freqcombo->setGeometry(184, 0, 73, 21);
  for (const char* text : kPresetFrequencies) freqcombo->addItem(QLatin1String(text));
  freqcombo->setCurrentIndex(1);
  freqcombo->setMaxVisibleItems(8);
  freqcombo->SetItemHeight(13);
  // Qt names an editable box by its text; the description says what it holds.
  freqcombo->setAccessibleName(QStringLiteral("Preset quartz frequencies in MHz"));
  freqcombo->setAccessibleDescription(QStringLiteral("Preset quartz frequencies in MHz"));
  freqcombo->lineEdit()->setAccessibleName(QStringLiteral("Preset quartz frequency in MHz"));

  SelFreq = new QPushButton(this);
  SelFreq->setObjectName(QStringLiteral("SelFreq"));
  SelFreq->setGeometry(152, 0, 25, 25);
  SelFreq->setIcon(QIcon(QPixmap::fromImage(ArrowGlyphImage())));
  SelFreq->setIconSize(QSize(20, 20));
  SelFreq->setAutoDefault(true);
  SelFreq->setDefault(false);
  SelFreq->setAccessibleName(QStringLiteral("Copy preset frequency to quartz frequency"));

  for (QLabel* label : {Label1, Label2, Label3, Label4, Label5}) label->setFocusPolicy(Qt::NoFocus);
  QWidget* const order[] = {foscedit, sg,   pre64,   pre16, pre8,      pre4,
                            AVRn,     AVRd, divspin, GoBtn, freqcombo, SelFreq};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

  AlignControls();
  // The focus starts in the frequency field, its whole text selected.
  foscedit->setFocus(Qt::OtherFocusReason);
  foscedit->selectAll();
}

void TForm1::ConnectHandlers() {
  // Each control has its designed value before its handler is connected, so
  // no handler runs while the window is being built. The custom controls run
  // their handlers synchronously, inside the click or the statement that
  // changed them.
  pre64->OnClick = [this] { Dispatch([this] { pre64Click(pre64); }); };
  pre4->OnClick = [this] { Dispatch([this] { pre4Click(pre4); }); };
  AVRn->OnClick = [this] { Dispatch([this] { AVRnClick(AVRn); }); };
  AVRd->OnClick = [this] { Dispatch([this] { AVRdClick(AVRd); }); };
  divspin->OnChange = [this] { Dispatch([this] { divspinChange(divspin); }); };
  connect(GoBtn, &QPushButton::clicked, this, [this] { Dispatch([this] { GoBtnClick(GoBtn); }); });
  connect(SelFreq, &QPushButton::clicked, this,
          [this] { Dispatch([this] { SelFreqClick(SelFreq); }); });
}

TPrescalerBoxes TForm1::Boxes() const {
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
  return frameGeometry().width();
}

void TForm1::SetOuterWidth(int32_t width) {
  if (width == OuterWidth()) return;
  const int frame = FrameSize().width();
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

QSize TForm1::FrameSize() const {
  return frameGeometry().size() - geometry().size();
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
  Dispatch([this] { FormResize(this); });
}

void TForm1::UpdateSizeHints() {
  QWindow* window = windowHandle();
  if (window == nullptr) return;
  // Platforms without a window manager take no size hints.
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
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
  Dispatch([this] { FormResize(this); });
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
  Dispatch([&] { FormClose(this, action); });
  if (action == TCloseAction::caNone) {
    event->ignore();
  } else {
    event->accept();
  }
}

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) ReadDecimalSeparatorFromLocale();
  if (event->type() == QEvent::ActivationChange) FollowFrame();
  QWidget::changeEvent(event);
}

// ---- Handlers ----

void TForm1::FormCreate(QObject*) {
  Enter("FormCreate");
  calc.FormCreate(*this, Boxes());  // baudtab, SetupGrid, divmask 4095
  Nest([this] { divspin->SetValue(kAvrBits); });
}

void TForm1::FormResize(QObject*) {
  Enter("FormResize");
  if (OuterWidth() < kMinWidth) SetOuterWidth(kMinWidth);
  if (OuterWidth() > kMaxWidth) SetOuterWidth(kMaxWidth);
  sg->resize(std::max(0, width() - kGridRightGap), std::max(0, height() - kGridBottomRoom));
}

void TForm1::FormClose(QObject*, TCloseAction&) {
  Enter("FormClose");
}

void TForm1::GoBtnClick(QObject*) {
  Enter("GoBtnClick");
  calc.GoBtnClick(*this, Boxes(), foscedit->text().toStdString());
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
  AVRn->SetChecked(false);
  AVRd->SetChecked(false);
}

void TForm1::pre64Click(QObject*) {
  Enter("pre64Click");
  if (pre64->Checked()) ClearAvrMode();
}

void TForm1::pre4Click(QObject*) {
  Enter("pre4Click");
  if (pre4->Checked()) ClearAvrMode();
}

// Applies the preset of the AVR mode button `mode` if it is checked: the
// other button unchecked, `prescaler` checked, then the other prescaler
// boxes unchecked in the order 64, 16, 8, 4, then 12 bits. Each box and the
// field run their handlers nested.
void TForm1::ApplyAvrPreset(TRadioButton* mode, TRadioButton* other, TCheckBox* prescaler) {
  if (!mode->Checked()) return;
  other->SetChecked(false);
  Nest([prescaler] { prescaler->SetChecked(true); });
  for (TCheckBox* box : {pre64, pre16, pre8, pre4}) {
    if (box != prescaler) Nest([box] { box->SetChecked(false); });
  }
  Nest([this] { divspin->SetValue(kAvrBits); });
}

// "AVR normal": prescaler 16 alone, 12 bits. A click on the checked button
// runs no handler, so the preset is applied only when the mode changes to it.
void TForm1::AVRnClick(QObject*) {
  Enter("AVRnClick");
  ApplyAvrPreset(AVRn, AVRd, pre16);
}

// "AVR double speed": prescaler 8 alone, 12 bits.
void TForm1::AVRdClick(QObject*) {
  Enter("AVRdClick");
  ApplyAvrPreset(AVRd, AVRn, pre8);
}

// Runs for every change of divspin's text. Unreadable text reads 8.
void TForm1::divspinChange(QObject*) {
  Enter("divspinChange");
  const int bits = divspin->Value();
  if (bits >= kMinBits && bits <= kMaxBits) calc.divmask = DivisorMask(bits);
  // Any width but 12 leaves the AVR mode; reaching 12 restores none.
  if (divspin->Value() != kAvrBits) ClearAvrMode();
}

// Copies the preset text as it stands, typed or chosen; it is parsed only
// when "Go" runs.
void TForm1::SelFreqClick(QObject*) {
  Enter("SelFreqClick");
  foscedit->setText(freqcombo->Text());
}

}  // namespace veltrano::ui
