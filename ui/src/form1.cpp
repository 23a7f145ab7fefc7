#include "form1.hpp"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QWindow>
#include <algorithm>

#include "app_icon.hpp"
#include "failure_display.hpp"
#include "veltrano/separator.hpp"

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

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Veltrano V1.0"));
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
  RunHandler([this] { FormCreate(this); });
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

  pre64 = MakeButton<QCheckBox>(this, "pre64", QStringLiteral("pre=64"), {8, 56, 57, 17});
  pre16 = MakeButton<QCheckBox>(this, "pre16", QStringLiteral("pre=16"), {72, 56, 57, 17});
  pre16->setChecked(true);
  pre8 = MakeButton<QCheckBox>(this, "pre8", QStringLiteral("pre=8"), {136, 56, 57, 17});
  pre4 = MakeButton<QCheckBox>(this, "pre4", QStringLiteral("pre=4"), {200, 56, 57, 17});

  AVRn = MakeButton<QRadioButton>(this, "AVRn", QStringLiteral("AVR normal"), {312, 0, 113, 17});
  AVRn->setChecked(true);
  AVRd = MakeButton<QRadioButton>(this, "AVRd", QStringLiteral("AVR double speed"),
                                  {312, 16, 113, 17});

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(true);
  StatusBar1->setFocusPolicy(Qt::NoFocus);

  divspin = new QSpinBox(this);
  divspin->setObjectName(QStringLiteral("divspin"));
  divspin->setGeometry(48, 24, 57, 22);
  divspin->setRange(8, 16);
  divspin->setValue(12);
  divspin->setAccessibleName(QStringLiteral("Divisor width in bits"));
  Label4->setBuddy(divspin);

  GoBtn = MakeButton<QPushButton>(this, "GoBtn", QStringLiteral("Go"), {312, 48, 57, 25});
  // Not the window's default button: Enter presses it only while it has the focus.
  GoBtn->setAutoDefault(true);
  GoBtn->setDefault(false);

  freqcombo = new QComboBox(this);
  freqcombo->setObjectName(QStringLiteral("freqcombo"));
  freqcombo->setGeometry(184, 0, 73, 21);
  freqcombo->setEditable(true);
  freqcombo->setInsertPolicy(QComboBox::NoInsert);  // typing adds no entry to the list
  for (const char* text : kPresetFrequencies) freqcombo->addItem(QLatin1String(text));
  freqcombo->setCurrentIndex(1);
  freqcombo->setMaxVisibleItems(8);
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
  UpdateRadioTabStops();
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
  // no handler runs while the window is being built.
  connect(pre64, &QCheckBox::toggled, this, [this] { RunHandler([this] { pre64Click(pre64); }); });
  connect(pre4, &QCheckBox::toggled, this, [this] { RunHandler([this] { pre4Click(pre4); }); });
  connect(AVRn, &QRadioButton::toggled, this, [this](bool on) {
    UpdateRadioTabStops();
    if (on) RunHandler([this] { AVRnClick(AVRn); });
  });
  connect(AVRd, &QRadioButton::toggled, this, [this](bool on) {
    UpdateRadioTabStops();
    if (on) RunHandler([this] { AVRdClick(AVRd); });
  });
  connect(divspin, &QSpinBox::textChanged, this,
          [this] { RunHandler([this] { divspinChange(divspin); }); });
  connect(GoBtn, &QPushButton::clicked, this,
          [this] { RunHandler([this] { GoBtnClick(GoBtn); }); });
  connect(SelFreq, &QPushButton::clicked, this,
          [this] { RunHandler([this] { SelFreqClick(SelFreq); }); });
}

TPrescalerBoxes TForm1::Boxes() const {
  return {pre64->isChecked(), pre16->isChecked(), pre8->isChecked(), pre4->isChecked()};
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
  const QSize outer = size() + frame_;
  frame_ = frame;
  ++setting_width_;
  resize(outer - frame);
  --setting_width_;
  AlignControls();
  UpdateSizeHints();
  RunHandler([this] { FormResize(this); });
}

void TForm1::UpdateSizeHints() {
  QWindow* window = windowHandle();
  if (window == nullptr) return;
  // Platforms without a window manager take no size hints.
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
  const int frame = FrameSize().width();
  // Set on the platform window only: the window manager stops a drag at the
  // limits, and FormResize holds any size that gets past them.
  window->setMinimumSize(QSize(kMinWidth - frame, 0));
  window->setMaximumSize(QSize(kMaxWidth - frame, QWIDGETSIZE_MAX));
}

void TForm1::UpdateRadioTabStops() {
  AVRn->setFocusPolicy(AVRn->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  AVRd->setFocusPolicy(AVRd->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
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
  RunHandler([this] { FormResize(this); });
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
  RunHandler([&] { FormClose(this, action); });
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
  calc.FormCreate(*this, Boxes());  // baudtab, SetupGrid, divmask 4095
  divspin->setValue(12);
}

void TForm1::FormResize(QObject*) {
  if (OuterWidth() < kMinWidth) SetOuterWidth(kMinWidth);
  if (OuterWidth() > kMaxWidth) SetOuterWidth(kMaxWidth);
  sg->resize(std::max(0, width() - kGridRightGap), std::max(0, height() - kGridBottomRoom));
}

void TForm1::FormClose(QObject*, TCloseAction&) {}

void TForm1::GoBtnClick(QObject*) {
  calc.GoBtnClick(*this, Boxes(), foscedit->text().toStdString());
}

// The option controls' handlers: the interplay of the controls and the
// divisor mask is not built into them yet.
void TForm1::pre64Click(QObject*) {}
void TForm1::pre4Click(QObject*) {}
void TForm1::AVRnClick(QObject*) {}
void TForm1::AVRdClick(QObject*) {}
void TForm1::divspinChange(QObject*) {}

void TForm1::SelFreqClick(QObject*) {
  foscedit->setText(freqcombo->currentText());
}

}  // namespace veltrano::ui
