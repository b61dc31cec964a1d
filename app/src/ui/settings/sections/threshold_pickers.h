#pragma once

#include <QList>
#include <QString>

#include <span>

#include "config/settings.h"

namespace varnek {

class SettingsPageBuilder;
struct ShindoChoice;

// The two picker rows of the threshold sections. Both show the stored value's own item or the
// nearest one without writing it; only a pick writes.
namespace threshold_pickers {

// A drop-down of intensity choices with labelled tone badges, then the help text when there
// is one.
void addIntensity(SettingsPageBuilder& page, const QString& key, const QString& title,
                  std::span<const ShindoChoice> choices, double Settings::*field,
                  const QString& help = {});

// A drop-down of whole numbers, each followed by unit.
void addInteger(SettingsPageBuilder& page, const QString& key, const QString& title,
                const QList<qint64>& values, const QString& unit, qint64 Settings::*field);

}  // namespace threshold_pickers
}  // namespace varnek
