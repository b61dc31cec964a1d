/*
 * Checks the terms of use on three levels: which language record a code selects, whether each
 * record is complete and fully shown in the document view, and how the dialog around it is sized
 * and closed. Expected texts come partly from fixed headings and partly from the record itself, so
 * a paragraph dropped by the view is noticed while its wording may change freely. The dialog
 * deletes itself after closing, and the tests flush that deletion by hand.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "ui/legal/terms_document.h"
#include "ui/legal/terms_document_dialog.h"
#include "ui/legal/terms_document_view.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

TEST(TermsDocumentTest, LanguageCodesPickTheirRecord) {
    // A region suffix is ignored, so "en-US" gives "en", except where it asks for Traditional
    // Chinese. That match depends on case: "zh-TW" gives "zhHant" but "ZH-TW" gives "zh". A
    // language without a record, such as "fr", also ends at "zh".
    const std::pair<QString, QString> cases[] = {
        {u"en-US"_s, u"en"_s},      {u"zh-TW"_s, u"zhHant"_s}, {u"zh-Hant"_s, u"zhHant"_s},
        {u"zhHant"_s, u"zhHant"_s}, {u"ZH-TW"_s, u"zh"_s},     {u"zh-CN"_s, u"zh"_s},
        {u"fr"_s, u"zh"_s},         {u""_s, u"zh"_s},          {u"ja-JP"_s, u"ja"_s},
        {u"ko"_s, u"ko"_s},         {u"zh"_s, u"zh"_s},
    };
    for (const auto& [code, record] : cases) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(TermsDocument::forLanguage(code).code, record);
    }
    // The order is compared too, not just the set of codes.
    EXPECT_EQ(TermsDocument::languageCodes(),
              (QStringList{u"zh"_s, u"zhHant"_s, u"en"_s, u"ja"_s, u"ko"_s}));
}

// Every record has its 18 numbered headings, each with text, all of it in the document view,
// and the last section names the project's repository.
TEST(TermsDocumentTest, EveryRecordShowsItsEighteenSectionsInTheView) {
    const struct {
        const char* code;
        const char16_t* first;
        const char16_t* thirteenth;
        const char16_t* last;
    } cases[] = {
        {"zh", u"一、协议主体、范围与接受方式", u"十三、闭源专有软件、知识产权与许可范围",
         u"十八、协议更新、完整性与联系"},
        {"zhHant", u"一、協議主體、範圍與接受方式", u"十三、閉源專有軟體、智慧財產權與授權範圍",
         u"十八、協議更新、完整性與聯絡"},
        {"en", u"1. Parties, scope, and acceptance",
         u"13. Closed-source proprietary software, IP, and license scope",
         u"18. Updates, entire agreement, and contact"},
        {"ja", u"1. 当事者、適用範囲、同意", u"13. クローズドソース専有ソフト、知的財産、許諾範囲",
         u"18. 更新、完全合意、連絡先"},
        {"ko", u"1. 당사자, 적용 범위 및 동의",
         u"13. 폐쇄형 독점 소프트웨어, 지식재산권 및 라이선스 범위",
         u"18. 업데이트, 완전 합의 및 연락처"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const TermsText& document = TermsDocument::forLanguage(QString::fromLatin1(c.code));
        EXPECT_EQ(document.code, QString::fromLatin1(c.code));
        // Indexes count from zero, so 0, 12 and 17 are the headings numbered 1, 13 and 18. Fixing
        // the first, a middle one and the last reveals a section that was left out or moved.
        EXPECT_EQ(document.sections[0].title, QString::fromUtf16(c.first));
        EXPECT_EQ(document.sections[12].title, QString::fromUtf16(c.thirteenth));
        EXPECT_EQ(document.sections[17].title, QString::fromUtf16(c.last));
        // The paragraphs are joined first, so the address may stand in whichever of them.
        EXPECT_TRUE(document.sections[17].paragraphs.join(u' ').contains(
            u"https://github.com/tervalin/open-varnek2"_s));

        const TermsDocumentView view(document, 14);
        QStringList shown;
        // Collects the full strings held by the text widgets. The comparisons below are for whole
        // paragraphs, so a shortened or merged one counts as missing.
        for (const ClampedText* text : view.findChildren<ClampedText*>()) {
            shown << text->text();
        }
        EXPECT_TRUE(shown.contains(document.effectiveLine));
        for (std::size_t i = 0; i < document.sections.size(); ++i) {
            const TermsSection& section = document.sections[i];
            // The number is built from the position: index 12 must begin with "13.". Both Chinese
            // records number with characters instead, and for them the prefix is empty, which any
            // title satisfies.
            EXPECT_TRUE(section.title.startsWith(c.code[0] == 'z' ? QString()
                                                                  : QString::number(i + 1) + u'.'));
            EXPECT_TRUE(shown.contains(section.title)) << section.title.toStdString();
            // Needed before the loop, which would pass without a single check if the section had
            // no paragraphs.
            ASSERT_FALSE(section.paragraphs.isEmpty()) << section.title.toStdString();
            for (const QString& paragraph : section.paragraphs) {
                EXPECT_FALSE(paragraph.trimmed().isEmpty());
                EXPECT_TRUE(shown.contains(paragraph)) << paragraph.toStdString();
            }
        }
        EXPECT_EQ(view.scrollArea()->accessibleName(), document.title);
        EXPECT_EQ(view.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
}

// The sizes fit a margin of 24 taken from each side length, then limits of 280 to 860 for the
// width and 280 to 680 for the height. A window of 1024 × 600 gives 1000, cut to 860, and 576; 250
// × 250 gives 226, raised to 280; 600 × 1000 gives 576 and 976, cut to 680.
TEST(TermsDocumentTest, DialogSizeFollowsTheWindowWithinItsBounds) {
    EXPECT_EQ(terms_gate::termsDialogSize(QSize(1024, 600)), QSize(860, 576));
    EXPECT_EQ(terms_gate::termsDialogSize(QSize(250, 250)), QSize(280, 280));
    EXPECT_EQ(terms_gate::termsDialogSize(QSize(600, 1000)), QSize(576, 680));
}

TEST(TermsDocumentTest, DialogShowsEveryParagraphAndItsCloseIconClosesIt) {
    QWidget window;
    window.resize(1024, 600);
    window.show();
    // The guarded pointer turns null when the dialog is deleted, which makes the deletion at the
    // end observable.
    QPointer<QDialog> dialog = terms_gate::showTermsDocumentDialog(window, u"ja"_s);
    ASSERT_TRUE(dialog);
    const TermsText& document = TermsDocument::forLanguage(u"ja"_s);
    EXPECT_EQ(dialog->size(), QSize(860, 576));
    EXPECT_EQ(dialog->findChild<ClampedText*>(u"title"_s)->text(), document.title);
    // Counted from the record, so the test goes on holding when paragraphs are added or removed.
    qsizetype paragraphs = 0;
    for (const TermsSection& section : document.sections) {
        paragraphs += section.paragraphs.size();
    }
    EXPECT_EQ(dialog->findChildren<ClampedText*>(u"paragraph"_s).size(), paragraphs);
    EXPECT_EQ(dialog->findChildren<ClampedText*>(u"sectionTitle"_s).size(), 18);
    auto* closeIcon = dialog->findChild<IconButton*>(u"closeIcon"_s);
    EXPECT_EQ(closeIcon->accessibleName(), u"閉じる"_s);
    QTest::mouseClick(closeIcon, Qt::LeftButton);
    // The dialog may be hidden or already deleted at this point, so the pointer is checked before
    // it is asked.
    EXPECT_FALSE(dialog && dialog->isVisible());
    // Deferred deletions wait for an event loop, and none is running here; sending them by hand
    // carries them out now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog) << "the dialog goes once closed";
}

TEST(TermsDocumentTest, DialogClosesWithItsButtonOrEscAndIsClampedInASmallWindow) {
    // A new window for each way of closing, so the second round cannot find a dialog left by the
    // first.
    for (const bool escape : {false, true}) {
        QWidget window;
        window.resize(250, 250);
        window.show();
        QPointer<QDialog> dialog = terms_gate::showTermsDocumentDialog(window, u"zh-TW"_s);
        ASSERT_TRUE(dialog);
        // The lower limit wins over the window, so the dialog is larger than the 250 × 250 window
        // it belongs to.
        EXPECT_EQ(dialog->size(), QSize(280, 280));
        // The label is in Traditional Chinese, which shows that the dialog's own buttons follow
        // the language code along with the document.
        EXPECT_EQ(dialog->findChild<QPushButton*>(u"close"_s)->text(), u"關閉"_s);
        if (escape) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            dialog->findChild<QPushButton*>(u"close"_s)->click();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Both ways of closing must delete the dialog, not merely hide it.
        EXPECT_FALSE(dialog);
    }
}

}  // namespace
}  // namespace varnek
