#pragma once

#include <QString>
#include <QStringView>

#include "texts/localized_text.h"

namespace varnek {

// What the account pages show for a failed action's code (a CloudError code or "network"):
// several codes share a text, and every code the table does not know reads as the service
// being out of reach.
QStringView cloudErrorText(QStringView code, TextLanguage language);

}  // namespace varnek
