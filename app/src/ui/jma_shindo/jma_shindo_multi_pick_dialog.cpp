#include "ui/jma_shindo/jma_shindo_multi_pick_dialog.h"

#include <QAbstractListModel>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

#include "texts/js_str.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/detail/detail_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

// The code under its label, when the two differ.
constexpr int kSubtitleRole = Qt::UserRole;
constexpr int kPickRowHeight = 32;
constexpr int kPickRowWithCodeHeight = 46;
constexpr int kPickBoxSize = 20;

// A compact check-box row: the box, the label and, when it differs, the code in small muted type.
class PickRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {option.rect.width(), index.data(kSubtitleRole).toString().isEmpty()
                                         ? kPickRowHeight
                                         : kPickRowWithCodeHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const auto theme = viewTheme(*option.widget);
        const ColorScheme& colors = theme->colors;
        painter->save();
        if (option.state & QStyle::State_MouseOver) {
            painter->fillRect(option.rect, colors.surfaceContainerHighest);
        }
        const bool ticked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        const QRectF box(option.rect.left() + 8,
                         option.rect.top() + (option.rect.height() - kPickBoxSize) / 2.0,
                         kPickBoxSize, kPickBoxSize);
        material_icons::paint(*painter, box, ticked ? u"check_box" : u"check_box_outline_blank",
                              kPickBoxSize, ticked ? colors.primary : colors.onSurfaceVariant);
        const QRect text = option.rect.adjusted(kPickBoxSize + 18, 4, -8, -4);
        const QString code = index.data(kSubtitleRole).toString();
        const QFont titleFont = theme->text[TextRole::bodyMedium].font;
        const QFont codeFont = theme->text[TextRole::bodySmall].font;
        painter->setFont(titleFont);
        painter->setPen(colors.onSurface);
        const QString label = index.data(Qt::DisplayRole).toString();
        if (code.isEmpty()) {
            painter->drawText(
                text, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(titleFont).elidedText(label, Qt::ElideRight, text.width()));
        } else {
            const QRect top(text.left(), text.top(), text.width(), text.height() / 2);
            const QRect bottom(text.left(), top.bottom(), text.width(),
                               text.height() - top.height());
            painter->drawText(
                top, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(titleFont).elidedText(label, Qt::ElideRight, text.width()));
            painter->setFont(codeFont);
            painter->setPen(colors.onSurfaceVariant);
            painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, code);
        }
        painter->restore();
    }
};

}  // namespace

// The listed matches of the search over the whole item list, with the ordered selection.
class JmaShindoPickModel : public QAbstractListModel {
public:
    JmaShindoPickModel(QList<JmaShindoPickItem> items, QStringList selected, QObject* parent)
        : QAbstractListModel(parent), m_items(std::move(items)), m_selected(std::move(selected)) {
        filter({});
    }

    const QStringList& selected() const { return m_selected; }
    const JmaShindoPickItem& listed(int row) const { return m_items.at(m_listed.at(row)); }

    // Plain comparisons: a search text is never a pattern.
    void filter(const QString& text) {
        const QString needle = text.trimmed();
        beginResetModel();
        m_listed.clear();
        for (int i = 0; i < m_items.size() && m_listed.size() < JmaShindoMultiPickDialog::kMaxRows;
             ++i) {
            const JmaShindoPickItem& item = m_items.at(i);
            if (needle.isEmpty() || item.second.contains(needle, Qt::CaseSensitive) ||
                item.first.startsWith(needle, Qt::CaseSensitive)) {
                m_listed.append(i);
            }
        }
        endResetModel();
    }

    void clearSelection() {
        m_selected.clear();
        if (!m_listed.isEmpty()) {
            Q_EMIT dataChanged(index(0), index(int(m_listed.size()) - 1), {Qt::CheckStateRole});
        }
    }

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(m_listed.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const JmaShindoPickItem& item = listed(index.row());
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return item.second;
            case kSubtitleRole:
                return item.first == item.second ? QString() : item.first;
            case Qt::CheckStateRole:
                return m_selected.contains(item.first) ? Qt::Checked : Qt::Unchecked;
            default:
                return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::CheckStateRole) {
            return false;
        }
        const QString& code = listed(index.row()).first;
        m_selected.removeAll(code);
        if (value.value<Qt::CheckState>() == Qt::Checked) {
            m_selected.append(code);
        }
        Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

    // The row as a whole toggles (see the dialog), so the box is not a checkable of its own.
    Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }

private:
    QList<JmaShindoPickItem> m_items;
    QStringList m_selected;
    QList<int> m_listed;  // indexes into m_items
};

JmaShindoMultiPickDialog::JmaShindoMultiPickDialog(const QString& title,
                                                   QList<JmaShindoPickItem> items,
                                                   const QStringList& selected, QWidget* parent)
    : QDialog(parent),
      m_title(title),
      m_model(new JmaShindoPickModel(std::move(items), selected, this)) {
    setObjectName(QStringLiteral("jmaShindoMultiPick"));
    const JsStr texts = JsStr::of(parent != nullptr ? parent : this);
    const ColorScheme& colors = viewTheme(*this)->colors;
    auto* column = new QVBoxLayout(this);
    m_heading = detailText({}, colors.onSurface, 18, this, true);
    m_heading->setObjectName(QStringLiteral("heading"));
    column->addWidget(m_heading);

    auto* box = new QWidget(this);
    box->setFixedSize(kBoxSize, kBoxSize);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(box);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(texts.fSearchHint());
    m_search->addAction(material_icons::icon(u"search", 18, colors.onSurfaceVariant),
                        QLineEdit::LeadingPosition);
    boxColumn->addWidget(m_search);
    m_list = new QListView(box);
    m_list->setObjectName(QStringLiteral("items"));
    m_list->setUniformItemSizes(false);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setItemDelegate(new PickRowDelegate(m_list));
    m_list->setModel(m_model);
    boxColumn->addWidget(m_list, 1);
    column->addWidget(box);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_model->filter(text); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { showCount(); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        const bool ticked = m_model->selected().contains(m_model->listed(index.row()).first);
        m_model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* clear = buttons->addButton(texts.clear(), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("clear"));
    connect(clear, &QPushButton::clicked, this, [this] { m_model->clearSelection(); });
    QPushButton* cancel = buttons->addButton(texts.cancel(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton* ok = buttons->addButton(texts.ok(), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    showCount();
}

JmaShindoMultiPickDialog::~JmaShindoMultiPickDialog() = default;

const QStringList& JmaShindoMultiPickDialog::selected() const {
    return m_model->selected();
}

QList<JmaShindoPickItem> JmaShindoMultiPickDialog::listedItems() const {
    QList<JmaShindoPickItem> items;
    for (int row = 0; row < m_model->rowCount({}); ++row) {
        items.append(m_model->listed(row));
    }
    return items;
}

void JmaShindoMultiPickDialog::showCount() {
    m_heading->setText(m_title + QStringLiteral("  (") +
                       QString::number(m_model->selected().size()) + QLatin1Char(')'));
}

}  // namespace varnek
