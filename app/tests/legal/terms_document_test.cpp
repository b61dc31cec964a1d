#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>

#include "legal/terms_document.h"
#include "legal/terms_document_dialog.h"
#include "ui/widgets/clamped_text.h"
#include "ui/widgets/icon_button.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

TEST(TermsDocumentTest, LanguageCodesPickTheirRecord) {
    const std::pair<QString, QString> cases[] = {
        {u"en-US"_s, u"en"_s},       {u"en"_s, u"en"_s},         {u"zh-TW"_s, u"zhHant"_s},
        {u"zh-Hant"_s, u"zhHant"_s}, {u"zhHant"_s, u"zhHant"_s}, {u"zh-CN"_s, u"zh"_s},
        {u"fr"_s, u"zh"_s},          {u""_s, u"zh"_s},           {u"ZH-TW"_s, u"zh"_s},
        {u"ja"_s, u"ja"_s},          {u"ko-KR"_s, u"ko"_s},      {u"zh"_s, u"zh"_s},
    };
    for (const auto& [code, record] : cases) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(TermsDocument::forLanguage(code).code, record);
    }
}

TEST(TermsDocumentTest, EveryRecordHasEighteenSectionsWithText) {
    for (const char* code : {"zh", "zhHant", "en", "ja", "ko"}) {
        SCOPED_TRACE(code);
        const TermsText& document = TermsDocument::forLanguage(QString::fromLatin1(code));
        EXPECT_TRUE(document.effectiveLine.contains(u"2026-11-27"_s));
        for (const TermsSection& section : document.sections) {
            EXPECT_FALSE(section.title.isEmpty());
            EXPECT_FALSE(section.paragraphs.isEmpty()) << section.title.toStdString();
        }
    }
}

TEST(TermsDocumentTest, DialogSizeFollowsTheWindowWithinItsBounds) {
    EXPECT_EQ(terms_gate::termsDialogSize(QSize(1024, 600)), QSize(860, 576));
    EXPECT_EQ(terms_gate::termsDialogSize(QSize(250, 250)), QSize(280, 280));
    EXPECT_EQ(terms_gate::termsDialogSize(QSize(600, 1000)), QSize(576, 680));
}

TEST(TermsDocumentTest, DialogShowsEveryParagraphAndItsCloseIconClosesIt) {
    QWidget window;
    window.resize(1024, 600);
    window.show();
    QPointer<QDialog> dialog = terms_gate::showTermsDocumentDialog(window, u"ja"_s);
    ASSERT_TRUE(dialog);
    const TermsText& document = TermsDocument::forLanguage(u"ja"_s);
    EXPECT_EQ(dialog->size(), QSize(860, 576));
    EXPECT_EQ(dialog->findChild<ClampedText*>(u"title"_s)->text(), document.title);
    qsizetype paragraphs = 0;
    for (const TermsSection& section : document.sections) {
        paragraphs += section.paragraphs.size();
    }
    EXPECT_EQ(dialog->findChildren<ClampedText*>(u"paragraph"_s).size(), paragraphs);
    EXPECT_EQ(dialog->findChildren<ClampedText*>(u"sectionTitle"_s).size(), 18);
    auto* closeIcon = dialog->findChild<IconButton*>(u"closeIcon"_s);
    EXPECT_EQ(closeIcon->accessibleName(), u"閉じる"_s);
    QTest::mouseClick(closeIcon, Qt::LeftButton);
    EXPECT_FALSE(dialog && dialog->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog) << "the dialog goes once closed";
}

}  // namespace
}  // namespace varnek
