#pragma once

// A Host without a person for the benchmark programs: nothing is chosen in a dialog, every
// question is answered No and every message is counted and printed to stderr.

#include "BenchCommon.h"
#include "Host.h"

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
