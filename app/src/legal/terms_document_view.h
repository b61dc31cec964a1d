#pragma once

#include <QWidget>

#include "legal/terms_document.h"

namespace varnek {

// The terms document in a rounded, bordered panel that scrolls with an always visible scroll
// bar: the effective line in small muted text, then each section's heading in bold and its
// paragraphs one under the other.
class TermsDocumentView : public QWidget {
    Q_OBJECT
public:
    TermsDocumentView(const TermsText& document, int spacing, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnek
