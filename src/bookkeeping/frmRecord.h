#pragma once

#include "ChildWindow.h"

class Host;

// The bookkeeping window (income and expense entries, loans).
class frmRecord : public ChildWindow
{
    Q_OBJECT

public:
    explicit frmRecord(Host &host, QWidget *parent = nullptr);

private:
    Host &host_;
};
