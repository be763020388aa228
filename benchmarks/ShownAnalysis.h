#pragma once

// The analysis window on a program folder, shown as the user sees it, with the benchmark's Host.

#include "frmAnalyse.h"

#include <QCoreApplication>
#include <QString>

template <typename HostType> struct ShownAnalysis
{
    explicit ShownAnalysis(const QString &folder) : host(folder), analyse(host)
    {
        analyse.Form_Load();
        analyse.resize(1200, 800);
        analyse.show();
        QCoreApplication::processEvents();
    }
    template <typename T> T *find(const QString &name) const
    {
        return analyse.findChild<T *>(name);
    }
    HostType host;
    frmAnalyse analyse;
};
