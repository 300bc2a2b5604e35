// The frame of the window tests whose window lists the parts (homeroom
// teachers, detailed majors): a logged-in frame with the given parts, the
// window opened and its opening finished, printed lists caught.
#pragma once

#include "common/report/preview.h"
#include "data/teachers/teacher_tables.h"
#include "tools/grid_typing.h"
#include "tools/program_fixture.h"

#include <vector>

namespace testsupport {

template <class Window>
struct PartListFrame : LoggedInFrame {
    explicit PartListFrame(const std::vector<PartSetup>& parts) { writeParts(data::yearContext(), parts); }
    Window* open()
    {
        auto* w = MdiFrame::open<Window>();
        settle();
        return w;
    }
    report::ScriptedPreview previews;
    report::ScopedPreview usePreviews{previews};
};

}  // namespace testsupport
