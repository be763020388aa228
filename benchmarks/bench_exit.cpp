// The exit of the program on a main database of 1,000,000 entries: compacting it (through our
// VFS, flushed, locked and renamed into place) and the whole exit (compaction, check of the
// compacted copy, backup copy compared with the database), each against a raw VACUUM INTO of
// the same database without our VFS, in the same run. Prints
//   name: ours=… ms baseline=… ms ratio=…

#include "BenchCommon.h"
#include "BenchHost.h"
#include "Compaction.h"
#include "ExitBackup.h"
#include "Host.h"
#include "JzdbVfs.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr int kRows = 1000000;
constexpr int kRuns = 3;

void restore(const QString &pristine, const QString &main)
{
    QFile::remove(main);
    if (!QFile::copy(pristine, main))
        throw StorageError(u"cannot copy %1"_s.arg(pristine));
}

// Compaction as the exit does it, the check of the copy left out (it counts in the total):
// the connection opened inside the unlock/lock bracket, the compacted copy written through
// our VFS and flushed, then locked, flushed and renamed over the main file.
double compactionOurs(const QString &main, const QString &compact, double &verifyMs)
{
    double ms = 0;
    ms += timed([&] {
        DbFileHeader::unlock(main);
        const auto source = Connection::openFile(main);
        DbFileHeader::lock(main);
        Compaction::writeCompactCopy(*source, compact);
    });
    verifyMs = timed([&] { Compaction::verifyCompactCopy(compact); });
    ms += timed([&] { Compaction::putInPlace(compact, main); });
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    jzdb::registerVfs();
    const QDir dir(folder.path());
    const QString pristine = dir.filePath(u"pristine.MDB"_s);
    const QString main = dir.filePath(u"QMDB.MDB"_s);
    const QString compact = dir.filePath(u"QMBB.MDB"_s);
    const QString backups = dir.filePath(u"备份"_s);
    try {
        dir.mkpath(u"备份"_s);
        buildMainDatabase(pristine, kRows);
        DbFileHeader::unlock(pristine);
        Connection::openFile(pristine)->execute(
            u"INSERT INTO 设置表 (路径, 密码) VALUES (%1, '')"_s.arg(Sql::text(backups)));
        DbFileHeader::lock(pristine);
        const QString plain = plainCopy(pristine, dir.filePath(u"plain.db"_s));

        std::vector<double> baseline, compaction, verify, total;
        for (int run = 0; run < kRuns; ++run) {
            baseline.push_back(vacuumRaw(plain, dir.filePath(u"out.db"_s)));
            restore(pristine, main);
            double verifyMs = 0;
            compaction.push_back(compactionOurs(main, compact, verifyMs));
            verify.push_back(verifyMs);
            restore(pristine, main);
            for (const QString &name : QDir(backups).entryList(QDir::Files))
                QFile::remove(QDir(backups).filePath(name));
            BenchHost host(folder.path());
            total.push_back(timed([&] { ExitBackup(host).run(); }));
            if (host.messages > 0 || QDir(backups).entryList(QDir::Files).size() != 1)
                note("the exit did not make its backup");
        }
        // The best of alternating runs: each ends in flushing a file whose time varies.
        const double base = *std::min_element(baseline.begin(), baseline.end());
        print("exit_compaction_1m", *std::min_element(compaction.begin(), compaction.end()), base);
        print("exit_total_1m", *std::min_element(total.begin(), total.end()), base);
        print("exit_verify_1m", *std::min_element(verify.begin(), verify.end()), base);
    } catch (const StorageError &e) {
        note(e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
