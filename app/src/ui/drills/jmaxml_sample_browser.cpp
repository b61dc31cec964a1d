/*
 * Shows the samples in a modal sheet with a search field and category chips, and hands back the
 * one picked. The constructor builds one list row per sample; after that refilter() only hides and
 * shows rows, from the search text and m_filter. Each item stores its index into m_samples, and
 * lookups go through that index. Focus goes to the search field on showing, whose key presses
 * eventFilter turns into moves and picks in the list. pick() stores the sample and accepts, which
 * resumes the coroutine waiting in choose().
 */
#include "ui/drills/jmaxml_sample_browser.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include "theme/material_icons.h"
#include "ui/drills/drill_panel_texts.h"
#include "ui/language/view_language.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kBrowserHandleSpace = 24;
constexpr int kBrowserPadding = 16;
constexpr int kBrowserIconSize = 24;

// There is no default case, so a compiler can warn when a new category is left out. "other" and
// unnamed values share the icon after the switch.
QStringView sampleIconName(JmaXmlSampleCategory category) {
    switch (category) {
        case JmaXmlSampleCategory::earthquake:
            return u"public";
        case JmaXmlSampleCategory::tsunami:
            return u"waves";
        case JmaXmlSampleCategory::volcano:
            return u"volcano";
        case JmaXmlSampleCategory::weather:
            return u"thunderstorm";
        case JmaXmlSampleCategory::other:
            break;
    }
    return u"description";
}

// The pixmap is drawn at the parent's pixel ratio to stay sharp on dense screens, so parent must
// not be null.
QLabel* iconLabel(QStringView name, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(
        material_icons::pixmap(name, kBrowserIconSize, parent->devicePixelRatioF(), color));
    label->setFixedSize(kBrowserIconSize, kBrowserIconSize);
    return label;
}

