#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "plugins/manifest/plugin_manifest.h"
#include "plugins/protocol/plugin_message.h"

namespace varnek::testing {

// A file plugin "p" declaring these capabilities (a JSON array).
inline PluginManifest manifestWith(const char* capabilities, const char* id = "p") {
    const QByteArray text = QStringLiteral(R"({"schema": 1, "id": "%2", "name": "P",)"
                                           R"( "version": "1", "capabilities": %1,)"
                                           R"( "transport": {"type": "file", "file": "d.json"}})")
                                .arg(QString::fromLatin1(capabilities), QString::fromLatin1(id))
                                .toUtf8();
    return PluginManifest::parse(text).first;
}

// The one message of this text, which must read without warnings.
inline PluginMessage messageOf(const QByteArray& json) {
    QStringList warnings;
    const QList<PluginMessage> messages = PluginMessage::parseText(json, warnings);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    return messages.value(0);
}

}  // namespace varnek::testing
