#pragma once
// The result list's lines, with the width of the widest one, so that a list
// of a million hit lines is never measured again on a resize.
//
// Lines are kept as UTF-8 in one block (ResultLines). Each added line is
// bounded cheaply: first from its length and the widest ASCII advance, then
// from its characters' advances. Only a line whose bound passes the least
// width the widest line is known to have is remembered, and such lines are
// laid out exactly when the widest width is asked for, widest bound first,
// until no bound left passes the widest: the outcome is that of measuring
// every line exactly, for a handful of exact measurements.

#include <QObject>
#include <QStringList>
#include <vector>

#include "browser/result_lines.h"
#include "browser/text_width.h"

namespace kob::browser {

class ResultListModel : public QObject {
    Q_OBJECT
public:
    // Lines are measured in this font; widths are kept in twips.
    ResultListModel(const QFont& font, double twipsPerPixel, QObject* parent = nullptr);

    int count() const { return static_cast<int>(lines_.count()); }
    QString line(int row) const { return lines_.line(row); }
    QByteArrayView lineUtf8(int row) const { return lines_.utf8(row); }
    // The widest line's width in twips, at most the largest 32-bit integer; 0
    // for an empty list.
    float widestWidth() const;

    void append(const ResultLines& lines);
    // Empties the list, keeping its memory for the lines that come next: a
    // search that follows another grows into the room the last one made.
    void clear();
    // Gives back the memory kept beyond what the lines need, where it is more
    // than they need: when a search ends, so that a big search's memory does
    // not outlive it.
    void releaseSpare();

Q_SIGNALS:
    void changed();

private:
    // A line that may be wider than the widest measured so far.
    struct Candidate {
        double bound;  // upper bound in pixels
        double estimate;
        int row;
        bool operator<(const Candidate& other) const { return bound < other.bound; }
    };
    // Measures the candidates that can still be the widest.
    void settle() const;

    TextWidth width_;
    double twipsPerPixel_;
    ResultLines lines_;
    mutable std::vector<Candidate> candidates_;  // a heap, widest bound on top
    mutable double widestPixels_ = 0;
    // No line is narrower than this: the widest measured, or the least width
    // of a line whose estimate is known. A line whose bound does not pass it
    // cannot be the widest.
    mutable double floorPixels_ = 0;
};

}  // namespace kob::browser
