/*
 * Builds the terms in simplified Chinese, with the same fields and the same eighteen section
 * topics as the English and traditional documents. Paragraphs cannot be paired with the English
 * ones by position: section two has two paragraphs there and a single one here that holds both
 * statements. TermsGate starts with this document's code as its language, but shows only the
 * loading screen until load() has replaced it with the code found for the stored setting, so that
 * starting value does not decide which text appears first.
 */
#include "ui/legal/terms_texts.h"

namespace varnek::terms_texts {

// The code "zh" is one of the four that isInterfaceLanguage() lets through, so accepting with this
// document chosen also changes the interface language: with "ja" stored before, accept() saves and
// publishes "zh". The gate looks a document up by language, keeps the code it finds and later
// looks up by that code again, so the code has to lead back to this same text. A spelling outside
// the four would also fail the check in accept(), and the earlier interface language would be
// kept.
TermsText simplifiedChinese() {
    // Pieces of a paragraph break in the middle of words and names, which is harmless because they
    // are joined with nothing between them: "USG" and "S、EMSC" become "USGS、EMSC". A space that
    // ends a piece is therefore part of the text, as after %1 in the last section, and one added
    // at a break would show up inside a word. A comma between two pieces would split the macro's
    // argument, while a comma after the closing parenthesis starts a new paragraph. The compiler
    // must read the source in the encoding it is saved in, or the characters come out wrong.
    return TermsText{
        .code = QStringLiteral("zh"),
        .languageName = QStringLiteral("简体中文"),
        .title = QStringLiteral("Dovran防灾用户协议与免责声明"),
        .effectiveLine = QStringLiteral("生效日期 2026-11-27 · 版本 5"),
        .closeLabel = QStringLiteral("关闭"),
        .notice = QStringLiteral(
            "重要：本软件不是官方紧急警报终端，不能替代中国地震台网、日本气象厅、台湾气象署、政府机"
            "关、应急广播、现场警报或当地避险指令。未同意本协议不得使用。"),
        .agreeLabel = QStringLiteral("我已完整阅读、理解并同意本用户协议与免责声明"),
        .diagnosticsLabel = QStringLiteral(
            "可选：我另行同意发送匿名崩溃与错误诊断（默认关闭，可随时在设置中撤回）"),
        .acceptLabel = QStringLiteral("同意并继续"),
        .declineLabel = QStringLiteral("不同意"),
        .declinedTitle = QStringLiteral("未同意用户协议，无法使用Dovran防灾"),
        .declinedMessage = QStringLiteral("你可以重新查看协议并作出选择，或关闭本软件。"),
        .reviewLabel = QStringLiteral("重新查看协议"),
        .exitLabel = QStringLiteral("关闭软件"),
        .sections = {{
            {QStringLiteral("一、协议主体、范围与接受方式"),
             {QStringLiteral("本协议由您与 Dovran防灾 "
                             "的运营方订立，适用于下载、安装、启动、访问和使用本程序。您点击接受、"
                             "勾选确认或使用本程序，即表示您已阅读本协议。"),
              QStringLiteral("在您主动接受之前，主界面、地图和全部联网功能保持锁定。如不同意，请停"
                             "止使用并卸载 Dovran防灾。")}},
            {QStringLiteral("二、服务性质与官方信息关系"),
             {QStringLiteral(
                 "Dovran防灾 "
                 "汇聚、展示和估算地震信息并支持演练，不是政府认证的紧急警报终端、地震预报平台或应"
                 "急指挥系统。其显示的来自中国地震台网中心、日本气象厅、防灾科研所、台湾气象署、USG"
                 "S、EMSC 等来源的内容，并非这些机构的官方发布。")}},
            {QStringLiteral("三、数据来源、延迟与估算误差"),
             {QStringLiteral(
                  "信息可能因上游故障、格式变更、网络拥塞、维护、地区限制、授权过期、设备休眠、省电"
                  "策略、通知权限或外部服务停止等原因出现延迟、遗漏、重复、错位或中断。"),
              QStringLiteral("烈度、震源、深度、震级、海啸信息、P 波与 S "
                             "波范围及到达时间均为估算，可能存在明显误差。")}},
            {QStringLiteral("四、官方警报与紧急避险优先"),
             {QStringLiteral("政府部门的指示、官方广播和救援人员的指挥始终优先。感到摇晃、收到官方"
                             "警报或身处危险时，请立即避险，不要先查看本程序。")}},
            {QStringLiteral("五、地震预报与信息发布限制"),
             {QStringLiteral("中国大陆（《防震减灾法》）、日本（《气象业务法》）和台湾地区（《灾害"
                             "防救法》）对地震预报的发布均有规定。本程序的结果不是预报，不得用于制"
                             "造或传播地震预报、虚假警报或冒充官方的灾情信息。")}},
            {QStringLiteral("六、高风险用途禁止"),
             {QStringLiteral("不得将本程序用于核设施、航空、铁路、航运、医疗、化工、能源、工业控制"
                             "、自动驾驶、金融交易或其他高风险安全系统。")}},
            {QStringLiteral("七、用户义务与合法使用"),
             {QStringLiteral("您负责设备的时间、网络、通知、音量和电源设置。不得利用本程序实施违法"
                             "行为、攻击服务、批量抓取数据、散布虚假灾情或冒充官方警报。"),
              QStringLiteral("请遵守法律及外部数据源的条款；不得删除权利声明，不得宣称本程序获得官"
                             "方认证，未经授权不得有偿提供预警或公开播发。")}},
            {QStringLiteral("八、未成年人"),
             {QStringLiteral("未成年人应在父母或监护人指导下使用本程序，必要时须取得其同意；监护人"
                             "应向其说明估算误差、官方信息优先以及紧急避险的方法。")}},
            {QStringLiteral("九、隐私与本地数据处理"),
             {QStringLiteral("使用本程序需要账户。设置、设备标识、学习数据和数据源模型数据保存在本"
                             "机。接受本协议后，程序在联网时登记设备标识、首次公网 IP "
                             "地址、操作系统、架构和版本，首台设备记录保存 90 天。"),
              QStringLiteral("账户功能会按日本时间记录用于勋章的使用天数和连续天数，并随账户一并删"
                             "除。只有受支持的偏好设置会上传，同步和备份可以关闭。程序直接访问的数"
                             "据源按其自身政策处理请求数据。")}},
            {QStringLiteral("十、匿名诊断的单独同意与撤回"),
             {QStringLiteral(
                 "接受本协议不等于同意遥测。匿名崩溃与错误诊断是单独的可选项，默认关闭。报告可能包"
                 "含崩溃堆栈、版本、运行环境、设备类型和有限的诊断信息，不含主机名或用户名；仅当部"
                 "署配置要求时才包含设备标识。您可随时在设置中撤回同意。")}},
            {QStringLiteral("十一、数据保存、访问与删除"),
             {QStringLiteral("您可以关闭数据源、诊断、声音和语音，并删除本地数据。卸载会结束本地保"
                             "存，但不会删除第三方已经处理的数据。")}},
            {QStringLiteral("十二、第三方数据、地图与开源组件"),
             {QStringLiteral(
                 "外部数据、地图、字体、图标、证书、接口、网站和服务由他人控制，运营方不作担保。地"
                 "图不是测绘成果，也不代表法定边界。开源许可证不受本协议影响。")}},
            {QStringLiteral("十三、闭源专有软件、知识产权与许可范围"),
             {QStringLiteral(
                 "Dovran防灾 "
                 "为专有软件。您获得个人、非独占、不可转让的使用许可，其他权利均归运营方所有。除法"
                 "律或其开源组件的许可证允许外，不得复制、修改、反编译、转售或再分发。")}},
            {QStringLiteral("十四、服务变更、中断与更新"),
             {QStringLiteral("运营方可以修复缺陷、更换数据源、调整算法和暂停功能。更新可能改变显示"
                             "内容、估算结果、兼容性和本地数据格式。")}},
            {QStringLiteral("十五、免责声明"),
             {QStringLiteral("在法律允许的范围内，本程序按“现状”和“可用”提供，不对适销性、特定用途"
                             "适用性、不侵权、准确性、无恶意代码或不间断无错误运行作任何保证。")}},
            {QStringLiteral("十六、责任限制与消费者权利"),
             {QStringLiteral(
                  "在法律允许的范围内，运营方不对因延迟、错误信息、模型误差、网络故障、设备设置、通"
                  "知失败、外部服务停止、程序崩溃、忽视官方警报或依赖本程序造成的损失承担责任，也不"
                  "对间接或附带损失承担责任。剩余责任以您支付的金额为限，本免费程序为零。"),
              QStringLiteral("上述限制不适用于故意、重大过失、死亡、人身伤害以及法律不允许限制的情"
                             "形；强制性的消费者权利不受影响。")}},
            {QStringLiteral("十七、适用法律与争议处理"),
             {QStringLiteral("适用运营方所在地、您的经常居住地和使用地的强制性法律；中国大陆、日本"
                             "和台湾地区不可放弃的消费者权利优先。争议请先通过本项目的代码仓库提出"
                             "，再提交有管辖权的法院或争议解决机构。")}},
            {QStringLiteral("十八、协议更新、完整性与联系"),
             {QStringLiteral("实质性变更会提高版本号并要求重新接受。本协议与程序内的风险提示构成完"
                             "整约定；某一条款无效不影响其他条款。联系方式：本项目源代码仓库 %1 "
                             "的问题跟踪页。本文件不构成正式法律意见。")
                  .arg(projectRepository())}},
        }},
    };
}

}  // namespace varnek::terms_texts
