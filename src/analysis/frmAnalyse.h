#pragma once

#include "ChildWindow.h"

class Host;

// The analysis window (queries, charts, the printed report).
class frmAnalyse : public ChildWindow
{
    Q_OBJECT

public:
    explicit frmAnalyse(Host &host, QWidget *parent = nullptr);

private:
    Host &host_;
};
