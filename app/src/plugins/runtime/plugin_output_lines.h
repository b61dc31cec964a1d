#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

namespace varnek {

// What a program wrote and was not taken yet, cut into lines ("\n" or "\r" ends one). Bytes come
// in chunks as they are read and each byte is looked at once, however many chunks a line spans.
// A line over the limit is not kept: it is told once, as soon as its length passes the limit,
// and the rest of it is dropped as it comes.
class PluginOutputLines {
public:
    struct Line {
        QByteArray bytes;  // without its end; empty when too long
        bool tooLong = false;
    };

    explicit PluginOutputLines(qsizetype maxLineBytes) : m_maxLineBytes(maxLineBytes) {}

    void append(QByteArrayView bytes);
    // Whether take() has a line (or a line found too long) to give.
    bool hasLine();
    std::optional<Line> take();

private:
    // Looks for the end of the line at the front past the bytes looked at before.
    void scan();
    // Drops the bytes of the line at the front that came so far.
    void dropPartial();

    const qsizetype m_maxLineBytes;
    QByteArray m_bytes;
    // Bytes at the front already taken, cut off before more are appended: taking many short
    // lines of a chunk stays linear.
    qsizetype m_start = 0;
    // From m_start to here no line ends.
    qsizetype m_scanned = 0;
    // Where the line at the front ends, once found.
    std::optional<qsizetype> m_end;
    // The line at the front passed the limit and is yet to be told.
    bool m_tooLongUntold = false;
    // The line at the front was told too long: its bytes are dropped up to its end.
    bool m_dropping = false;
};

}  // namespace varnek
