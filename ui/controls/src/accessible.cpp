#include "accessible.hpp"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QList>
#include <QSizeGrip>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QValidator>
#include <algorithm>
#include <optional>

#include "veltrano/controls/radio_button.hpp"
#include "veltrano/controls/spin_edit.hpp"

namespace veltrano {
namespace {

// ---- Text by boundaries ----
//
// A text is cut into segments of one boundary kind: characters (grapheme
// clusters), words and sentences as Qt's boundary finder marks their starts
// and ends (the blanks between words are segments of their own); a line
// edit's one line, its paragraph and the text without boundaries are the
// whole text. The offsets are 0..length; at the length, where no segment
// begins, the word or sentence there is the one that ends there and the
// character an empty one. Every answer is found in one pass over the text.

struct TSegment {
  int start = -1;
  int end = -1;
};

std::optional<QTextBoundaryFinder::BoundaryType> FinderType(QAccessible::TextBoundaryType kind) {
  switch (kind) {
    case QAccessible::CharBoundary:
      return QTextBoundaryFinder::Grapheme;
    case QAccessible::WordBoundary:
      return QTextBoundaryFinder::Word;
    case QAccessible::SentenceBoundary:
      return QTextBoundaryFinder::Sentence;
    default:
      return std::nullopt;
  }
}

// The offsets where segments begin or end: 0, the length, and between them
// every boundary that starts or ends an item, in increasing order.
QList<int> SegmentStops(const QString& text, QAccessible::TextBoundaryType kind) {
  QList<int> stops{0};
  if (const auto type = FinderType(kind)) {
    QTextBoundaryFinder finder(*type, text);
    const QTextBoundaryFinder::BoundaryReasons item =
        QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem;
    // toNextBoundary() returns -1 once it has passed the end.
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size();
         at = finder.toNextBoundary()) {
      if (finder.boundaryReasons() & item) stops << static_cast<int>(at);
    }
  }
  if (!text.isEmpty()) stops << static_cast<int>(text.size());
  return stops;
}

// The segment at `offset` (0..length) of the text whose stops are `stops`.
TSegment SegmentAt(const QList<int>& stops, int offset, QAccessible::TextBoundaryType kind) {
  const int length = stops.back();
  if (!FinderType(kind)) return {0, length};
  if (offset == length) {
    if (kind == QAccessible::CharBoundary || stops.size() < 2) return {length, length};
    return {stops[stops.size() - 2], length};
  }
  // The last stop at or before the offset, and the next one.
  const auto next = std::upper_bound(stops.cbegin(), stops.cend(), offset);
  return {*(next - 1), *next};
}

// The segment that ends where `segment` begins; empty at 0 when there is none.
TSegment SegmentBefore(const QList<int>& stops, TSegment segment) {
  if (segment.start <= 0) return {0, 0};
  const auto at = std::lower_bound(stops.cbegin(), stops.cend(), segment.start);
  return {*(at - 1), segment.start};
}

// The segment that begins where `segment` ends; empty at the length when
// there is none.
TSegment SegmentAfter(const QList<int>& stops, TSegment segment) {
  const int length = stops.back();
  if (segment.end >= length) return {length, length};
  const auto at = std::lower_bound(stops.cbegin(), stops.cend(), segment.end);
  return {segment.end, *(at + 1)};
}

enum class ESegmentOf { kBefore, kAt, kAfter };

// The answer of the text interface's textBeforeOffset, textAtOffset and
// textAfterOffset for `text`, with the cursor at `cursor`: offset -2 stands
// for the cursor, -1 for the end of the text; an offset outside the text
// gives an empty text and -1 for both ends.
QString TextSegment(const QString& text, int cursor, int offset, QAccessible::TextBoundaryType kind,
                    ESegmentOf which, int* start, int* end) {
  const int length = static_cast<int>(text.size());
  if (offset == -2) offset = cursor;
  if (offset == -1) offset = length;
  if (offset < 0 || offset > length) {
    *start = *end = -1;
    return {};
  }
  const QList<int> stops = SegmentStops(text, kind);
  TSegment segment = SegmentAt(stops, offset, kind);
  if (which == ESegmentOf::kBefore) segment = SegmentBefore(stops, segment);
  if (which == ESegmentOf::kAfter) segment = SegmentAfter(stops, segment);
  *start = segment.start;
  *end = segment.end;
  return text.mid(segment.start, segment.end - segment.start);
}

// ---- Line edits ----

// A line edit as Qt presents it (an editable text with its name, its text as
// value, its selection and cursor), with a text interface that answers every
// offset and reports the whole text as one run of the field's attributes, so
// that a screen reader reads the whole number.
class TLineEditAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
 public:
  explicit TLineEditAccessible(QLineEdit* edit, QAccessible::Role role = QAccessible::EditableText)
      : QAccessibleWidget(edit, role) {
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
  }

