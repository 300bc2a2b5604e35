// A task window of no library, registered by the window fixture: for tests of
// what a window does when another task window opens, comes back or closes
// (activation, the start page), without the library of the window a user
// would have opened in between.
#pragma once

#include "common/frame.h"

#include <QString>

namespace testsupport {

class TOtherTaskForm : public frame::MdiChild {
    Q_OBJECT
public:
    explicit TOtherTaskForm(QWidget* parent = nullptr) : frame::MdiChild(parent)
    {
        setWindowTitle(QStringLiteral("other task"));
    }
};

}  // namespace testsupport
