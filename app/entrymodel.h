#pragma once

#include "catalogs/entry.h"

#include <QAbstractListModel>

#include <functional>
#include <memory>
#include <vector>

namespace zib {

// Entries as a list model. The emoticon list, both acronym lists, the palette and the
// search results are each a view of one: a line shows the entry's shown text, a screen
// reader says its spoken one, and a pick copies its copied text.
class EntryModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        ShownRole = Qt::DisplayRole,
        SpokenRole = Qt::AccessibleTextRole,
        KindRole = Qt::UserRole + 1, // Entry::Kind as an int
        KeyRole,
        CopiedRole,
        FavoriteRole, // true for an entry among the favourites
    };
    using FavoriteTest = std::function<bool(const Entry &)>;

    explicit EntryModel(QObject *parent = nullptr);

    // Replaces every entry; views lose their selection, as after any reset. Gives the entries
    // it held, for the caller to free where it costs no frame.
    std::vector<Entry> setEntries(std::vector<Entry> entries);
    // Replaces every entry with count rows whose entries makeEntry makes, each only once a view
    // or a caller asks for it: a list of many rows costs what its visible lines do. Gives the
    // maker it held, for the caller to free with what it reads.
    using EntryMaker = std::function<Entry(std::size_t row)>;
    EntryMaker setEntriesMadeOnDemand(std::size_t count, EntryMaker makeEntry);
    // The entries given to setEntries (none for those made on demand).
    const std::vector<Entry> &entries() const { return m_entries; }
    const Entry *entryAt(int row) const; // nullptr outside the entries

    // What FavoriteRole asks; favoritesChanged tells the views its answers may differ now.
    void setFavoriteTest(FavoriteTest isFavorite) { m_isFavorite = std::move(isFavorite); }
    void favoritesChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<Entry> m_entries;
    std::size_t m_count = 0; // of the entries, given or made on demand
    EntryMaker m_makeEntry;
    mutable std::vector<std::unique_ptr<const Entry>> m_made; // by row, once asked for
    FavoriteTest m_isFavorite;
};

} // namespace zib
