/*
 * Finds the sample telegrams in the test data folder by listing it, so a new XML file is picked up
 * without being registered here.
 */
#include "support/samples/jma_xml_samples.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace varnek::testing {
namespace {

QDir sampleFolder() {
    return QDir(QStringLiteral(VARNEK_TEST_DATA_ROOT "/support/data/jma_xml"));
}

}  // namespace

QStringList jmaXmlSampleNames() {
    return sampleFolder().entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
}

QByteArray jmaXmlSample(const QString& prefix) {
    // The prefix is escaped so that characters such as a dot match literally, and the anchor keeps
    // it from matching in the middle of a name.
    const QStringList matches = jmaXmlSampleNames().filter(
        QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)));
    if (matches.size() != 1) {
        ADD_FAILURE() << "samples starting with " << prefix.toStdString() << ": " << matches.size();
        return QByteArray();
    }
    QFile file(sampleFolder().filePath(matches.front()));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
        return QByteArray();
    }
    return file.readAll();
}

}  // namespace varnek::testing
