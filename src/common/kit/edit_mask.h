// The edit masks of the old three-part notation ("pattern;keep literals;blank")
// as Qt's line editors take them: the mask parsed into Qt's input mask and
// its places, the cell text an editor's shown text stands for (and back),
// and the guard that keeps a refused key from dropping a selected text.
//
//   const kit::EditMask m = kit::EditMask::parse(" 000.00;1;_");
//   kit::maskEditor(lineEdit, m);
//   QString cell = m.cellText(lineEdit->displayText());   // "85" typed: " 085.00"
#pragma once

#include <QString>

#include <string>

class QLineEdit;

namespace kit {

// An edit mask of the old notation "pattern;keep literals;blank" as the
// widgets need it.
struct EditMask {
    std::string vcl;        // as given
    QString qtMask;         // QLineEdit input mask ("pattern;blank" in Qt's letters)
    bool keepLiterals = true;
    QChar blank = QLatin1Char('_');
    bool empty() const { return vcl.empty(); }

    static EditMask parse(const std::string& vcl);
    // The cell text for what an editor with this mask shows (its
    // displayText): literals kept or dropped as the mask says, unfilled
    // places as blanks; a text with no place filled is empty. A number
    // mask reads what was typed as a number, however few of its places
    // are filled: the digits before the point right-aligned, those after
    // it from the point on, blanks between digits dropped, and the cell
    // holds the mask filled ("85" in " 000.00" is " 085.00", ".5" is
    // " 000.50").
    QString cellText(const QString& displayText) const;
    // The editor text for a cell text (the inverse of cellText). Under a
    // number mask a cell holding a number in another form (" 85.50 ")
    // opens filled as typing it would fill it (" 085.50").
    QString editorText(const QString& cell) const;
    // One letter per place of the pattern: 'I' input, 'L' literal.
    QString places;
    // The character of each literal place (a blank at the input places).
    QString literals;
    // A number mask: digit places only, with one decimal point between
    // them and otherwise blanks as literals (" 000.00"). The point's
    // place, or -1 when the mask is not one.
    qsizetype point = -1;
    bool isNumber() const { return point >= 0; }

private:
    // The mask's places filled with a number's digits (integer digits
    // right-aligned, zeros where none was given); literals kept as the
    // mask says, or (forEditor) left out as an editor's text leaves them.
    QString filledNumber(QString integer, QString fraction, bool forEditor) const;
};

// Puts the mask on an editor. What the mask refuses leaves the editor as
// it was (Qt would drop the selected text first).
void maskEditor(QLineEdit* editor, const EditMask& mask);

// Qt's input mask for an old-notation mask: '0' required digit -> '9',
// '9' optional digit -> '0', 'L'/'l' letters -> 'A'/'a', 'A'/'a'
// letters or digits -> 'N'/'n', 'C'/'c' any character -> 'X'/'x'; '_' and
// other characters are literals ('\' escapes as in both notations).
QString qtInputMask(const std::string& vclPattern, QChar blank);

}  // namespace kit
