#include "result_list_model.h"

#include <algorithm>

namespace kob::browser {

ResultListModel::ResultListModel(Measure measure, QObject* parent)
    : QAbstractListModel(parent), measure_(std::move(measure)) {}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_.size()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return lines_[index.row()];
    }
    return {};
}

void ResultListModel::append(const QStringList& lines) {
    if (lines.isEmpty()) {
        return;
    }
    const int first = static_cast<int>(lines_.size());
    beginInsertRows({}, first, first + static_cast<int>(lines.size()) - 1);
    for (const QString& line : lines) {
        widest_ = std::max(widest_, measure_(line));
    }
    lines_.append(lines);
    endInsertRows();
}

void ResultListModel::clear() {
    beginResetModel();
    lines_.clear();
    widest_ = 0;
    endResetModel();
}

}  // namespace kob::browser
