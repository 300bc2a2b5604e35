// The subject window as its entry and copy dialogs reach it: the subject
// list they edit, its display, and where the focus goes when they close.
// The window implements it; the dialogs know nothing else of the window.
#pragma once

#include "data/subjects/subject_table.h"

class QWidget;

namespace setup {

class SubjectListHost {
public:
    // The widget the dialog opens over.
    virtual QWidget* dialogParent() = 0;
    // The list of the shown part and grade (pending changes included).
    virtual data::SubjectList& subjects() = 0;
    // Shows the list as it stands.
    virtual void showSubjects() = 0;
    // Re-reads the subject list of (part, grade) and shows it.
    virtual void reloadSubjects(int part, int grade) = 0;
    virtual int shownPart() const = 0;
    virtual int shownGrade() const = 0;
    // The focus back on the search text (the entry dialog closed) or on the
    // national search's rows (the copy dialog closed).
    virtual void focusSearchText() = 0;
    virtual void focusSearchRows() = 0;

protected:
    ~SubjectListHost() = default;
};

}  // namespace setup
