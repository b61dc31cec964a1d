#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListView;

namespace varnek {

class JmaShindoPickModel;

// Code and label of one choice of a database area list.
using JmaShindoPickItem = QPair<QString, QString>;

// Chooses any number of entries of a long list (the master's thousands of stations): a search
// field narrows the list to labels containing the text or codes starting with it, and at most
// the first kMaxRows matches are listed. The selection keeps the order of ticking; Clear empties
// it, also of entries the search hides. OK answers the selection (selected()), Cancel nothing.
class JmaShindoMultiPickDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 300;
    static constexpr int kBoxSize = 420;

    JmaShindoMultiPickDialog(const QString& title, QList<JmaShindoPickItem> items,
                             const QStringList& selected, QWidget* parent = nullptr);
    ~JmaShindoMultiPickDialog() override;

    // The codes ticked, in the order they were ticked.
    const QStringList& selected() const;
    // The listed rows' items, in list order.
    QList<JmaShindoPickItem> listedItems() const;
    QLineEdit* searchField() const { return m_search; }
    QListView* listView() const { return m_list; }

private:
    void showCount();

    QString m_title;
    QLabel* m_heading;
    QLineEdit* m_search;
    QListView* m_list;
    JmaShindoPickModel* m_model;
};

}  // namespace varnek