// One row of the list: category icon, title, "kind · type" and the file name, play icon.
QWidget* sampleRow(const JmaXmlSample& sample, const QColor& primary, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(kBrowserPadding, 8, kBrowserPadding, 8);
    line->setSpacing(12);
    line->addWidget(iconLabel(sampleIconName(sample.category), primary, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title =
        new ClampedText(sample.title, TextRole::bodyLarge, ClampedText::Ink::normal, 2, row);
    title->setObjectName(QStringLiteral("sampleTitle"));
    texts->addWidget(title);
    texts->addWidget(
        new ClampedText(sample.kind + QStringLiteral(" · ") + sample.infoType + u'\n' + sample.path,
                        TextRole::bodySmall, ClampedText::Ink::muted, 2, row));
    line->addLayout(texts, 1);
    line->addWidget(iconLabel(u"play_arrow", primary, row), 0, Qt::AlignVCenter);
    row->setAccessibleName(sample.title);
    return row;
}

}  // namespace

QString JmaXmlSampleBrowser::categoryLabel(JmaXmlSampleCategory category, TextLanguage language) {
    switch (category) {
        case JmaXmlSampleCategory::earthquake:
            return drill_texts::kEarthquakeCategory.in(language).toString();
        case JmaXmlSampleCategory::tsunami:
            return drill_texts::kTsunamiCategory.in(language).toString();
        case JmaXmlSampleCategory::volcano:
            return drill_texts::kVolcanoCategory.in(language).toString();
        case JmaXmlSampleCategory::weather:
            return drill_texts::kWeatherCategory.in(language).toString();
        case JmaXmlSampleCategory::other:
            break;
    }
    return drill_texts::kOtherCategory.in(language).toString();
}

JmaXmlSampleBrowser::JmaXmlSampleBrowser(QList<JmaXmlSample> samples, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_samples(std::move(samples)),
      m_search(new QLineEdit(this)),
      m_chips(new QButtonGroup(this)),
      m_list(new QListWidget(this)) {
    setObjectName(QStringLiteral("jmaxmlSampleBrowser"));
    setModal(true);
    // The window fills no background of its own; what shows behind the children is what paintEvent
    // draws.
    setAttribute(Qt::WA_TranslucentBackground);
    const auto theme = viewTheme(*this);
    setPalette(theme->palette());
    const TextLanguage language = viewLanguage(*this);
    // Reads the member, because the samples parameter has already been moved from.
    const QString total = QString::number(m_samples.size());
    const QString header =
        inLanguage(language, QStringLiteral("JMA XML 离线实例（%1 个）").arg(total),
                   QStringLiteral("JMA XML offline samples (%1)").arg(total),
                   QStringLiteral("JMA XML オフラインサンプル（%1 件）").arg(total),
                   QStringLiteral("JMA XML 오프라인 샘플 (%1개)").arg(total));
    setAccessibleName(header);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, kBrowserHandleSpace, 0, 0);
    column->setSpacing(10);
    auto* title = new ClampedText(header, TextRole::titleLarge, ClampedText::Ink::normal, 2, this);
    title->setObjectName(QStringLiteral("browserHeader"));
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(kBrowserPadding, 0, kBrowserPadding, 0);
    titleRow->addWidget(title);
    column->addLayout(titleRow);

    m_search->setObjectName(QStringLiteral("sampleSearch"));
    const QString hint = drill_texts::kSearchHint.in(language).toString();
    m_search->setPlaceholderText(hint);
    m_search->setAccessibleName(hint);
    m_search->addAction(material_icons::icon(u"search", 20, theme->colors.onSurfaceVariant),
                        QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    // The search field receives the keys while the user types, so list navigation has to be caught
    // there.
    m_search->installEventFilter(this);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(kBrowserPadding, 0, kBrowserPadding, 0);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    auto* chipStrip = new QWidget(this);
    auto* chipRow = new QHBoxLayout(chipStrip);
    chipRow->setContentsMargins(kBrowserPadding, 0, kBrowserPadding, 0);
    chipRow->setSpacing(8);
    // Checking one chip unchecks the others, which matches m_filter holding a single choice.
    m_chips->setExclusive(true);
    auto addChip = [&](const QString& text, const QString& name,
                       std::optional<JmaXmlSampleCategory> category) {
        auto* chip = new QPushButton(text, chipStrip);
        chip->setObjectName(name);
        chip->setCheckable(true);
        chip->setAccessibleName(text);
        // Compared with m_filter rather than set for the first chip, so the checked chip and the
        // filter agree from the start.
        chip->setChecked(category == m_filter);
        chipRow->addWidget(chip);
        m_chips->addButton(chip);
        // Captures the category by value, since addChip's parameter is gone by the time the chip
        // is clicked.
        connect(chip, &QPushButton::clicked, this, [this, category] {
            m_filter = category;
            refilter();
        });
    };
    addChip(drill_texts::kAllCategories.in(language).toString(), QStringLiteral("chip_all"),
            std::nullopt);
    for (const JmaXmlSampleCategory category : kJmaXmlSampleCategories) {
        addChip(categoryLabel(category, language),
                QStringLiteral("chip_") + jmaxml_sample::categoryName(category).toString(),
                category);
    }
    chipRow->addStretch(1);
    auto* chipScroll = new QScrollArea(this);
    chipScroll->setWidget(chipStrip);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Measured once the chips are in the strip; an empty strip would give too small a height.
    chipScroll->setFixedHeight(chipStrip->sizeHint().height() + 12);
    chipScroll->viewport()->setAutoFillBackground(false);
    column->addWidget(chipScroll);

    m_list->setObjectName(QStringLiteral("sampleList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setStyleSheet(QStringLiteral("QListWidget::item { border-bottom: 1px solid %1; }")
                              .arg(theme->colors.outlineVariant.name()));
    m_list->viewport()->setAutoFillBackground(false);
    for (qsizetype index = 0; index < m_samples.size(); ++index) {
        auto* item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, static_cast<int>(index));
        // The visible texts sit in a row widget the item knows nothing about, so assistive tools
        // need the title on the item too.
        item->setData(Qt::AccessibleTextRole, m_samples[index].title);
        QWidget* row = sampleRow(m_samples[index], theme->colors.primary, m_list);
        // An item does not take its height from the widget set on it. Without this hint the rows
        // would not get the height their content needs.
        item->setSizeHint(QSize(0, row->sizeHint().height()));
        m_list->setItemWidget(item, row);
    }
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { pick(m_list->row(item)); });
    // Also covers the activation key pressed while the list itself has the focus.
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { pick(m_list->row(item)); });
    column->addWidget(m_list, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this] { refilter(); });
    setFocusProxy(m_search);
    // Without a parent there is no window to fit into, and the dialog keeps the position Qt gives
    // it.
    if (parent != nullptr) {
        placeInWindow(*parent->window());
    }
}