  QString text(QAccessible::Text t) const override {
    QString str;
    if (t == QAccessible::Value) str = Edit()->displayText();
    if (str.isEmpty()) str = QAccessibleWidget::text(t);
    if (str.isEmpty() && t == QAccessible::Description) str = Edit()->placeholderText();
    return str;
  }

  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) {
      QAccessibleWidget::setText(t, text);
      return;
    }
    if (Edit()->isReadOnly()) return;
    QString new_text = text;
    if (const QValidator* validator = Edit()->validator()) {
      int pos = 0;
      if (validator->validate(new_text, pos) != QValidator::Acceptable) return;
    }
    Edit()->setText(new_text);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.readOnly = Edit()->isReadOnly();
    s.passwordEdit = Edit()->echoMode() != QLineEdit::Normal;
    s.selectableText = true;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
  }

  // -- QAccessibleTextInterface --

  void selection(int selection_index, int* start, int* end) const override {
    *start = *end = 0;
    if (selection_index != 0 || !Edit()->hasSelectedText()) return;
    *start = Edit()->selectionStart();
    *end = Edit()->selectionEnd();
  }
  int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int selection_index) override {
    if (selection_index == 0) Edit()->deselect();
  }
  void setSelection(int selection_index, int start, int end) override {
    if (selection_index == 0) Edit()->setSelection(start, end - start);
  }

  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }

  QString text(int start, int end) const override {
    if (start > end) return {};
    return Edit()->displayText().mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Edit()->displayText().size()); }

  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType kind, int* start,
                           int* end) const override {
    return TextSegment(Edit()->displayText(), cursorPosition(), offset, kind, ESegmentOf::kBefore,
                       start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType kind, int* start,
                       int* end) const override {
    return TextSegment(Edit()->displayText(), cursorPosition(), offset, kind, ESegmentOf::kAt,
                       start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType kind, int* start,
                          int* end) const override {
    return TextSegment(Edit()->displayText(), cursorPosition(), offset, kind, ESegmentOf::kAfter,
                       start, end);
  }

  // One run over the whole text, whatever the offset: the field shows its
  // text in one font and colour, and has no attributes to report.
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

  // On screen: measured from the cursor, which the field places itself (its
  // rectangle is centred on the cursor line, with the line's height).
  QRect characterRect(int offset) const override {
    const QString shown = Edit()->displayText();
    if (offset < 0 || offset >= shown.size()) return {};
    const QFontMetrics metrics(Edit()->font());
    const QRect cursor = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int x = cursor.center().x() + metrics.horizontalAdvance(shown.left(offset)) -
                  metrics.horizontalAdvance(shown.left(Edit()->cursorPosition()));
    const QRect local(x, cursor.y(), metrics.horizontalAdvance(shown.mid(offset, 1)),
                      cursor.height());
    return QRect(Edit()->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
  }
  void scrollToSubstring(int start, int end) override {
    Edit()->setCursorPosition(end);
    Edit()->setCursorPosition(start);
  }

  // -- QAccessibleEditableTextInterface --

  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    if (Edit()->isReadOnly()) return;
    Edit()->setText(Edit()->text().replace(start, end - start, text));
  }

 protected:
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
};

// ---- The custom controls ----

// Name: the accessible name, else the caption without its mnemonic marks.
// Actions: press and toggle click the button, as a user's click does.
class TRadioButtonAccessible : public QAccessibleWidget {
 public:
  explicit TRadioButtonAccessible(TRadioButton* button)
      : QAccessibleWidget(button, QAccessible::RadioButton) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && button()->accessibleName().isEmpty()) {
      return QString(button()->text()).remove(u'&');
    }
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = button()->isChecked();
    return s;
  }

  QStringList actionNames() const override {
    return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& name) override {
    if (!button()->isEnabled()) return;
    if (name == pressAction() || name == toggleAction()) {
      button()->click();
    } else {
      QAccessibleWidget::doAction(name);
    }
  }

 private:
  TRadioButton* button() const { return static_cast<TRadioButton*>(widget()); }
};

