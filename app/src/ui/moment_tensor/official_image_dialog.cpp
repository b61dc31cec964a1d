/*
 * Shows the picture of one solution in a popup that goes from a spinner to either the image or a
 * line of text. open() builds the dialog, starts load() and then puts the window up. load() awaits
 * the service, decodes the bytes and ends in show() or showUnavailable(). Both pass their new
 * widget to replaceContent(), which keeps a single child in the content area, and m_state and
 * m_image hold the outcome for callers.
 */
#include "ui/moment_tensor/official_image_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "services/products/moment_tensors/moment_tensor_service.h"
#include "theme/app_theme.h"
#include "ui/detail/detail_text.h"
#include "ui/language/view_language.h"
#include "ui/moment_tensor/moment_tensor_texts.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kImageSpinnerBox = 120;
constexpr int kImageSpinnerSize = 36;

}  // namespace

OfficialImageDialog* OfficialImageDialog::open(MomentTensorService& service, qint64 mtId,
                                               Clock& clock, QWidget& parent) {
    auto* dialog = new OfficialImageDialog(clock, parent);
    startUnawaited(QStringLiteral("official beachball"), dialog->load(service, mtId));
    // The qualified name is needed because the static open() of this class hides QDialog::open().
    dialog->QDialog::open();
    return dialog;
}

// A popup: a press anywhere outside it closes it, as Close and Escape do.
OfficialImageDialog::OfficialImageDialog(Clock& clock, QWidget& parent)
    : QDialog(&parent, Qt::Popup) {
    setObjectName(QStringLiteral("officialImageDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const TextLanguage language = viewLanguage(parent);
    const QString title = moment_tensor_texts::kDialogTitle.in(language).toString();
    setWindowTitle(title);
    const ColorScheme& colors = viewTheme(parent)->colors;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 12);
    column->setSpacing(14);
    column->addWidget(detailText(title, colors.onSurface, 18, this, true));
    m_content = new QWidget(this);
    // The fixed width of 220 leaves 10 pixels on each side of a full 200 pixel picture. The
    // minimum height of 120 reserves room around the ring, and a taller picture can still stretch
    // it.
    m_content->setFixedWidth(kContentWidth);
    m_content->setMinimumHeight(kImageSpinnerBox);
    new QVBoxLayout(m_content);
    m_content->layout()->setContentsMargins(0, 0, 0, 0);
    // Must follow the creation of the layout above, which replaceContent() fetches from m_content
    // and casts.
    replaceContent(new ProgressRing(clock, kImageSpinnerSize, 3, m_content));
    column->addWidget(m_content, 0, Qt::AlignHCenter);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(moment_tensor_texts::kClose.in(language).toString(),
                                            QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

QCoro::Task<void> OfficialImageDialog::load(MomentTensorService& service, qint64 mtId) {
    // Taken before the co_await, while the dialog still exists. Closing deletes the dialog,
    // perhaps during the wait, so no member may be touched afterwards until the guard has been
    // tested.
    const AliveGuard alive(this);
    QByteArray bytes;
    bool fetched = false;
    try {
        bytes = co_await service.fetchOfficialBeachball(mtId);
        fetched = true;
    } catch (const std::exception&) {
        // Every failure reads the same in the dialog; there is nothing the user can do about it.
    }
    if (!alive) {
        co_return;
    }
    // Bytes that cannot be decoded give a null image, just as a failed request does, so one test
    // covers both.
    const QImage image = fetched ? QImage::fromData(bytes) : QImage();
    if (image.isNull()) {
        showUnavailable();
    } else {
        show(image);
    }
}

void OfficialImageDialog::replaceContent(QWidget* shown) {
    // Deleting the old widget also removes it from the layout. On the first call, from the
    // constructor, m_shown is null and the delete does nothing.
    delete m_shown;
    m_shown = shown;
    static_cast<QVBoxLayout*>(m_content->layout())->addWidget(shown, 0, Qt::AlignCenter);
}

void OfficialImageDialog::show(const QImage& image) {
    m_state = State::shown;
    // Only ever shrinks: 400 × 300 becomes 200 × 150, while 150 × 100 stays as it is.
    m_image =
        image.width() > kImageBox || image.height() > kImageBox
            ? image.scaled(kImageBox, kImageBox, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : image;
    auto* picture = new QLabel(m_content);
    picture->setObjectName(QStringLiteral("officialImage"));
    picture->setPixmap(QPixmap::fromImage(m_image));
    replaceContent(picture);
}

void OfficialImageDialog::showUnavailable() {
    // m_image stays null in this state.
    m_state = State::unavailable;
    QLabel* text =
        detailText(moment_tensor_texts::kImageUnavailable.in(viewLanguage(*this)).toString(),
                   viewTheme(*this)->colors.onSurfaceVariant, 13, m_content, false, true);
    text->setAlignment(Qt::AlignCenter);
    replaceContent(text);
}

}  // namespace varnek
