/*
 * Serves entries to views from one of two sources: a stored vector, or a maker called for a row
 * when it is first asked for. Whether m_makeEntry is set tells which one holds, and entryAt hides
 * the difference from data and other callers. Each setter replaces the source inside a model
 * reset.
 */
#include "app/entrymodel.h"

namespace zib {

EntryModel::EntryModel(QObject *parent) : QAbstractListModel(parent) {}

std::vector<Entry> EntryModel::setEntries(std::vector<Entry> entries) {
    beginResetModel();
    std::swap(m_entries, entries);
    m_count = m_entries.size();
    m_makeEntry = nullptr;
    m_made.clear();
    endResetModel();
    return entries;
}

// makeEntry must be callable when count is above 0: an empty one would make entryAt read
// m_entries, which is cleared here.
EntryModel::EntryMaker EntryModel::setEntriesMadeOnDemand(std::size_t count, EntryMaker makeEntry) {
    beginResetModel();
    m_entries.clear();
    m_count = count;
    std::swap(m_makeEntry, makeEntry);
    m_made.clear();
    m_made.resize(count);
    endResetModel();
    return makeEntry;
}

// The pointer holds until the next setter call. A made entry is kept in its slot, so asking again
// makes nothing; with 5 rows, 4 is the last valid row and 5 gives nullptr.
const Entry *EntryModel::entryAt(int row) const {
    if (row < 0 || std::size_t(row) >= m_count)
        return nullptr;
    const auto at = std::size_t(row);
    if (!m_makeEntry)
        return &m_entries[at];
    if (!m_made[at])
        m_made[at] = std::make_unique<const Entry>(m_makeEntry(at));
    return m_made[at].get();
}

void EntryModel::favoritesChanged() {
    // An empty model has no last row to name; with 3 rows the range is 0 to 2.
    if (m_count > 0)
        emit dataChanged(index(0), index(int(m_count) - 1), {FavoriteRole});
}

int EntryModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_count);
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