// A spin box: the field's text as its text and value; the value interface
// reads and writes the value as the field does (unreadable text reads as the
// minimum, writing limits to the range).
class TSpinEditAccessible : public TLineEditAccessible, public QAccessibleValueInterface {
 public:
  explicit TSpinEditAccessible(TSpinEdit* spin) : TLineEditAccessible(spin, QAccessible::SpinBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return spin()->text();
    return TLineEditAccessible::text(t);
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return TLineEditAccessible::interface_cast(t);
  }

  QVariant currentValue() const override { return spin()->Value(); }
  void setCurrentValue(const QVariant& value) override { spin()->SetValue(value.toInt()); }
  QVariant maximumValue() const override { return spin()->MaxValue(); }
  QVariant minimumValue() const override { return spin()->MinValue(); }
  QVariant minimumStepSize() const override { return spin()->Increment(); }

 private:
  TSpinEdit* spin() const { return static_cast<TSpinEdit*>(widget()); }
};

// ---- Qt's widgets where Qt presents them wrongly ----

// A top-level window that no other interface claims: Qt would present a plain
// QWidget window as a filler, where a top-level window is a frame.
bool IsPlainTopLevel(QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  return widget != nullptr && widget->windowType() == Qt::Window &&
         qobject_cast<QDialog*>(widget) == nullptr;
}

// The size grip: Qt's role for it (grip) has no counterpart on AT-SPI, where
// it shows as an unknown object without a name. It is the handle that sizes
// the window, as a separator sizes panes.
class TSizeGripAccessible : public QAccessibleWidget {
 public:
  explicit TSizeGripAccessible(QSizeGrip* grip) : QAccessibleWidget(grip, QAccessible::Separator) {}

  QString text(QAccessible::Text t) const override {
    QString str = QAccessibleWidget::text(t);
    if (str.isEmpty() && t == QAccessible::Name) str = QStringLiteral("Size grip");
    return str;
  }
};

// Consulted for each class of an object from the most derived one up, before
// Qt's own factory for the same class.
QAccessibleInterface* ControlAccessibleFactory(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("veltrano::TRadioButton")) {
    return new TRadioButtonAccessible(static_cast<TRadioButton*>(object));
  }
  if (class_name == QLatin1String("veltrano::TSpinEdit")) {
    return new TSpinEditAccessible(static_cast<TSpinEdit*>(object));
  }
  if (class_name == QLatin1String("QLineEdit")) {
    return new TLineEditAccessible(static_cast<QLineEdit*>(object));
  }
  if (class_name == QLatin1String("QSizeGrip")) {
    return new TSizeGripAccessible(static_cast<QSizeGrip*>(object));
  }
  if (class_name == QLatin1String("QWidget") && IsPlainTopLevel(object)) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

void InstallControlAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(ControlAccessibleFactory);
    return true;
  }();
  (void)installed;
}

void InstallSpinEditAccessibility(TSpinEdit* spin) {
  spin->UpButton()->setAccessibleName(QStringLiteral("Increase"));
  spin->DownButton()->setAccessibleName(QStringLiteral("Decrease"));
  QObject::connect(spin, &QLineEdit::textChanged, spin, [spin, last = spin->Value()]() mutable {
    const int value = spin->Value();
    if (value == last) return;
    last = value;
    QAccessibleValueChangeEvent event(spin, value);
    QAccessible::updateAccessibility(&event);
  });
}

}  // namespace veltrano
