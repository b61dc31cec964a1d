#pragma once

#include <QString>

class QWidget;

namespace varnek {

// The language code of the localisations the view's root provides, else that of code without
// a view (no view, or a view shown on its own); the string tables of pages pick their texts by it.
QString viewLanguageCode(const QWidget* view);

}  // namespace varnek
