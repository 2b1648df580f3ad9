#pragma once
// The result list's lines, with the width of the widest one kept as lines
// are added, so that a list of a million hit lines is never measured again
// on a resize. Only a line that could be the widest is laid out exactly.

#include <QObject>
#include <QStringList>
#include <vector>

#include "browser/text_width.h"

namespace kob::browser {

class ResultListModel : public QObject {
    Q_OBJECT
public:
    // Lines are measured in this font; widths are kept in twips.
    ResultListModel(const QFont& font, double twipsPerPixel, QObject* parent = nullptr);

    int count() const { return static_cast<int>(lines_.size()); }
    const QString& line(int row) const { return lines_[static_cast<std::size_t>(row)]; }
    // The widest line's width in twips; 0 for an empty list.
    float widestWidth() const { return widest_; }

    void append(const QStringList& lines);
    void clear();

Q_SIGNALS:
    void changed();

private:
    TextWidth width_;
    double twipsPerPixel_;
    std::vector<QString> lines_;  // grows geometrically, unlike appending whole lists
    float widest_ = 0;
    double widestPixels_ = 0;
};

}  // namespace kob::browser
