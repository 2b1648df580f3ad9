#pragma once
// One status line at the foot of a terminal: redrawn in place, never wider
// than the terminal (so it never wraps into a second line), and cleared
// when it is no longer wanted. Nothing is drawn when standard error is no
// terminal or the user asked for quiet.

#include <QElapsedTimer>
#include <QString>
#include <QStringView>
#include <optional>

#include "tools/console.h"

namespace kob::tools {

// The columns a text takes on a terminal: wide East Asian characters take
// two, combining marks none, anything else one.
int terminalColumns(QStringView text);

// The text cut to at most `columns` columns. A cut text keeps its start and
// its end, with "..." between them: the end of a path says most.
QString fitToColumns(QStringView text, int columns);

class StatusLine {
public:
    StatusLine(Console& console, bool quiet);
    ~StatusLine();
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    // Whether anything is ever drawn.
    bool shown() const { return columns_.has_value(); }
    // Whether show() would draw now: what it is to draw need not be worked
    // out more often than that.
    bool due() const;
    // Draws "LEAD DETAIL" in place of the last line when it is due: at most
    // ten times a second (the first at once). The detail (a path) is cut to the room the
    // lead leaves, and left out when that is too little to say anything.
    // Control characters are shown as "?".
    void show(const QString& lead, const QString& detail);
    // Clears the line.
    void clear();

private:
    Console& console_;
    const std::optional<int> columns_;
    bool drawn_ = false;
    QElapsedTimer sinceDrawn_;
};

}  // namespace kob::tools
