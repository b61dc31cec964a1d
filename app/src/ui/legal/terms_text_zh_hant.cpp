/*
 * Builds the terms in traditional Chinese as a text of its own, not a character conversion of the
 * simplified one: magnitude is 規模 here and 震级 there, and the notice names the agencies in another
 * order. A change of wording therefore has to be carried over by hand. Sections and paragraph
 * counts do match the simplified document, which makes the two easy to compare side by side. The
 * result is a choice of document only, with no interface language behind it, and TermsGate treats
 * its code differently when it saves.
 */
#include "ui/legal/terms_texts.h"

namespace varnek::terms_texts {

// The code "zhHant" fails isInterfaceLanguage(), so accept() keeps the interface language that was
// stored: with "en" in the settings, accepting these terms leaves "en" there, while the version,
// the instant and the diagnostics choice are saved as usual. During the run m_language still holds
// "zhHant", so the declined screen is filled from this text and saveOrNotify() is given that code
// for its notice. The next start looks the document up from appLanguage again, so having chosen
// this text is not remembered.
TermsText traditionalChinese() {
    // Agreement and diagnostics have separate labels because TermsGate keeps them as separate
    // choices: only m_agreed unlocks accepting, and m_crashReporting starts out false, which is
    // what 預設關閉 in the label and in section ten tells the user. A change to that default in the
    // gate would make both passages untrue, in each language. In the last paragraph the spaces on
    // both sides of %1 stay when .arg() fills it in, and they set the repository reference off
    // from the Chinese characters around it. The other paragraphs are not passed through .arg(),
    // so a %1 added there would be shown as it stands.
    return TermsText{
        .code = QStringLiteral("zhHant"),
        .languageName = QStringLiteral("繁體中文"),
        .title = QStringLiteral("Dovran防災使用者協議與免責聲明"),
        .effectiveLine = QStringLiteral("生效日期 2026-11-27 · 版本 5"),
        .closeLabel = QStringLiteral("關閉"),
        .notice = QStringLiteral(
            "重要：本軟體不是官方緊急警報終端，不能取代中央氣象署、日本氣象廳、中國地震台網、政府機"
            "關、緊急廣播、現場警報或當地避難指示。未同意本協議不得使用。"),
        .agreeLabel = QStringLiteral("我已完整閱讀、理解並同意本使用者協議與免責聲明"),
        .diagnosticsLabel = QStringLiteral(
            "選用：我另行同意傳送匿名當機與錯誤診斷（預設關閉，可隨時在設定中撤回）"),
        .acceptLabel = QStringLiteral("同意並繼續"),
        .declineLabel = QStringLiteral("不同意"),
        .declinedTitle = QStringLiteral("未同意使用者協議，無法使用Dovran防災"),
        .declinedMessage = QStringLiteral("你可以重新查看協議並作出選擇，或關閉本軟體。"),
        .reviewLabel = QStringLiteral("重新查看協議"),
        .exitLabel = QStringLiteral("關閉軟體"),
        .sections = {{
            {QStringLiteral("一、協議主體、範圍與接受方式"),
             {QStringLiteral("本協議由您與 Dovran防災 "
                             "的營運方訂立，適用於下載、安裝、啟動、存取和使用本程式。您點選接受、"
                             "勾選確認或使用本程式，即表示您已閱讀本協議。"),
              QStringLiteral("在您主動接受之前，主畫面、地圖和全部連網功能保持鎖定。如不同意，請停"
                             "止使用並解除安裝 Dovran防災。")}},
            {QStringLiteral("二、服務性質與官方資訊關係"),
             {QStringLiteral(
                 "Dovran防災 "
                 "彙整、呈現和估算地震資訊並支援演練，不是政府認證的緊急警報終端、地震預報平台或應"
                 "變指揮系統。其顯示的來自中國地震台網中心、日本氣象廳、防災科研所、中央氣象署、USG"
                 "S、EMSC 等來源的內容，並非這些機關的官方發布。")}},
            {QStringLiteral("三、資料來源、延遲與估算誤差"),
             {QStringLiteral(
                  "資訊可能因上游故障、格式變更、網路壅塞、維護、地區限制、授權過期、裝置休眠、省電"
                  "策略、通知權限或外部服務停止等原因出現延遲、遺漏、重複、錯位或中斷。"),
              QStringLiteral("震度、震源、深度、規模、海嘯資訊、P 波與 S "
                             "波範圍及到達時間均為估算，可能存在明顯誤差。")}},
            {QStringLiteral("四、官方警報與緊急避難優先"),
             {QStringLiteral("政府機關的指示、官方廣播和救援人員的指揮始終優先。感到搖晃、收到官方"
                             "警報或身處危險時，請立即避難，不要先查看本程式。")}},
            {QStringLiteral("五、地震預報與資訊發布限制"),
             {QStringLiteral("中國大陸（《防震減災法》）、日本（《氣象業務法》）和台灣（《災害防救"
                             "法》）對地震預報的發布均有規範。本程式的結果不是預報，不得用於製造或"
                             "散布地震預報、虛假警報或冒充官方的災情資訊。")}},
            {QStringLiteral("六、高風險用途禁止"),
             {QStringLiteral("不得將本程式用於核能設施、航空、鐵路、航運、醫療、化工、能源、工業控"
                             "制、自動駕駛、金融交易或其他高風險安全系統。")}},
            {QStringLiteral("七、使用者義務與合法使用"),
             {QStringLiteral("您負責裝置的時間、網路、通知、音量和電源設定。不得利用本程式從事違法"
                             "行為、攻擊服務、大量擷取資料、散布虛假災情或冒充官方警報。"),
              QStringLiteral("請遵守法律及外部資料來源的條款；不得刪除權利聲明，不得宣稱本程式獲得"
                             "官方認證，未經授權不得有償提供預警或公開播送。")}},
            {QStringLiteral("八、未成年人"),
             {QStringLiteral("未成年人應在父母或監護人指導下使用本程式，必要時須取得其同意；監護人"
                             "應向其說明估算誤差、官方資訊優先以及緊急避難的方法。")}},
            {QStringLiteral("九、隱私與本機資料"),
             {QStringLiteral("使用本程式需要帳戶。設定、裝置識別、學習資料和資料來源模型資料保存在"
                             "本機。接受本協議後，程式在連網時登記裝置識別碼、首次公網 IP "
                             "位址、作業系統、架構和版本，首台裝置紀錄保存 90 天。"),
              QStringLiteral("帳戶功能會依日本時間記錄用於勳章的使用天數和連續天數，並隨帳戶一併刪"
                             "除。只有受支援的偏好設定會上傳，同步和備份可以關閉。程式直接存取的資"
                             "料來源依其自身政策處理請求資料。")}},
            {QStringLiteral("十、匿名診斷的另行同意與撤回"),
             {QStringLiteral(
                 "接受本協議不等於同意遙測。匿名當機與錯誤診斷是另行的選項，預設關閉。報告可能包含"
                 "當機堆疊、版本、執行環境、裝置類型和有限的診斷資訊，不含主機名稱或使用者名稱；僅"
                 "當部署設定要求時才包含裝置識別碼。您可隨時在設定中撤回同意。")}},
            {QStringLiteral("十一、資料保存、存取與刪除"),
             {QStringLiteral("您可以關閉資料來源、診斷、聲音和語音，並刪除本機資料。解除安裝會結束"
                             "本機保存，但不會刪除第三方已經處理的資料。")}},
            {QStringLiteral("十二、第三方資料、地圖與開源元件"),
             {QStringLiteral(
                 "外部資料、地圖、字型、圖示、憑證、介面、網站和服務由他人控制，營運方不作擔保。地"
                 "圖不是測繪成果，也不代表法定界線。開源授權不受本協議影響。")}},
            {QStringLiteral("十三、閉源專有軟體、智慧財產權與授權範圍"),
             {QStringLiteral(
                 "Dovran防災 "
                 "為專有軟體。您獲得個人、非專屬、不可轉讓的使用授權，其他權利均歸營運方所有。除法"
                 "律或其開源元件的授權允許外，不得重製、修改、反編譯、轉售或再散布。")}},
            {QStringLiteral("十四、服務變更、中斷與更新"),
             {QStringLiteral("營運方可以修正缺陷、更換資料來源、調整演算法和暫停功能。更新可能改變"
                             "顯示內容、估算結果、相容性和本機資料格式。")}},
            {QStringLiteral("十五、免責聲明"),
             {QStringLiteral(
                 "在法律允許的範圍內，本程式依「現狀」和「可用」提供，不對適銷性、特定用途適用性、"
                 "不侵權、正確性、無惡意程式或不中斷無錯誤運作作任何保證。")}},
            {QStringLiteral("十六、責任限制與消費者權利"),
             {QStringLiteral(
                  "在法律允許的範圍內，營運方不對因延遲、錯誤資訊、模型誤差、網路故障、裝置設定、通"
                  "知失敗、外部服務停止、程式當機、忽視官方警報或依賴本程式造成的損失負責，也不對間"
                  "接或附帶損失負責。剩餘責任以您支付的金額為限，本免費程式為零。"),
              QStringLiteral("上述限制不適用於故意、重大過失、死亡、人身傷害以及法律不允許限制的情"
                             "形；強制性的消費者權利不受影響。")}},
            {QStringLiteral("十七、準據法與爭議處理"),
             {QStringLiteral("適用營運方所在地、您的經常居住地和使用地的強制性法律；中國大陸、日本"
                             "和台灣不可拋棄的消費者權利優先。爭議請先透過本專案的程式碼儲存庫提出"
                             "，再提交有管轄權的法院或爭議處理機構。")}},
            {QStringLiteral("十八、協議更新、完整性與聯絡"),
             {QStringLiteral("實質性變更會提高版本號並要求重新接受。本協議與程式內的風險提示構成完"
                             "整約定；某一條款無效不影響其他條款。聯絡方式：本專案原始碼儲存庫 %1 "
                             "的問題追蹤頁。本文件不構成正式法律意見。")
                  .arg(projectRepository())}},
        }},
    };
}

}  // namespace varnek::terms_texts
