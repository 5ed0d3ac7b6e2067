#pragma once

// The settings of a test's run. Windows that a test closed are freed later
// (deleteLater) and may still refer to them: they are freed before the
// settings go.

#include "settings/program_settings.h"

#include <QCoreApplication>
#include <QEvent>

namespace test_support {

class RunSettings : public settings::ProgramSettings {
public:
    RunSettings() = default;
    RunSettings(const RunSettings &) = delete;
    RunSettings &operator=(const RunSettings &) = delete;
    ~RunSettings() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

}  // namespace test_support
