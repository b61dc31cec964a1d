#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace varnek::testing {

// JMA's official sample telegrams, copied unchanged into support/data/jma_xml/.

// The file names of every sample, sorted.
QStringList jmaXmlSampleNames();
// The bytes of the one sample whose file name starts with `prefix`
// ("32-39_11_05"); a test failure and empty bytes when not exactly one matches.
QByteArray jmaXmlSample(const QString& prefix);

}  // namespace varnek::testing
