// The model of entries: its roles, its resets and its favourite role, each change checked
// by Qt's model tester as views would see it.

#include "app/entrymodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using zib::Entry;
using zib::EntryModel;

namespace {

// Collects what Qt's model tester reports; a model that breaks Qt's rules fails the test.
struct ModelWarnings {
    ModelWarnings() {
        reported().clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { reported() << text; });
    }
    ~ModelWarnings() { qInstallMessageHandler(m_previous); }
    static QStringList &reported() {
        static QStringList lines;
        return lines;
    }

private:
    QtMessageHandler m_previous;
};

const Entry kAngel{Entry::Kind::Emoticon, 0, false, "Angel 1", "(A)", "Angel 1", "Angel 1, (A)"};
const Entry kAsap{
    Entry::Kind::Acronym,    4, true, "ASAP", "Lo antes posible", "ASAP → Lo antes posible",
    "ASAP, Lo antes posible"};

} // namespace

TEST(EntryModel, GivesEachFieldOfAnEntryAsARole) {
    ModelWarnings warnings;
    EntryModel model;
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setFavoriteTest([](const Entry &entry) { return entry.key == "ASAP"; });
    model.setEntries({kAngel, kAsap});

    ASSERT_EQ(model.rowCount(), 2);
    const struct {
        int row;
        int role;
        QVariant value;
    } cases[] = {
        {0, Qt::DisplayRole, QStringLiteral("Angel 1")},
        {0, Qt::AccessibleTextRole, QStringLiteral("Angel 1, (A)")},
        {0, EntryModel::KindRole, int(Entry::Kind::Emoticon)},
        {0, EntryModel::KeyRole, QStringLiteral("Angel 1")},
        {0, EntryModel::CopiedRole, QStringLiteral("(A)")},
        {0, EntryModel::FavoriteRole, false},
        {1, Qt::DisplayRole, QString::fromUtf8("ASAP → Lo antes posible")},
        {1, Qt::AccessibleTextRole, QStringLiteral("ASAP, Lo antes posible")},
        {1, EntryModel::KindRole, int(Entry::Kind::Acronym)},
        {1, EntryModel::CopiedRole, QStringLiteral("Lo antes posible")},
        {1, EntryModel::FavoriteRole, true},
        {1, Qt::DecorationRole, QVariant()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(model.index(c.row).data(c.role), c.value) << c.row << " role " << c.role;
    EXPECT_FALSE(model.index(2).data().isValid()) << "past the last row";
    EXPECT_EQ(model.entryAt(1)->key, "ASAP");
    EXPECT_EQ(model.entryAt(2), nullptr);
    EXPECT_EQ(model.entryAt(-1), nullptr);
    EXPECT_EQ(model.rowCount(model.index(0)), 0) << "a list: no row has children";
    EXPECT_EQ(model.roleNames().value(EntryModel::CopiedRole), QByteArray("copied"));
    EXPECT_EQ(ModelWarnings::reported(), QStringList());
}

TEST(EntryModel, NewEntriesResetTheViewsAndFavouritesOnlyChangeTheirRole) {
    ModelWarnings warnings;
    EntryModel model;
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    model.favoritesChanged();
    EXPECT_EQ(changes.count(), 0) << "no rows, nothing to tell";
    EXPECT_FALSE(model.index(0).data(EntryModel::FavoriteRole).isValid());

    model.setEntries({kAngel, kAsap});
    model.setEntries({kAsap});
    EXPECT_EQ(resets.count(), 2);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0).data(EntryModel::KeyRole), QStringLiteral("ASAP"));
    EXPECT_EQ(model.index(0).data(EntryModel::FavoriteRole), false) << "no test: no favourites";

    bool pinned = false;
    model.setFavoriteTest([&pinned](const Entry &) { return pinned; });
    pinned = true;
    model.favoritesChanged();
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toModelIndex(), model.index(0));
    EXPECT_EQ(changes.at(0).at(1).toModelIndex(), model.index(0));
    EXPECT_EQ(changes.at(0).at(2).value<QList<int>>(), QList<int>{EntryModel::FavoriteRole});
    EXPECT_EQ(model.index(0).data(EntryModel::FavoriteRole), true);
    EXPECT_EQ(resets.count(), 2) << "a pin resets nothing";

    model.setEntries({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(ModelWarnings::reported(), QStringList());
}

TEST(EntryModel, EntriesMadeOnDemandAreMadeOnceEachAndOnlyWhenAskedFor) {
    ModelWarnings warnings;
    EntryModel model;
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    std::vector<int> made;
    const auto maker = [&made](const char *key) {
        return [&made, key](std::size_t row) {
            made.push_back(int(row));
            Entry entry = kAngel;
            entry.key = key + std::to_string(row);
            return entry;
        };
    };

    EXPECT_FALSE(model.setEntriesMadeOnDemand(100000, maker("a")));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 100000);
    made.clear(); // what the tester asked for
    EXPECT_EQ(model.index(99999).data(EntryModel::KeyRole), QStringLiteral("a99999"));
    EXPECT_EQ(model.index(99999).data(Qt::DisplayRole), QStringLiteral("Angel 1"));
    EXPECT_EQ(model.entryAt(7)->key, "a7");
    EXPECT_EQ(model.entryAt(7), model.entryAt(7)) << "the same entry, made once";
    EXPECT_EQ(model.entryAt(100000), nullptr);
    EXPECT_EQ(made, (std::vector<int>{99999, 7}));

    const EntryModel::EntryMaker held = model.setEntriesMadeOnDemand(2, maker("b"));
    ASSERT_TRUE(held) << "gives back the maker it held";
    EXPECT_EQ(held(3).key, "a3");
    EXPECT_EQ(model.entryAt(1)->key, "b1") << "nothing kept from the entries before";
    EXPECT_TRUE(model.entries().empty());

    model.setEntries({kAsap});
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.entryAt(0)->key, "ASAP");
    EXPECT_EQ(model.entryAt(1), nullptr);
    EXPECT_EQ(resets.count(), 3);
    EXPECT_EQ(ModelWarnings::reported(), QStringList());
}
