/*
 * Holds the wording of a settings page and its status card as compile-time constants, one string
 * for each of four languages. The page picks a language with in() and turns the result into a
 * QString. Longer sentences are stored in pieces that the page joins with no separator, because
 * the service's name stands at a different place in each language's grammar. Values such as an
 * error text or a list of kinds are appended to labels that already end in their colon.
 */
#pragma once

#include "texts/localized_text.h"

// The DMDATA page's fixed texts, in the order Chinese, English, Japanese, Korean.
// A text around the service's name is split into what comes before and after it.
namespace varnek::dmdata_page_texts {

// Label of the arrow button, which has no visible text of its own and so needs these words.
inline constexpr LocalizedText kBack{u"返回设置", u"Back to settings", u"設定に戻る",
                                     u"설정으로 돌아가기"};
inline constexpr LocalizedText kSave{u"保存", u"Save", u"保存", u"저장"};

// Follows the service's name directly. The Korean text has no leading space, because its particle
// attaches to the name; the other three begin with one.
inline constexpr LocalizedText kIntroAfterName{
    u" 是气象厅防灾信息的付费实时分发服务，",
    u" is a paid real-time distribution service for JMA disaster-prevention information,",
    u" は気象庁防災情報の有料リアルタイム配信サービスです。",
    u"는 기상청 방재 정보의 유료 실시간 배포 서비스입니다,"};
// Second of three pieces; the page puts the name, kIntroAfterName, this and kIntroEnd into a
// single label.
inline constexpr LocalizedText kIntroMiddle{
    u"比免费源更快、更完整。绑定账号后，按你已购买的套餐类别，",
    u"Faster and more complete than free sources. After linking an account, according to your "
    u"purchased distribution categories,",
    u"無料ソースより高速で完全です。アカウント連携後、購入済みの配信区分に従って、",
    u"무료 소스보다 빠르고 완전합니다. 계정 연동 후 구매한 배포 구분에 따라,"};
inline constexpr LocalizedText kIntroEnd{
    u"逐项取代内置的免费 JMA 数据源。",
    u"it replaces the built-in free JMA data sources item by item.",
    u"内蔵の無料 JMA データソースを項目ごとに置き換えます。",
    u"내장 무료 JMA 데이터 소스를 항목별로 대체합니다."};

// The name goes between this and kEnableAfterName. Chinese and English put the verb first and
// leave the second piece empty; Japanese and Korean do the reverse. An empty string here is
// therefore part of the wording.
inline constexpr LocalizedText kEnableBeforeName{u"启用 ", u"Enable ", u"", u""};
inline constexpr LocalizedText kEnableAfterName{u"", u"", u" を有効にする", u" 사용"};
// Describes the off state and is set once, so it reads the same while the switch is on.
inline constexpr LocalizedText kEnableSubtitle{
    u"关闭时全部使用内置免费数据源", u"When off, all built-in free data sources are used.",
    u"オフ時はすべて内蔵の無料データソースを使用します。",
    u"꺼짐 시 모든 내장 무료 데이터 소스를 사용합니다."};

inline constexpr LocalizedText kLinkingTitle{u"账号绑定", u"Account linking", u"アカウント連携",
                                             u"계정 연동"};
// Shares one label with kLinkingHelpOAuth, which the page appends to it.
inline constexpr LocalizedText kLinkingHelpApiKey{
    u"API Key 是最简单的方式：在 dmdata 控制台生成后粘贴即可。",
    u"An API key is the simplest option: generate one in the dmdata console and paste it here.",
    u"API Key が最も簡単です。dmdata コンソールで生成して貼り付けてください。",
    u"API Key가 가장 간단합니다. dmdata 콘솔에서 생성해 붙여넣으세요."};
// The Chinese text quotes 「公開」 in the same characters as the Japanese one, while English and
// Korean translate the word.
inline constexpr LocalizedText kLinkingHelpOAuth{
    u"OAuth2 需要你先在控制台注册一个「公開」客户端并把 Client ID 填到下面。",
    u"OAuth2 requires registering a \"public\" client in the console and entering its Client ID "
    u"below.",
    u"OAuth2 では先にコンソールで「公開」クライアントを登録し、クライアント ID "
    u"を下に入力してください。",
    u"OAuth2는 콘솔에서 \"공개\" 클라이언트를 등록하고 클라이언트 ID를 아래에 입력해야 합니다."};

// A plain string view, because the term is the same in all four languages; it is read without
// in().
inline constexpr QStringView kApiKeyLabel = u"API Key";
// Placeholder of the key field, so it disappears once something is typed. The Chinese text keeps
// the Japanese menu name 認証情報.
inline constexpr LocalizedText kApiKeyHint{
    u"在 控制台 → 認証情報 生成", u"Generate under Console → Credentials",
    u"コンソール → 認証情報 で生成", u"콘솔 → 인증정보에서 생성"};
inline constexpr LocalizedText kBindApiKey{u"绑定 API Key", u"Bind API key", u"API Key を連携",
                                           u"API Key 연동"};
// Label of the button that asks the controller which contracts the account has; the answer is
// worded by kContractsValid or kNoUsableCategory.
inline constexpr LocalizedText kVerify{u"测试连接", u"Test connection", u"接続テスト",
                                       u"연결 테스트"};
// Optional for the page as a whole, since binding an API key does not read this field; starting
// OAuth2 with it empty is refused with kEnterClientId.
inline constexpr LocalizedText kClientIdLabel{
    u"OAuth2 Client ID（可选）", u"OAuth2 Client ID (optional)", u"OAuth2 クライアント ID（任意）",
    u"OAuth2 클라이언트 ID (선택)"};
// Shows the beginning of an ID as a placeholder. The page tests the field for being empty, not for
// this prefix.
inline constexpr QStringView kClientIdHint = u"CId.…";
// Shares its button with kWaitingForBrowser, so the button's width can change with the text.
inline constexpr LocalizedText kBeginOAuth{u"绑定账号（OAuth2）", u"Link account (OAuth2)",
                                           u"アカウント連携（OAuth2）", u"계정 연동 (OAuth2)"};
// Replaces kBeginOAuth on the same button while a browser sign-in is awaited; the button is
// disabled for that time.
inline constexpr LocalizedText kWaitingForBrowser{
    u"等待浏览器授权…", u"Waiting for browser authorization…", u"ブラウザ認可を待機中…",
    u"브라우저 인증 대기 중…"};
inline constexpr LocalizedText kUnbind{u"解绑", u"Unlink", u"連携解除", u"연동 해제"};
// Labels the way round a browser that cannot reach the callback. The field is shown while a
// sign-in session exists.
inline constexpr LocalizedText kCodeLabel{
    u"授权码 code（浏览器回调失败时手动粘贴）",
    u"Authorization code (paste manually if the browser callback fails)",
    u"認可コード（ブラウザのコールバック失敗時に手動で貼り付け）",
    u"인증 코드 code (브라우저 콜백 실패 시 수동 입력)"};
inline constexpr LocalizedText kSubmitCode{u"提交授权码", u"Submit authorization code",
                                           u"認可コードを送信", u"인증 코드 제출"};

inline constexpr LocalizedText kTakeoverTitle{u"分项接管", u"Per-item takeover", u"項目別引き継ぎ",
                                              u"항목별 인수"};
// Joined with kTakeoverHelpSecond into one paragraph above the three switches.
inline constexpr LocalizedText kTakeoverHelpFirst{
    u"只买了部分契约时，未覆盖的项目会继续用内置免费源。",
    u"With only some contracts, uncovered items keep using the built-in free sources.",
    u"一部の契約のみの場合、対象外の項目は内蔵の無料ソースを使い続けます。",
    u"일부 계약만 있으면 미해당 항목은 계속 내장 무료 소스를 사용합니다."};
inline constexpr LocalizedText kTakeoverHelpSecond{
    u"也可以在这里单独关掉某项接管。", u"You can also disable takeover for individual items here.",
    u"ここで項目ごとに引き継ぎを個別に無効にできます。",
    u"여기서 항목별 인수를 개별적으로 끌 수 있습니다."};
inline constexpr LocalizedText kTakeoverEew{u"地震预警（EEW）", u"Earthquake early warning (EEW)",
                                            u"地震警報（EEW）", u"지진 조기 경보 (EEW)"};
// Like the other two takeover subtitles it has no closing full stop, because kNotPurchased may be
// appended.
inline constexpr LocalizedText kTakeoverEewSubtitle{
    u"关闭 Wolfx / kmoni JMA EEW；付费源只用 VXSE45 地震動予報",
    u"Disable Wolfx / kmoni JMA EEW; the paid source uses only VXSE45 ground-motion forecasts",
    u"Wolfx / kmoni JMA EEW を無効化。有料源は VXSE45 地震動予報のみ使用",
    u"Wolfx / kmoni JMA EEW 비활성화. 유료 소스는 VXSE45 지진동 예보만 사용"};
inline constexpr LocalizedText kTakeoverEarthquake{u"地震情报", u"Earthquake information",
                                                   u"地震情報", u"지진 정보"};
inline constexpr LocalizedText kTakeoverEarthquakeSubtitle{
    u"关闭 JMA 地震列表源与 JMA XML 地震情报",
    u"Disable JMA earthquake list source and JMA XML earthquake information",
    u"JMA 地震リスト源と JMA XML 地震情報を無効化",
    u"JMA 지진 목록 소스 및 JMA XML 지진 정보 비활성화"};
inline constexpr LocalizedText kTakeoverTsunami{u"海啸情报", u"Tsunami information", u"津波情報",
                                                u"쓰나미 정보"};
inline constexpr LocalizedText kTakeoverTsunamiSubtitle{
    u"关闭 JMA XML 海啸 feed（VTSE41/51/52）", u"Disable JMA XML tsunami feed (VTSE41/51/52)",
    u"JMA XML 津波 feed を無効化（VTSE41/51/52）", u"JMA XML 쓰나미 피드 비활성화 (VTSE41/51/52)"};
// Appended to the subtitle of an item the account has no contract for. The full-width brackets of
// Chinese and Japanese need no space before them, while the English and Korean texts bring their
// own.
inline constexpr LocalizedText kNotPurchased{
    u"（未购买该项，保持免费源）", u" (not purchased; built-in free source stays active)",
    u"（未購入のため無料ソースを継続）", u" (미구매, 무료 소스 유지)"};

// Heads the list made from kRules. The page loops over that table, so a rule added there shows up
// without a change to the page; a rule of one piece fills its second with four empty strings.
inline constexpr LocalizedText kRulesTitle{u"运行规则", u"Operating rules", u"動作ルール",
                                           u"동작 규칙"};
// Each rule is one or two pieces joined without a separator.
inline constexpr LocalizedText kRules[][2] = {
    {{u"断线只重连：WebSocket 断开、token 过期或 HTTP 报错时，",
      u"Reconnect only: when the WebSocket drops, the token expires or HTTP returns an error,",
      u"再接続のみ: WebSocket 切断・token 期限切れ・HTTP エラー時に、",
      u"재연결만: WebSocket 끊김·토큰 만료·HTTP 오류 시,"},
     {u"只会指数退避重连，不会回退到免费源，避免两套数据重复报警。",
      u"It only reconnects with exponential backoff and never falls back to free sources, "
      u"avoiding duplicate alerts.",
      u"指数バックオフで再接続するだけで無料ソースには戻らず、二重警報を防ぎます。",
      u"지수 백오프로만 재연결하며 무료 소스로 폴백하지 않아 중복 경보를 방지합니다."}},
    {{u"取消报一律生效：按官方要求，EEW 取消报不论报号都执行取消；",
      u"Cancellation reports always apply: per official rules, an EEW cancellation takes effect "
      u"regardless of report number;",
      u"取消報は常に有効：公式要件により、EEW 取消報は報番号に関わらず取消を実行します；",
      u"취소보는 항상 적용: 공식 규정에 따라 EEW 취소보는 보 번호와 무관하게 취소를 실행합니다;"},
     {u"乱序到达的旧报会被丢弃。", u"Out-of-order old reports are discarded.",
      u"順序が前後した古い報は破棄されます。", u"순서가 어긋난 오래된 보고는 폐기됩니다."}},
    {{u"训练 / 试验电文不进入真实告警链路。",
      u"Training / test telegrams never enter the real alert pipeline.",
      u"訓練・試験電文は実際の警報経路には入りません。",
      u"훈련·시험 전문은 실제 경보 경로에 들어가지 않습니다."},
     {u"", u"", u"", u""}},
    {{u"国际数据源（USGS / CENC / CWA / GeoNet / EMSC / TMD）",
      u"International sources (USGS / CENC / CWA / GeoNet / EMSC / TMD)",
      u"国際データソース（USGS / CENC / CWA / GeoNet / EMSC / TMD）",
      u"국제 데이터 소스 (USGS / CENC / CWA / GeoNet / EMSC / TMD)"},
     {u"与测站图层始终保留，不受影响。", u"Station layers are always kept and unaffected.",
      u"観測点レイヤーは常に保持され、影響を受けません。",
      u"관측소 레이어는 항상 유지되며 영향을 받지 않습니다."}},
};

// Status card.
inline constexpr LocalizedText kNotEnabled{u"未启用", u"Not enabled", u"無効", u"사용 안 함"};
// The labels with a colon end ready for a value: Chinese has a full-width colon and no space, the
// others a colon and a space.
inline constexpr LocalizedText kAccount{u"账号：", u"Account: ", u"アカウント: ", u"계정: "};
inline constexpr LocalizedText kContracted{u"已购契约：", u"Purchased contracts: ",
                                           u"購入済み契約: ", u"구매 계약: "};
inline constexpr LocalizedText kError{u"错误：", u"Error: ", u"エラー: ", u"오류: "};
inline constexpr LocalizedText kLatestTelegram{u"最近电文：", u"Latest telegram: ", u"最新電文: ",
                                               u"최근 전문: "};
// Stands before a number and kCountAfter after it. A count of 12 reads "累计 12 条" in Chinese but
// "12 telegrams total" in English, where this piece is empty.
inline constexpr LocalizedText kCountBefore{u"累计 ", u"", u"累計 ", u"누적 "};
inline constexpr LocalizedText kCountAfter{u" 条", u" telegrams total", u" 通", u"건"};
// The short names of the three kinds. This one lacks the "(EEW)" of kTakeoverEew; the other two
// repeat the words of their takeover titles, so a change of wording belongs in both places.
inline constexpr LocalizedText kKindEew{u"地震预警", u"Earthquake early warning", u"地震警報",
                                        u"지진 조기 경보"};
inline constexpr LocalizedText kKindEarthquake{u"地震情报", u"Earthquake information", u"地震情報",
                                               u"지진 정보"};
inline constexpr LocalizedText kKindTsunami{u"海啸情报", u"Tsunami information", u"津波情報",
                                            u"쓰나미 정보"};
// Stands in for a list of kinds that would otherwise be blank.
inline constexpr LocalizedText kKindsNone{u"无", u"None", u"なし", u"없음"};

// Page messages.
inline constexpr LocalizedText kPasteApiKeyFirst{u"请先粘贴 API Key", u"Paste an API key first",
                                                 u"API Key を先に貼り付けてください",
                                                 u"API Key를 먼저 붙여넣으세요"};
// Said after the controller's bindApiKey has returned, when the key field has been emptied.
inline constexpr LocalizedText kApiKeyBound{u"已绑定。正在核对契约…",
                                            u"Linked. Verifying contracts…",
                                            u"連携済み。契約を確認中…", u"연동됨. 계약 확인 중…"};
// Answer to a connection test while no credentials are bound; no request is made in that case.
inline constexpr LocalizedText kLinkFirst{u"请先绑定账号", u"Link an account first",
                                          u"先にアカウントを連携してください",
                                          u"먼저 계정을 연동하세요"};
// Followed directly by the names of the kinds found, of which there is at least one.
inline constexpr LocalizedText kContractsValid{u"契约有效：", u"Contracts valid: ", u"契約有効: ",
                                               u"계약 유효: "};
// Shown in the normal colour, not as an error, because the connection itself worked.
inline constexpr LocalizedText kNoUsableCategory{
    u"连接正常，但账号没有可用的地震/海啸配信区分",
    u"Connected, but the account has no usable earthquake/tsunami distribution category",
    u"接続は正常ですが、利用可能な地震/津波の配信区分がありません",
    u"연결은 정상이나 사용 가능한 지진/쓰나미 배포 구분이 없습니다"};
inline constexpr LocalizedText kEnterClientId{
    u"请先填写 OAuth Client ID（CId.…）", u"Enter the OAuth Client ID first (CId.…)",
    u"OAuth クライアント ID（CId.…）を先に入力してください",
    u"OAuth 클라이언트 ID(CId.…)를 먼저 입력하세요"};
// Shared by both ways of finishing: the browser's callback and a code pasted by hand.
inline constexpr LocalizedText kOAuthCompleted{
    u"OAuth2 绑定完成，正在核对契约…", u"OAuth2 linked. Verifying contracts…",
    u"OAuth2 連携完了。契約を確認中…", u"OAuth2 연동 완료. 계약 확인 중…"};
// Followed directly by the text of the exception that ended the wait.
inline constexpr LocalizedText kCallbackFailed{u"授权未完成：", u"Authorization incomplete: ",
                                               u"認可が完了していません: ", u"인증 미완료: "};
// Covers two cases, no sign-in started and an empty code field, and so names both steps.
inline constexpr LocalizedText kStartAuthorizationFirst{
    u"请先发起授权并粘贴 code", u"Start authorization first, then paste the code",
    u"先に認可を開始し、code を貼り付けてください", u"먼저 인증을 시작하고 code를 붙여넣으세요"};
// Said once the controller has finished unbinding, so a failure shows its own error text instead.
inline constexpr LocalizedText kUnlinked{u"已解绑，内置免费数据源继续工作",
                                         u"Unlinked; built-in free sources are active again",
                                         u"連携解除。内蔵の無料データソースが動作を継続",
                                         u"연동 해제. 내장 무료 데이터 소스가 계속 동작"};

}  // namespace varnek::dmdata_page_texts