QCoro::Task<std::optional<JmaXmlSample>> JmaXmlSampleBrowser::choose(QList<JmaXmlSample> samples,
                                                                     QWidget& from) {
    // The sheet is a child of the caller's window and may be destroyed with it during the wait.
    // The QPointer then turns null, where a plain pointer would dangle.
    QPointer<JmaXmlSampleBrowser> sheet =
        new JmaXmlSampleBrowser(std::move(samples), from.window());
    sheet->open();
    // open() returns at once, so the result is awaited here. QDialog emits finished for accept and
    // reject alike, and a dismissed sheet has no chosen sample because only pick() sets one.
    co_await qCoro(sheet.get(), &QDialog::finished);
    if (!sheet) {
        co_return std::nullopt;
    }
    std::optional<JmaXmlSample> chosen = sheet->chosen();
    // Deferred, because the coroutine may be resumed from within the sheet's own finished signal.
    // The choice has been copied out before this.
    sheet->deleteLater();
    co_return chosen;
}

QList<JmaXmlSample> JmaXmlSampleBrowser::shownSamples() const {
    QList<JmaXmlSample> shown;
    for (int row = 0; row < m_list->count(); ++row) {
        if (!m_list->item(row)->isHidden()) {
            shown.append(m_samples[m_list->item(row)->data(Qt::UserRole).toInt()]);
        }
    }
    return shown;
}

// Applies search text and category together. With row 1 current and only rows 2 and 4 matching,
// row 2 becomes current.
void JmaXmlSampleBrowser::refilter() {
    const QString query = m_search->text();
    int firstShown = -1;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const bool shown =
            jmaxml_sample::matches(m_samples[item->data(Qt::UserRole).toInt()], m_filter, query);
        item->setHidden(!shown);
        if (shown && firstShown < 0) {
            firstShown = row;
        }
    }
    // A current row that still matches is kept, so typing does not move the user's selection
    // needlessly. With no match firstShown is still -1, which clears the current row and leaves
    // Enter with nothing to pick.
    if (m_list->currentItem() == nullptr || m_list->currentItem()->isHidden()) {
        m_list->setCurrentRow(firstShown);
    }
}

void JmaXmlSampleBrowser::pick(int row) {
    // currentRow() is -1 when nothing matches, and a filtered-out row must not be chosen.
    if (row < 0 || row >= m_list->count() || m_list->item(row)->isHidden()) {
        return;
    }
    // Must come before accept(), which emits finished and lets choose() read the choice.
    m_chosen = m_samples[m_list->item(row)->data(Qt::UserRole).toInt()];
    accept();
}

// Steps over hidden rows and stops at either end without wrapping. With rows 2 and 3 hidden, a
// step down from row 1 lands on row 4; with no shown row further on, the current one stays.
void JmaXmlSampleBrowser::moveCurrent(int step) {
    int row = m_list->currentRow();
    for (int next = row + step; next >= 0 && next < m_list->count(); next += step) {
        if (!m_list->item(next)->isHidden()) {
            m_list->setCurrentRow(next);
            m_list->scrollToItem(m_list->item(next));
            return;
        }
    }
    // Reached with no current row and nothing found. A step up from -1 starts at -2, so the loop
    // does not run, and refilter() makes the first match current instead.
    if (row < 0) {
        refilter();
    }
}

bool JmaXmlSampleBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Down:
                moveCurrent(1);
                // Returning true keeps the key from the search field and from the dialog behind
                // it.
                return true;
            case Qt::Key_Up:
                moveCurrent(-1);
                return true;
            case Qt::Key_Return:
            // Handled here in full, because QDialog answers an Enter that reaches it by clicking
            // its default button, which could be one of the chips.
            case Qt::Key_Enter:
                pick(m_list->currentRow());
                return true;
            default:
                break;
        }
    }
    // Other keys go on as usual, so typing still edits the query and Escape still closes the
    // dialog.
    return QDialog::eventFilter(watched, event);
}

void JmaXmlSampleBrowser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Makes the first match current as the sheet appears, so Enter can pick before anything is
    // typed.
    refilter();
    m_search->setFocus(Qt::PopupFocusReason);
}

void JmaXmlSampleBrowser::placeInWindow(const QWidget& window) {
    bottom_sheet::placeInWindow(*this, window, kMaxWidth, kHeightShare);
}

void JmaXmlSampleBrowser::paintEvent(QPaintEvent*) {
    bottom_sheet::paint(*this);
}

}  // namespace varnek
