#pragma once

// A Host without a person for the benchmark programs: nothing is chosen in a dialog, every
// question is answered No and every message is counted and printed to stderr.

#include "BenchCommon.h"
#include "Host.h"
#include "JzdbVfs.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

class BenchHost : public Host
{
public:
    explicit BenchHost(const QString &folder) : folder_(folder) {}
    std::optional<QString> saveFileName(QWidget *, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> openFileName(QWidget *, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> browseForFolder(QWidget *, const QString &) override
    {
        return std::nullopt;
    }
    bool choosePrinter(QWidget *, QPrinter &) override { return false; }
    bool openDocument(const QString &) override { return false; }
    bool restartCalculator() override { return false; }
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59)); }
    QString programFolder() const override { return folder_; }
    QString executableName() const override { return u"jizhang"_s; }
    void endProgram() override {}
    int messages = 0;

protected:
    Answer messageBox(const QString &text, const QString &, Buttons) override
    {
        note(text.toLocal8Bit().constData());
        ++messages;
        return Answer::No;
    }

private:
    QString folder_;
};

// The frame of a benchmark program that shows windows: Qt draws offscreen unless told otherwise,
// the database format is registered and `work` gets a fresh temporary folder; a storage error
// ends the program with its message. Returns the program's exit status.
inline int runWithWindows(int argc, char **argv, const std::function<int(const QDir &)> &work)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    jzdb::registerVfs();
    try {
        return work(QDir(folder.path()));
    } catch (const StorageError &e) {
        note(e.message().toLocal8Bit().constData());
        return 1;
    }
}
