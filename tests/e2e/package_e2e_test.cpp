// The .deb as a user gets it: cpack builds it from this build tree, dpkg-deb unpacks it
// into a temporary root, and there the files, their validators, lintian, the software
// catalog, the declared dependencies and the unpacked zib itself, started on a private
// display, are checked. Then the install rules themselves: install, uninstall.

#include "programs.h"
#include "xsession.h"
#include "zib_app.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

// Readable failure messages for QString and the lists of them.
void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace zib::e2e {
namespace {

// Runs the packaging tools one after another and judges each by its exit status and printed text.
// A suite-wide setup leaves the unpacked tree, the package path and any build error in static
// members; the per-test setup turns a stored error into a failure, so no test body runs against a
// half-made package. The external commands go through one blocking helper, whose result carries
// the text that failure messages show. Paths are kept relative to the root so the same constants
// serve both for comparing listings and for opening unpacked files. One temporary directory holds
// the package, the unpacked tree, the catalog and the trial installs, and goes when the suite
// ends.
const QString kAppstreamId = QStringLiteral(ZIB_APPSTREAM_ID);
const QString kDesktopEntry = QStringLiteral("usr/share/applications/zib.desktop");
const QString kPasteEntry = QStringLiteral("usr/share/applications/zib-paste.desktop");
// Drives both the list of promised files and the pixel checks, so a size added here must be
// shipped and must look right.
const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// Built from kAppstreamId, so it has to stay below it: constants of one source file are
// initialised in order of definition.
const QString kMetainfo = QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(kAppstreamId);
const QString kManPage = QStringLiteral("usr/share/man/man1/zib.1.gz");
const QString kKeeperManPage = QStringLiteral("usr/share/man/man1/zib-clipkeeper.1.gz");
const QString kCopyright = QStringLiteral("usr/share/doc/zib/copyright");
const QString kChangelog = QStringLiteral("usr/share/doc/zib/changelog.gz");

// Both %1 take the same number: 16 gives usr/share/icons/hicolor/16x16/apps/zib.png.
QString iconPath(int size) {
    return QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/zib.png").arg(size);
}

// The outcome of one command. The defaults describe a program that never ran, so a result that was
// not filled in counts as a failure.
struct ToolRun {
    QStringList argv;
    bool finished = false;
    int code = -1;
    QString out;
    QString err;

    // Both halves are needed: after a crash or a timeout the exit code means nothing, and it could
    // happen to be 0.
    bool ok() const { return finished && code == 0; }
    // The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside the tool's
    // own output is printed as it is and not taken for a placeholder.
    std::string describe() const {
        return (argv.join(QLatin1Char(' ')) +
                (finished ? QStringLiteral(" exited with %1").arg(code)
                          : QStringLiteral(" did not run or finish")) +
                QStringLiteral("\n--- stdout\n%1--- stderr\n%2").arg(out, err))
            .toStdString();
    }
};

// Blocks until the program ends or timeoutMs passes, and reports failure through the result
// instead of asserting, so each caller decides whether it is fatal. argv must hold at least the
// program's name; the rest is passed as separate arguments, with no shell to quote for.
ToolRun runTool(const QStringList &argv, int timeoutMs = 60000,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) {
    ToolRun r;
    r.argv = argv;
    requireProgram(argv.first());
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(argv.first(), argv.mid(1));
    // False for a program that could not start, one that overran the timeout and one that crashed.
    // QProcess collects both output streams while it waits, so a talkative tool does not stall on
    // a full pipe.
    r.finished = p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit;
    if (!r.finished)
        p.kill();
    // kill() only sends the signal; this gives the process up to two seconds to go before its code
    // and output are read. After a normal end it returns at once.
    p.waitForFinished(2000);
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The text of a gzip file, read back by gzip itself.
ToolRun gunzip(const QString &file) {
    // -c writes to standard output and leaves the packed file in place, so the unpacked tree is
    // not altered by reading it.
    return runTool({QStringLiteral("gzip"), QStringLiteral("-dc"), file});
}

// Every file and folder under `root`, relative to it, sorted.
QStringList entriesUnder(const QString &root) {
    QStringList entries;
    // Hidden entries are included so that a leftover dotfile shows up too. A root that does not
    // exist gives an empty list.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order; without the sort a comparison with a fixed list would depend
    // on the file system.
    entries.sort();
    return entries;
}

// A group of a desktop entry file, [Desktop Entry] by default, as key -> value.
QMap<QString, QString> desktopEntry(const QString &file,
                                    const QString &group = QStringLiteral("[Desktop Entry]")) {
    // A file that cannot be opened gives an empty map, so the callers' comparisons with non-empty
    // values fail instead of passing unnoticed.
    QFile f(file);
    QMap<QString, QString> keys;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // Any header line opens or closes the wanted group, which keeps the Name of [Desktop
        // Action Mostrar] apart from the Name of [Desktop Entry]. Keys are cut at the first '='
        // alone, so a value may contain more of them; of a repeated key the last one stays.
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == group;
        else if (inGroup && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

// The metainfo's elements by name (text of the first one), and the release versions.
struct Metainfo {
    QMap<QString, QString> text;
    // In document order, taken from the version attribute and not from the element's text.
    QStringList releases;
    QString launchable;
    QStringList screenshotImages;
};

// An unreadable file gives an empty result. On malformed XML atEnd() turns true, so the loop stops
// and what was read before the error is kept.
Metainfo readMetainfo(const QString &file) {
    Metainfo m;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return m;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        // The reader walks the document flat, so elements are matched by name at whatever depth
        // they stand.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (name == QLatin1String("release")) {
            m.releases << xml.attributes().value(QLatin1String("version")).toString();
        } else if (name == QLatin1String("id") || name == QLatin1String("name") ||
                   name == QLatin1String("summary") || name == QLatin1String("launchable") ||
                   name == QLatin1String("project_license") || name == QLatin1String("image")) {
            // Reads on past the closing tag, so it can be called once per element. The first text
            // under a name is kept: a second name element deeper in the document does not replace
            // the component's own. Images are all collected.
            const QString value = xml.readElementText();
            if (name == QLatin1String("image"))
                m.screenshotImages << value;
            else if (!m.text.contains(name))
                m.text.insert(name, value);
        }
    }
    return m;
}

// gtest makes a new object of this class for each test, so what the tests share has to be static.
class Package : public ::testing::Test {
protected:
    // Built and unpacked once for all the tests.
    static void SetUpTestSuite() {
        // Comes first because the later paths are made inside it.
        s_dir = std::make_unique<QTemporaryDir>();
        const QString out = s_dir->filePath(QStringLiteral("cpack"));
        // cpack gets 100 seconds instead of the usual 60. The configuration path is joined by the
        // preprocessor, so ZIB_BUILD_DIR must be a string literal.
        const ToolRun cpack =
            runTool({QStringLiteral(ZIB_CPACK), QStringLiteral("-G"), QStringLiteral("DEB"),
                     QStringLiteral("--config"), QStringLiteral(ZIB_BUILD_DIR "/CPackConfig.cmake"),
                     QStringLiteral("-B"), out},
                    100000);
        // The error is stored, not asserted, so that SetUp can report it in each test with the
        // tool's full output.
        if (!cpack.ok()) {
            s_error = cpack.describe();
            return;
        }
        const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
        // With none there is nothing to unpack, and with two the choice of first() would be
        // arbitrary.
        if (debs.size() != 1) {
            s_error = "cpack made " + std::to_string(debs.size()) + " .deb files in " +
                      out.toStdString() + "\n" + cpack.describe();
            return;
        }
        s_deb = QDir(out).filePath(debs.first());
        // Not created here: dpkg-deb makes the folder when it unpacks.
        s_root = s_dir->filePath(QStringLiteral("root"));
        const ToolRun unpack =
            runTool({QStringLiteral("dpkg-deb"), QStringLiteral("-x"), s_deb, s_root});
        if (!unpack.ok())
            s_error = unpack.describe();
    }

    // Deletes the directory with everything the tests put in it, at the end of the suite and not
    // at program exit.
    static void TearDownTestSuite() { s_dir.reset(); }

    // A fatal failure here makes gtest skip the test's body, so the tests can take s_deb and
    // s_root as filled.
    void SetUp() override {
        if (!s_error.empty())
            FAIL() << "no package to check:\n" << s_error;
    }

    static QString unpacked(const QString &relative) {
        return s_root + QLatin1Char('/') + relative;
    }

    // Asks the package's control data, not the unpacked tree. The value comes with a line break at
    // its end, hence the trimmed() in the callers.
    static ToolRun field(const QString &name) {
        return runTool({QStringLiteral("dpkg-deb"), QStringLiteral("-f"), s_deb, name});
    }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline QString s_deb;
    static inline QString s_root;
    // Empty means that the package was built and unpacked.
    static inline std::string s_error;
};

// The comparison works both ways: a file that is missing fails it, and so does one nobody
// promised. Folders are not compared.
TEST_F(Package, HoldsExactlyThePromisedFiles) {
    QStringList files;
    QDirIterator it(s_root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(s_root).relativeFilePath(it.next());
    files.sort();
    QStringList promised{QStringLiteral("usr/bin/zib"),
                         QStringLiteral("usr/libexec/zib/zib-window"),
                         QStringLiteral("usr/libexec/zib/zib-clipkeeper"),
                         QStringLiteral("usr/libexec/zib/zib-paste"),
                         kDesktopEntry,
                         kPasteEntry,
                         kMetainfo,
                         kManPage,
                         kKeeperManPage,
                         kCopyright,
                         kChangelog};
    for (const int size : kIconSizes)
        promised << iconPath(size);
    // Both lists are sorted by the same rule, so the order in which the promises are written does
    // not matter.
    promised.sort();
    EXPECT_EQ(files, promised);
    for (const char *program : {"usr/bin/zib", "usr/libexec/zib/zib-window",
                                "usr/libexec/zib/zib-clipkeeper", "usr/libexec/zib/zib-paste"})
        EXPECT_TRUE(QFileInfo(unpacked(QLatin1String(program))).isExecutable()) << program;
}

// Every size is the same face: transparent corners, the light-blue face as the commonest
// colour, the yellow of the lenses present, and no pixel half transparent, as a blurred
// resample would leave at the edge.
TEST_F(Package, IconsAreTheFaceAtEverySize) {
    for (const int size : kIconSizes) {
        SCOPED_TRACE(size);
        const QImage image(unpacked(iconPath(size)));
        // Fatal, since the pixel reads below need a loaded image.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(size, size));
        ASSERT_TRUE(image.hasAlphaChannel());
        for (const QPoint corner : {QPoint(0, 0), QPoint(size - 1, size - 1)})
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0);

        QMap<QRgb, int> counts;
        int partlyTransparent = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Opaque pixels are counted under their colour without the alpha byte, so
                // 0xFF7CCCF8 is filed as 0x7CCCF8. Fully transparent ones are left out, or the
                // background could win as the commonest colour.
                const int alpha = qAlpha(image.pixel(x, y));
                if (alpha == 255)
                    ++counts[image.pixel(x, y) & 0xFFFFFF];
                else if (alpha != 0)
                    ++partlyTransparent;
            }
        // Dereferencing a QMap iterator gives the value, so this compares the counts; key() then
        // gives the colour.
        const auto commonest = std::max_element(counts.cbegin(), counts.cend());
        EXPECT_EQ(QColor(commonest.key()).name(), QStringLiteral("#7cccf8"));
        EXPECT_TRUE(counts.contains(0xFFE000)) << "no lens yellow";
        EXPECT_EQ(partlyTransparent, 0);
    }
}

TEST_F(Package, DesktopEntryAndMetainfoValidate) {
    for (const QString &entry : {kDesktopEntry, kPasteEntry}) {
        const ToolRun desktop = runTool({QStringLiteral("desktop-file-validate"), unpacked(entry)});
        // A zero exit code is not enough: the tool must also have printed nothing, so a mere
        // warning or hint fails the entry.
        EXPECT_TRUE(desktop.ok() && desktop.out.isEmpty() && desktop.err.isEmpty())
            << desktop.describe();
    }
    // Warnings fail it too; --no-net: the screenshot's address is checked for form only.
    const ToolRun metainfo = runTool({QStringLiteral("appstreamcli"), QStringLiteral("validate"),
                                      QStringLiteral("--no-net"), unpacked(kMetainfo)});
    EXPECT_TRUE(metainfo.ok()) << metainfo.describe();
    // The installed tree as a whole: the metainfo finds its desktop entry and icons.
    const ToolRun tree = runTool({QStringLiteral("appstreamcli"), QStringLiteral("validate-tree"),
                                  QStringLiteral("--no-net"), s_root});
    EXPECT_TRUE(tree.ok()) << tree.describe();
    // The manual pages, with groff's warnings on.
    for (const QString &page : {kManPage, kKeeperManPage}) {
        const ToolRun text = gunzip(unpacked(page));
        ASSERT_TRUE(text.ok()) << text.describe();
        QTemporaryDir dir;
        QFile source(dir.filePath(QStringLiteral("page.1")));
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write(text.out.toUtf8());
        // Flushes the text to disk before groff opens the file by name.
        source.close();
        // -ww turns on the warnings and -z drops the formatted page. Warnings go to the error
        // stream, so that stream has to be empty besides a good exit code.
        const ToolRun man =
            runTool({QStringLiteral("groff"), QStringLiteral("-man"), QStringLiteral("-ww"),
                     QStringLiteral("-z"), source.fileName()});
        EXPECT_TRUE(man.ok() && man.err.isEmpty()) << page.toStdString() << '\n' << man.describe();
    }
}

// Errors and warnings alike fail it; lintian's notes (I:) are shown only with -I.
TEST_F(Package, PassesLintian) {
    const ToolRun lintian =
        runTool({QStringLiteral("lintian"), QStringLiteral("--no-cfg"), QStringLiteral("--fail-on"),
                 QStringLiteral("error,warning"), s_deb},
                100000);
    EXPECT_TRUE(lintian.ok()) << lintian.describe();
    // MultilineOption lets ^ match at each line, so a report is found anywhere in the output,
    // whatever the exit code was.
    const QRegularExpression reported(QStringLiteral("^[EW]: "),
                                      QRegularExpression::MultilineOption);
    EXPECT_FALSE(reported.match(lintian.out).hasMatch()) << lintian.describe();
}

// What a software centre reads: the catalog composed from the unpacked tree takes the
// component, with its icon cached at the sizes the catalog wants.
TEST_F(Package, ComposesIntoASoftwareCatalog) {
    const QString out = s_dir->filePath(QStringLiteral("catalog"));
    // The origin names the results: zib.xml.gz and the icons/zib folder looked up below.
    const ToolRun compose = runTool({QStringLiteral("appstreamcli"), QStringLiteral("compose"),
                                     QStringLiteral("--no-net"), QStringLiteral("--origin=zib"),
                                     QStringLiteral("--result-root=") + out, s_root},
                                    100000);
    ASSERT_TRUE(compose.ok()) << compose.describe();
    const ToolRun catalog = gunzip(out + QStringLiteral("/usr/share/swcatalog/xml/zib.xml.gz"));
    ASSERT_TRUE(catalog.ok()) << catalog.describe();
    EXPECT_TRUE(catalog.out.contains(QStringLiteral("<id>%1</id>").arg(kAppstreamId)))
        << catalog.out.toStdString();
    for (const int size : {64, 128}) {
        const QString cached = QStringLiteral("%1/usr/share/swcatalog/icons/zib/%2x%2/%3.png")
                                   .arg(out)
                                   .arg(size)
                                   .arg(kAppstreamId);
        // An icon that is missing or unreadable loads as a null image of size 0 x 0, so this one
        // comparison covers absence and wrong size.
        EXPECT_EQ(QImage(cached).size(), QSize(size, size)) << cached.toStdString();
    }
}

// The copyright file is machine-readable and its licence is the one the metainfo names.
TEST_F(Package, CopyrightAndMetainfoNameOneLicence) {
    QFile copyright(unpacked(kCopyright));
    ASSERT_TRUE(copyright.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(copyright.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
    const QRegularExpressionMatch files =
        QRegularExpression(QStringLiteral("^Files: \\*\n(?:[A-Za-z-]+: .*\n)*?License: (\\S+)\n"),
                           QRegularExpression::MultilineOption)
            .match(text);
    ASSERT_TRUE(files.hasMatch()) << text.toStdString();
    const QString licence = files.captured(1);
    // The licence's own paragraph, with its text.
    EXPECT_TRUE(text.contains(QStringLiteral("\nLicense: %1\n Permission").arg(licence)))
        << text.toStdString();

    EXPECT_EQ(readMetainfo(unpacked(kMetainfo)).text.value(QStringLiteral("project_license")),
              licence);
}

TEST_F(Package, CarriesTheVersionInformation) {
    const ToolRun package = field(QStringLiteral("Package"));
    const ToolRun version = field(QStringLiteral("Version"));
    const ToolRun description = field(QStringLiteral("Description"));
    EXPECT_EQ(package.out.trimmed(), QStringLiteral("zib")) << package.describe();
    EXPECT_EQ(version.out.trimmed(), QStringLiteral("1.0.0.0")) << version.describe();
    // The first line is the short description; the long one follows it in the same field.
    EXPECT_EQ(description.out.section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("Emoticones y acronimos"))
        << description.describe();

    const auto entry = desktopEntry(unpacked(kDesktopEntry));
    const std::pair<const char *, const char *> keys[] = {
        {"Type", "Application"}, {"Name", "Zib"}, {"Comment", "Emoticones y acronimos"},
        {"Exec", "zib"},         {"Icon", "zib"}, {"Categories", "Utility;"},
    };
    for (const auto &[key, value] : keys)
        EXPECT_EQ(entry.value(QLatin1String(key)), QLatin1String(value)) << key;
    // The name listed here is what ties the entry to the [Desktop Action Mostrar] group read next.
    EXPECT_EQ(entry.value(QStringLiteral("Actions")), QStringLiteral("Mostrar;"));
    const auto action =
        desktopEntry(unpacked(kDesktopEntry), QStringLiteral("[Desktop Action Mostrar]"));
    EXPECT_EQ(action.value(QStringLiteral("Name")), QStringLiteral("Mostrar"));
    EXPECT_EQ(action.value(QStringLiteral("Exec")), QStringLiteral("zib --show"));
    // KWin grants its fake input to the program whose full path is the Exec of an entry
    // that names the interface; hidden from menus.
    const auto paste = desktopEntry(unpacked(kPasteEntry));
    EXPECT_EQ(paste.value(QStringLiteral("Exec")), QStringLiteral("/usr/libexec/zib/zib-paste"));
    EXPECT_TRUE(QFileInfo(unpacked(QStringLiteral("usr/libexec/zib/zib-paste"))).isExecutable());
    EXPECT_EQ(paste.value(QStringLiteral("X-KDE-Wayland-Interfaces")),
              QStringLiteral("org_kde_kwin_fake_input"));
    EXPECT_EQ(paste.value(QStringLiteral("NoDisplay")), QStringLiteral("true"));

    EXPECT_TRUE(gunzip(unpacked(kManPage))
                    .out.startsWith(QStringLiteral(".TH ZIB 1 \"\" \"zib 1.0.0.0\"")));

    const Metainfo m = readMetainfo(unpacked(kMetainfo));
    EXPECT_EQ(m.text.value(QStringLiteral("id")), kAppstreamId);
    EXPECT_EQ(m.text.value(QStringLiteral("name")), QStringLiteral("Zib"));
    EXPECT_EQ(m.text.value(QStringLiteral("summary")), QStringLiteral("Emoticones y acronimos"));
    EXPECT_EQ(m.text.value(QStringLiteral("launchable")), QStringLiteral("zib.desktop"));
    EXPECT_EQ(m.releases, QStringList{QStringLiteral("1.0")});
    // Fatal, because first() below needs an element.
    ASSERT_EQ(m.screenshotImages.size(), 1);
    EXPECT_TRUE(m.screenshotImages.first().endsWith(QLatin1String("/screenshot.png")))
        << m.screenshotImages.first().toStdString();
}

// dpkg-shlibdeps names the packages of the libraries zib links; the platform plugin and
// the gif and ico readers come with libqt6gui6. The fonts and the Wayland platform are
// recommended.
TEST_F(Package, DeclaresWhatItNeeds) {
    const ToolRun depends = field(QStringLiteral("Depends"));
    ASSERT_TRUE(depends.ok()) << depends.describe();
    for (const char *library : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libc6"}) {
        // The name must begin at the start or after a space or comma, and may end in further
        // letters before a space, comma or the end. So "libc6 (>= 2.34)" counts as libc6, while
        // "libc6-dev" does not.
        const QRegularExpression named(
            QStringLiteral("(^|[ ,])%1[a-z]*( |,|$)")
                .arg(QRegularExpression::escape(QLatin1String(library))));
        EXPECT_TRUE(named.match(depends.out.trimmed()).hasMatch())
            << library << " missing from Depends: " << depends.out.toStdString();
    }
    EXPECT_EQ(field(QStringLiteral("Recommends")).out.trimmed(),
              QStringLiteral("fonts-liberation, fonts-noto-color-emoji, qt6-wayland"));
}

// Install into a DESTDIR, uninstall: what install made is gone, folders included, and a
// folder that was there before, with a file of another program in it, stays as it was.
TEST_F(Package, UninstallRemovesWhatInstallPut) {
    // An ASSERT in here leaves the lambda, not the test, so the checks after each call run even
    // when a step failed.
    const auto installAndUninstall = [](const QString &destdir) {
        // Starts from the current environment because the one given to a process replaces its own
        // entirely; with DESTDIR alone the tools would lose PATH. Both steps get the same DESTDIR,
        // so uninstall works on the tree that install filled.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), destdir);
        const ToolRun install = runTool({QStringLiteral(ZIB_CMAKE), QStringLiteral("--install"),
                                         QStringLiteral(ZIB_BUILD_DIR), QStringLiteral("--prefix"),
                                         QStringLiteral("/usr/local")},
                                        60000, environment);
        ASSERT_TRUE(install.ok()) << install.describe();
        const QString prefix = destdir + QStringLiteral("/usr/local");
        for (const char *program : {"/bin/zib", "/libexec/zib/zib-window",
                                    "/libexec/zib/zib-clipkeeper", "/libexec/zib/zib-paste"})
            EXPECT_TRUE(QFileInfo(prefix + QLatin1String(program)).isExecutable()) << program;
        EXPECT_TRUE(QFileInfo::exists(prefix + QStringLiteral("/share/metainfo/") + kAppstreamId +
                                      QStringLiteral(".metainfo.xml")));
        EXPECT_TRUE(QFileInfo::exists(prefix + QStringLiteral("/share/man/man1/zib.1.gz")));
        // The entry must name the path under the prefix without DESTDIR, which is only a staging
        // root. The line breaks around it demand the whole line, with no arguments after the
        // program.
        QFile pasteEntry(prefix + QStringLiteral("/share/applications/zib-paste.desktop"));
        EXPECT_TRUE(pasteEntry.open(QIODevice::ReadOnly) &&
                    pasteEntry.readAll().contains("\nExec=/usr/local/libexec/zib/zib-paste\n"));
        const ToolRun uninstall = runTool({QStringLiteral(ZIB_CMAKE), QStringLiteral("--build"),
                                           QStringLiteral(ZIB_BUILD_DIR),
                                           QStringLiteral("--target"), QStringLiteral("uninstall")},
                                          60000, environment);
        ASSERT_TRUE(uninstall.ok()) << uninstall.describe();
    };

    // Does not exist yet, so after the uninstall the destination folder itself has to be gone as
    // well.
    const QString fresh = s_dir->filePath(QStringLiteral("fresh"));
    installAndUninstall(fresh);
    EXPECT_FALSE(QFileInfo::exists(fresh))
        << entriesUnder(fresh).join(QLatin1Char('\n')).toStdString();

    const QString shared = s_dir->filePath(QStringLiteral("shared"));
    const QString other = QStringLiteral("usr/local/share/applications/other.desktop");
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/usr/local/share/applications")));
    QFile otherFile(shared + QLatin1Char('/') + other);
    ASSERT_TRUE(otherFile.open(QIODevice::WriteOnly));
    otherFile.close();
    installAndUninstall(shared);
    // The exact list shows both that the other program's file and its folders survived and that
    // nothing of zib stayed beside them.
    EXPECT_EQ(entriesUnder(shared),
              (QStringList{QStringLiteral("usr"), QStringLiteral("usr/local"),
                           QStringLiteral("usr/local/share"),
                           QStringLiteral("usr/local/share/applications"), other}));
}

// The unpacked copy, not the build tree's: its tray icon for a moment, then the window,
// and the first emoticon's code on the clipboard for another program to read.
TEST_F(Package, UnpackedZibStartsAndCopiesTheFirstEmoticon) {
    XSession x;
    Process &zib = x.start(QStringLiteral("zib"), {unpacked(QStringLiteral("usr/bin/zib"))});
    // Turns an exception from the wait into a test failure with its message.
    try {
        waitForMainWindow(x, zib);
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }
    // Declared outside the lambda so that the failure message can show the last text read. An
    // empty optional never equals the code, so an unreadable clipboard just keeps the wait going.
    std::optional<QString> text;
    const bool copied = waitFor([&] {
        text = x.clipboard();
        return text == QStringLiteral("(A)");
    });
    EXPECT_TRUE(copied) << "clipboard: " << text.value_or(QStringLiteral("<none>")).toStdString()
                        << '\n'
                        << x.diagnostics().toStdString();
    // Checked after the copy, since a program that copied the code and then ended would pass the
    // clipboard check.
    EXPECT_TRUE(zib.isRunning()) << x.diagnostics().toStdString();
}

} // namespace
} // namespace zib::e2e
