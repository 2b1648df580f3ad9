#pragma once
// The lines of a list (volume titles, hit lines) as a model for a list view,
// with the width of its widest line kept as lines are added, so that a list
// of a million lines is never measured again on a resize.

#include <QAbstractListModel>
#include <QStringList>
#include <functional>

namespace kob::browser {

class ResultListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Measures a line, in twips, in the list's font.
    using Measure = std::function<float(const QString&)>;

    explicit ResultListModel(Measure measure, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void append(const QStringList& lines);
    void clear();
    const QString& line(int row) const { return lines_[row]; }
    // The widest line's width in twips; 0 for an empty list.
    float widestWidth() const { return widest_; }

private:
    Measure measure_;
    QStringList lines_;
    float widest_ = 0;
};

}  // namespace kob::browser
