#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <ostream>

// GoogleTest finds these by argument-dependent lookup, so failures show Qt
// texts and colours as text instead of bytes.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(QStringView text, std::ostream* os) {
    PrintTo(text.toString(), os);
}

inline void PrintTo(const QColor& color, std::ostream* os) {
    *os << color.name(QColor::HexArgb).toStdString();
}
