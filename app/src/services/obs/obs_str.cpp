/*
 * Turns the OBS feature's labels and states into text for one language. A method passes pick() a
 * row of four literals and gets back the one that matches lang; longer texts are joined from such
 * pieces and a number or a detail string. phase() and note() map the recorder's enums, so an
 * enumerator added there needs a case here as well. The methods only read lang, the one piece of
 * state, so they can be called in any order.
 */
#include "services/obs/obs_str.h"

#include <QWidget>

#include "texts/view_language_code.h"

namespace varnek {

namespace {

// One text in the four interface languages.
struct Text {
    // Rows are written as plain positional braces, so this member order is also the order of the
    // literals in a row. Swapping two members would still compile and show the wrong language.
    const char16_t* zh;
    const char16_t* en;
    const char16_t* ja;
    const char16_t* ko;
};

// The code must match exactly: "en" gives English, while "EN", "en-US" or an empty code falls
// through to the Chinese text at the end. fromUtf16 gets no length and reads up to the terminating
// zero, so a row must hold zero-terminated text.
QString pick(const QString& lang, const Text& text) {
    if (lang == u"en") {
        return QString::fromUtf16(text.en);
    }
    if (lang == u"ja") {
        return QString::fromUtf16(text.ja);
    }
    if (lang == u"ko") {
        return QString::fromUtf16(text.ko);
    }
    return QString::fromUtf16(text.zh);
}

}  // namespace

// Reads the language once and stores it, so an object kept across a language change goes on
// returning the old texts.
ObsStr ObsStr::of(const QWidget& context) {
    return ObsStr{viewLanguageCode(&context)};
}

QString ObsStr::title() const {
    return pick(lang,
                {u"OBS 联动录制", u"OBS linked recording", u"OBS 連動録画", u"OBS 연동 녹화"});
}

// Neighbouring literals are joined into one, so the commas alone separate the languages: dropping
// one would still compile, run two languages together and leave ko null. The 10 seconds named here
// is also the value replay() compares with, so the two must change together.
QString ObsStr::intro() const {
    return pick(
        lang,
        {u"收到地震预警后让 OBS 开始录制，并带上预警前的画面；预警全部结束后再延录几秒停止。\n"
         u"需要先在 OBS 里：① 工具 → WebSocket 服务器设置，勾选「启用 WebSocket 服务器」；② 设置 → "
         u"输出 → 回放缓存，启用并把最长时间设为 10 秒（预录多久就取决于它）。",
         u"When an earthquake alert arrives, OBS starts recording (including the footage from just "
         u"before the alert) and stops a few seconds after every alert has ended.\n"
         u"In OBS first: (1) Tools → WebSocket Server Settings → enable the WebSocket server; (2) "
         u"Settings → Output → Replay Buffer → enable it and set the maximum time to 10 seconds "
         u"(this "
         u"is how much is pre-recorded).",
         u"緊急地震速報を受信すると OBS "
         u"が録画を開始し、警報の直前の映像も含めます。すべての警報が終わって"
         u"から数秒後に停止します。\n"
         u"事前に OBS で ①「ツール → WebSocket サーバー設定」で WebSocket "
         u"サーバーを有効化、②「設定 → 出力 "
         u"→ リプレイバッファ」を有効にして最大時間を 10 "
         u"秒に設定してください（事前録画の長さになります）。",
         u"지진 경보를 받으면 OBS가 녹화를 시작하고 경보 직전 영상도 포함합니다. 모든 경보가 끝난 "
         u"뒤 몇 초 후 "
         u"녹화를 멈춥니다.\n"
         u"먼저 OBS에서 ① 도구 → WebSocket 서버 설정에서 서버를 활성화하고, ② 설정 → 출력 → "
         u"리플레이 버퍼를 "
         u"켜고 최대 시간을 10초로 설정하세요(사전 녹화 길이가 됩니다)."});
}

QString ObsStr::enable() const {
    return pick(lang, {u"预警时自动录制", u"Record automatically on alerts", u"警報時に自動録画",
                       u"경보 시 자동 녹화"});
}

QString ObsStr::host() const {
    return pick(lang, {u"OBS 地址", u"OBS host", u"OBS アドレス", u"OBS 주소"});
}

QString ObsStr::port() const {
    return pick(lang, {u"端口", u"Port", u"ポート", u"포트"});
}

QString ObsStr::password() const {
    return pick(lang, {u"WebSocket 密码（没设就留空）", u"WebSocket password (blank if none)",
                       u"WebSocket パスワード（未設定なら空欄）",
                       u"WebSocket 비밀번호(없으면 비워 두세요)"});
}

QString ObsStr::tail() const {
    return pick(lang, {u"预警结束后再录", u"Keep recording after alerts end",
                       u"警報終了後も録画する", u"경보 종료 후 추가 녹화"});
}

QString ObsStr::merge() const {
    return pick(lang,
                {u"合并成一个文件（需要 ffmpeg）", u"Merge into one file (needs ffmpeg)",
                 u"1 つのファイルに結合（ffmpeg が必要）", u"하나의 파일로 병합(ffmpeg 필요)"});
}

QString ObsStr::mergeHint() const {
    // This text promises the user that no file is deleted, so it has to change if merging ever
    // removes its inputs.
    return pick(
        lang, {u"预录片段和正式录像在接缝处会重叠不到 1 秒；任何文件都不会被删除。",
               u"The pre-roll clip and the main recording overlap by under a second at the join. "
               u"No file is ever deleted.",
               u"事前録画クリップと本録画は継ぎ目で 1 秒未満重なります。ファイルは削除されません。",
               u"사전 녹화 클립과 본 녹화는 이음새에서 1초 미만 겹칩니다. 어떤 파일도 삭제되지 "
               u"않습니다."});
}

QString ObsStr::ffmpegPath() const {
    return pick(lang, {u"ffmpeg 路径（留空自动查找）", u"ffmpeg path (blank = auto-detect)",
                       u"ffmpeg のパス（空欄で自動検出）", u"ffmpeg 경로(비우면 자동 탐색)"});
}

QString ObsStr::lastFile() const {
    return pick(lang, {u"最近一次录像", u"Last recording", u"直近の録画", u"최근 녹화"});
}

QString ObsStr::menuOff() const {
    return pick(lang, {u"未启用", u"Off", u"無効", u"꺼짐"});
}

QString ObsStr::close() const {
    return pick(lang, {u"关闭", u"Close", u"閉じる", u"닫기"});
}

// The space before the unit is part of the literal because Korean puts none there: 5 gives "5 s"
// in English and "5초" in Korean.
QString ObsStr::seconds(int n) const {
    return QString::number(n) + pick(lang, {u" 秒", u" s", u" 秒", u"초"});
}

QString ObsStr::replay(int n) const {
    QString text = pick(lang, {u"OBS 回放缓存时长：", u"OBS replay buffer length: ",
                               u"OBS リプレイバッファ長：", u"OBS 리플레이 버퍼 길이: "}) +
                   QString::number(n) + pick(lang, {u" 秒", u" s", u" 秒", u"초"});
    // Shorter and longer lengths both get the hint: in English 20 gives "OBS replay buffer length:
    // 20 s (10 s recommended)", while 10 ends after the unit.
    if (n != 10) {
        text += pick(lang, {u"（建议设为 10 秒）", u" (10 s recommended)", u"（10 秒を推奨）",
                            u"(10초 권장)"});
    }
    return text;
}

// The switch has no default, so a compiler that warns about unhandled enumerators points out a
// phase added without a text.
QString ObsStr::phase(ObsPhase phase) const {
    switch (phase) {
        case ObsPhase::disabled:
            return menuOff();
        case ObsPhase::connecting:
            return pick(lang, {u"正在连接 OBS…", u"Connecting to OBS…", u"OBS に接続中…",
                               u"OBS에 연결 중…"});
        case ObsPhase::offline:
            return pick(lang, {u"未连接", u"Not connected", u"未接続", u"연결 안 됨"});
        case ObsPhase::ready:
            return pick(lang, {u"已连接，待命", u"Connected, standing by", u"接続済み・待機中",
                               u"연결됨, 대기 중"});
        case ObsPhase::recording:
            return pick(lang, {u"正在录制", u"Recording", u"録画中", u"녹화 중"});
        case ObsPhase::finishing:
            return pick(lang, {u"正在停止录制…", u"Stopping…", u"録画を停止中…", u"녹화 중지 중…"});
        case ObsPhase::merging:
            return pick(lang, {u"正在合并文件…", u"Merging files…", u"ファイルを結合中…",
                               u"파일 병합 중…"});
    }
    // Reached only by a value that matches no enumerator, such as a cast integer.
    return QString();
}

// Notes treat detail in three ways: fixed sentences ignore it, unreachable and noReplayBuffer put
// it in brackets, and the failure and saving notes append it after a colon. It is inserted
// unchanged, so it must already be fit to show.
std::optional<QString> ObsStr::note(ObsNote note, const QString& detail) const {
    // Notes whose detail stands in brackets close them in the language's own style.
    const QString closing = pick(lang, {u"）", u")", u"）", u")"});
    switch (note) {
        case ObsNote::none:
            // No value, as opposed to an empty string, tells the caller that there is nothing to
            // show.
            return std::nullopt;
        case ObsNote::authFailed:
            return pick(lang, {u"密码不对（或 OBS 要求密码而这里没填）。",
                               u"Wrong password (or OBS requires one).",
                               u"パスワードが違います（または未入力）。",
                               u"비밀번호가 올바르지 않습니다(또는 미입력)."});
        case ObsNote::connectionLost:
            return pick(lang,
                        {u"与 OBS 的连接断开，正在重连。", u"Connection to OBS lost, reconnecting.",
                         u"OBS との接続が切れました。再接続中です。",
                         u"OBS와의 연결이 끊어져 재연결 중입니다."});
        case ObsNote::alreadyRecording:
            return pick(
                lang,
                {u"OBS 本来就在录制，本次不重复开录，也不会替你停止。",
                 u"OBS was already recording; nothing was started and nothing will be stopped "
                 u"for you.",
                 u"OBS はすでに録画中のため、開始も停止も行いません。",
                 u"OBS가 이미 녹화 중이어서 시작도 중지도 하지 않습니다."});
        case ObsNote::unreachable:
            // The literal ends with the opening bracket and closing supplies the other half, so
            // both must keep the same style within a language. With detail "timeout" the English
            // text ends in "are right. (timeout)"; an empty detail leaves an empty pair of
            // brackets.
            return pick(lang, {u"连不上 OBS：请确认 OBS 已打开、WebSocket "
                               u"服务器已启用、地址和端口正确。（",
                               u"Cannot reach OBS: make sure OBS is running, the WebSocket server "
                               u"is enabled, "
                               u"and the address/port are right. (",
                               u"OBS に接続できません。OBS の起動、WebSocket "
                               u"サーバーの有効化、アドレスとポートを"
                               u"確認してください。（",
                               u"OBS에 연결할 수 없습니다. OBS 실행, WebSocket 서버 활성화, "
                               u"주소/포트를 확인하세요. ("}) +
                   detail + closing;
        case ObsNote::noReplayBuffer:
            return pick(lang, {u"回放缓存没在运行，这次没有预录画面。请在 OBS 设置 → 输出 "
                               u"里启用回放缓存。（",
                               u"The replay buffer is not running, so there is no pre-roll. Enable "
                               u"it in OBS "
                               u"Settings → Output. (",
                               u"リプレイバッファが動作しておらず、事前録画はありません。OBS "
                               u"の設定 → 出力 で有効に"
                               u"してください。（",
                               u"리플레이 버퍼가 동작하지 않아 사전 녹화가 없습니다. OBS 설정 → "
                               u"출력에서 켜세요. ("}) +
                   detail + closing;
        case ObsNote::startFailed:
            // The English and Korean literals end in a space after the colon; the Chinese and
            // Japanese ones need none after their full-width colon. The notes below follow the
            // same pattern.
            return pick(lang, {u"开始录制失败：", u"Failed to start recording: ",
                               u"録画の開始に失敗：", u"녹화 시작 실패: "}) +
                   detail;
        case ObsNote::stopFailed:
            return pick(lang, {u"停止录制失败，请到 OBS 里确认录制已停止：",
                               u"Failed to stop recording — please check OBS: ",
                               u"録画の停止に失敗。OBS で確認してください：",
                               u"녹화 중지 실패 — OBS에서 확인하세요: "}) +
                   detail;
        case ObsNote::saved:
            return pick(lang, {u"已保存：", u"Saved: ", u"保存しました：", u"저장됨: "}) + detail;
        case ObsNote::savedParts:
            return pick(lang, {u"已保存（预录片段与录像分开存放）：",
                               u"Saved as separate files (pre-roll + recording): ",
                               u"保存しました（事前録画と本録画は別ファイル）：",
                               u"저장됨(사전 녹화와 본 녹화는 별도 파일): "}) +
                   detail;
        case ObsNote::merged:
            return pick(lang, {u"已合并保存：", u"Merged and saved: ", u"結合して保存しました：",
                               u"병합하여 저장됨: "}) +
                   detail;
        case ObsNote::mergeFailed:
            return pick(lang, {u"合并失败，两段原始文件都已保留：",
                               u"Merge failed; both original files are kept: ",
                               u"結合に失敗しました。元の 2 ファイルは残してあります：",
                               u"병합 실패. 원본 두 파일은 그대로 있습니다: "}) +
                   detail;
    }
    return std::nullopt;
}

}  // namespace varnek
