#include "veltrano/ui/app_title.hpp"

#include <algorithm>

namespace veltrano::ui {

QString ApplicationTitle(const QString& program_file, const QLocale& locale) {
  // Both separators count as folder separators, so a name handed over in the
  // other system's form still loses its folder.
  const qsizetype slash = std::max(program_file.lastIndexOf(u'/'), program_file.lastIndexOf(u'\\'));
  QString name = program_file.mid(slash + 1);
  const qsizetype period = name.indexOf(u'.');
  if (period >= 0) name.truncate(period);
  if (name.isEmpty()) return name;
  // The first character may be a surrogate pair; it stays whole.
  const qsizetype first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(first) + locale.toLower(name.mid(first));
}

}  // namespace veltrano::ui
