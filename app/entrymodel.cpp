#include "app/entrymodel.h"

namespace zib {

EntryModel::EntryModel(QObject *parent) : QAbstractListModel(parent) {}

std::vector<Entry> EntryModel::setEntries(std::vector<Entry> entries) {
    beginResetModel();
    std::swap(m_entries, entries);
    endResetModel();
    return entries;
}

const Entry *EntryModel::entryAt(int row) const {
    return row >= 0 && row < int(m_entries.size()) ? &m_entries[std::size_t(row)] : nullptr;
}

void EntryModel::favoritesChanged() {
    if (!m_entries.empty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1), {FavoriteRole});
}

int EntryModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant EntryModel::data(const QModelIndex &index, int role) const {
    const Entry *entry = index.isValid() ? entryAt(index.row()) : nullptr;
    if (!entry)
        return {};
    switch (role) {
    case ShownRole:
        return QString::fromStdString(entry->shown);
    case SpokenRole:
        return QString::fromStdString(entry->spoken);
    case KindRole:
        return int(entry->kind);
    case KeyRole:
        return QString::fromStdString(entry->key);
    case CopiedRole:
        return QString::fromStdString(entry->copied);
    case FavoriteRole:
        return m_isFavorite && m_isFavorite(*entry);
    default:
        return {};
    }
}

QHash<int, QByteArray> EntryModel::roleNames() const {
    return {{ShownRole, "shown"}, {SpokenRole, "spoken"}, {KindRole, "kind"},
            {KeyRole, "key"},     {CopiedRole, "copied"}, {FavoriteRole, "favorite"}};
}

} // namespace zib
