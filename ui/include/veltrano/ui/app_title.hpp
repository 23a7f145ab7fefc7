// The application title: the caption of every failure box and the name under
// which the desktop groups the program's window.
#pragma once

#include <QLocale>
#include <QString>

namespace veltrano::ui {

// The program file's name without its folder, cut before its first period,
// every character after the first lower-cased by the given locale; the first
// character stays as it is.
//   "/usr/bin/veltrano" -> "veltrano"
//   "C:/Tools/MYCALC.EXE" -> "Mycalc"
//   "my.calc.exe" -> "my"
QString ApplicationTitle(const QString& program_file, const QLocale& locale = QLocale::system());

}  // namespace veltrano::ui
