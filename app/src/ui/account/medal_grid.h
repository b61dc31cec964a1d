#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "ui/account/medal_design.h"

class QPainter;

namespace varnek {

struct AppTheme;

// A medal's round face: a disc with a ring 3 pixels inside its edge, and the
// medal's icon in its colour when earned, a lock in the muted text colour when
// locked.
class MedalFace : public QWidget {
    Q_OBJECT
public:
    MedalFace(MedalDesign design, bool earned, int size, QWidget* parent = nullptr);

    bool earned() const { return m_earned; }
    const MedalDesign& design() const { return m_design; }

    // Draws a face of diameter box.width() into box.
    static void paint(QPainter& painter, const QRectF& box, const MedalDesign& design, bool earned,
                      const AppTheme& theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MedalDesign m_design;
    bool m_earned;
};

// One medal as a rounded card: its face, its name and a caption, centred. For
// assistive technology the card is one node named "earned" or "locked" in the
// interface language, with the name and caption as its description.
class MedalTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFaceSize = 42;

    MedalTile(MedalDesign design, QString caption, bool earned, QWidget* parent = nullptr);

    bool earned() const { return m_earned; }
    const MedalDesign& design() const { return m_design; }
    const QString& caption() const { return m_caption; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void label();

    MedalDesign m_design;
    QString m_caption;
    bool m_earned;
};

// Medal tiles in rows: 3 columns from a width of 440, 2 from 190, else 1, all
// tiles of one width with 8-pixel gaps between them and between rows.
class MedalGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 8;

    explicit MedalGrid(QWidget* parent = nullptr);

    // Takes the tile as a child, after the ones added before.
    void addTile(MedalTile* tile);
    const QList<MedalTile*>& tiles() const { return m_tiles; }

    static int columnsFor(int width);
    static int tileWidthFor(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the tiles at the width (only measures when apply is false); answers the height.
    int place(int width, bool apply) const;

    QList<MedalTile*> m_tiles;
};

}  // namespace varnek
