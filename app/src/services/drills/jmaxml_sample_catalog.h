#pragma once

#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "services/drills/jmaxml_sample.h"

namespace varnek {

// The drill library that ships read-only among the assets: an index of the
// samples and a ZIP archive of their telegrams. The list is kept once it has
// loaded; the archive is read and inflated at most once, on a worker, and its
// outcome (also a failure) is kept for the catalogue's life.
class JmaXmlSampleCatalog {
public:
    // The process's one catalogue, reading the shipped assets.
    static JmaXmlSampleCatalog& instance();

    JmaXmlSampleCatalog(QString indexPath, QString archivePath);
    JmaXmlSampleCatalog(const JmaXmlSampleCatalog&) = delete;
    JmaXmlSampleCatalog& operator=(const JmaXmlSampleCatalog&) = delete;

    // The samples in index order. A failed load keeps nothing, so the next
    // call reads the index again. Fails with FormatError (or its kinds).
    QCoro::Task<QList<JmaXmlSample>> load();

    // The sample's telegram: the first file entry named exactly its path,
    // decoded as strict UTF-8. Fails with "演练样例缺失：<path>" when there is
    // none, and with the archive's error when the archive does not read.
    QCoro::Task<QString> readXml(JmaXmlSample sample);

    struct Archive;

private:
    // Held by every running load and read too, so that one finishing after
    // the catalogue has gone still has somewhere to put its result.
    struct Kept {
        QString indexPath;
        QString archivePath;
        std::optional<QList<JmaXmlSample>> samples;
        std::optional<QFuture<std::shared_ptr<const Archive>>> archive;
    };

    std::shared_ptr<Kept> m_kept;
};

}  // namespace varnek
