#pragma once

#include <QString>

#include <optional>

class Host;

// What closing the main window does to the database: compact it (once per close), copy it into
// the backup folder under a name made from the date and time, and when no backup can be made
// ask whether to go and fix the folder.
class ExitBackup
{
public:
    enum class Result {
        Ended,    // the program has been ended (a scripted Host only records it)
        StayOpen, // the user wants to fix the backup folder: the main window stays open
    };

    explicit ExitBackup(Host &host) : host_(host) {}

    Result run();

    // At start, before the login reads the password: undo what an interrupted exit left, and
    // say so where the user must know (a damaged database replaced, or nothing usable left).
    static void recoverAtStart(Host &host);

private:
    std::optional<QString> readFolderAndCompact();
    Result ask(const QString &question);

    Host &host_;
};
