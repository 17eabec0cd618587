#pragma once

#include <QStringList>

// Engine filter services registered under the ids the filter kinds create, for tests: the
// engine's own services under those ids are not part of the engine yet. Each made filter keeps
// the argument it was created with as its "stand_in.argument" property.
class StandInFilterServices
{
public:
    // Initialises the engine factory and registers the ids.
    explicit StandInFilterServices(const QStringList &ids);
    // Closes the engine factory.
    ~StandInFilterServices();

    StandInFilterServices(const StandInFilterServices &) = delete;
    StandInFilterServices &operator=(const StandInFilterServices &) = delete;
};
