#include "ui/pages/plugin_page.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "texts/localized_text.h"
#include "ui/language/view_language.h"

namespace varnek {

namespace {

constexpr LocalizedText kTitle{u"插件", u"Plugins", u"プラグイン", u"플러그인"};
constexpr LocalizedText kSaveAndClose{u"保存并关闭", u"Save & Close", u"保存して閉じる",
                                      u"저장 후 닫기"};

}  // namespace

PluginPage::PluginPage(std::function<void()> onBack, std::function<void()> onSaveAndClose,
                       QWidget* parent)
    : PendingPage(std::move(onBack), parent) {
    setObjectName(QStringLiteral("pluginPage"));
    setTitle(kTitle.in(viewLanguage(*this)).toString());
    if (!onSaveAndClose) {
        return;
    }
    auto* bar = new QHBoxLayout(extras());
    bar->addStretch(1);
    // "&" would mark a shortcut letter in a button's text.
    auto* save = new QPushButton(
        kSaveAndClose.in(viewLanguage(*this)).toString().replace(u'&', QStringLiteral("&&")),
        extras());
    save->setObjectName(QStringLiteral("saveAndClose"));
    connect(save, &QPushButton::clicked, this,
            [onSaveAndClose = std::move(onSaveAndClose)] { onSaveAndClose(); });
    bar->addWidget(save);
}

}  // namespace varnek
