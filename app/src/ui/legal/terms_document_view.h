#pragma once

#include <QWidget>

#include "ui/legal/terms_document.h"

class QScrollArea;

namespace varnek {

// The terms document in a rounded, bordered panel that scrolls with an always visible scroll
// bar: the effective line in small muted text, then each section's heading in bold and its
// paragraphs one under the other. It takes keyboard focus (named by the document's title) and
// scrolls with the arrow keys, Page Up/Down, Home and End.
class TermsDocumentView : public QWidget {
    Q_OBJECT
public:
    TermsDocumentView(const TermsText& document, int spacing, QWidget* parent = nullptr);

    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QScrollArea* m_scroll;
};

}  // namespace varnek
