#pragma once

#include <QRunnable>

// A background work item the user interface starts on the shared pool; the pool deletes it
// once it has run.
class WorkRunnable : public QRunnable
{
public:
    WorkRunnable();
    ~WorkRunnable() override;

    void run() override;

protected:
    virtual void work();
};
