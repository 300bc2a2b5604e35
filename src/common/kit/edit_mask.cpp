#include "common/kit/edit_mask.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <memory>
#include <string_view>

namespace kit {
namespace {

// Which positions of a mask take input ('I') and which are literals ('L'),
// the literal characters, and the decimal point of a number mask.
struct MaskLayout {
    QString places, literals;
    qsizetype point = -1;
};

MaskLayout maskLayout(const std::string& pattern)
{
    MaskLayout m;
    bool digitsOnly = true;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '!' || c == '>' || c == '<') continue;
        if (c == '\\' && i + 1 < pattern.size()) {
            m.places += QLatin1Char('L');
            m.literals += QChar::fromLatin1(pattern[++i]);
            continue;
        }
        const bool input = std::string_view("0L9lAaCc#").find(c) != std::string_view::npos;
        m.places += QLatin1Char(input ? 'I' : 'L');
        m.literals += input ? QLatin1Char(' ') : QChar::fromLatin1(c);
        if (input && c != '0' && c != '9') digitsOnly = false;
    }
    // A number: digit places on both sides of one point, blanks besides.
    const qsizetype point = m.literals.indexOf(QLatin1Char('.'));
    const bool oneLiteralPoint = point >= 0 && m.literals.count(QLatin1Char('.')) == 1;
    bool blanksBesides = true;
    for (qsizetype i = 0; i < m.places.size(); ++i)
        if (m.places[i] == QLatin1Char('L') && i != point && m.literals[i] != QLatin1Char(' ')) blanksBesides = false;
    if (digitsOnly && oneLiteralPoint && blanksBesides && m.places.left(point).contains(QLatin1Char('I'))
        && m.places.mid(point).contains(QLatin1Char('I')))
        m.point = point;
    return m;
}

}  // namespace

QString qtInputMask(const std::string& pattern, QChar blank)
{
    QString out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        QChar q;
        switch (c) {
        case '0': q = QLatin1Char('9'); break;
        case '9': q = QLatin1Char('0'); break;
        case 'L': q = QLatin1Char('A'); break;
        case 'l': q = QLatin1Char('a'); break;
        case 'A': q = QLatin1Char('N'); break;
        case 'a': q = QLatin1Char('n'); break;
        case 'C': q = QLatin1Char('X'); break;
        case 'c': q = QLatin1Char('x'); break;
        case '#': q = QLatin1Char('#'); break;
        case '!':
        case '>':
        case '<': q = QLatin1Char(c); break;
        case '_':
            out += QLatin1Char(' ');
            continue;
        case '\\':
            if (i + 1 < pattern.size()) {
                out += QLatin1Char('\\');
                out += QLatin1Char(pattern[++i]);
            }
            continue;
        default:
            // A literal; Qt's own mask letters need escaping.
            if (QStringLiteral("AaNnXx90DdHhBb#><![]{}\\").contains(QLatin1Char(c))) out += QLatin1Char('\\');
            out += QChar::fromLatin1(c);
            continue;
        }
        out += q;
    }
    return out + QLatin1Char(';') + blank;
}

EditMask EditMask::parse(const std::string& vcl)
{
    EditMask m;
    m.vcl = vcl;
    if (vcl.empty()) return m;
    // pattern ; keep literals ; blank  (the blank may itself be ';')
    std::string pattern = vcl;
    std::string keep;
    std::string blank;
    const std::size_t first = vcl.find(';');
    if (first != std::string::npos) {
        pattern = vcl.substr(0, first);
        const std::size_t second = vcl.find(';', first + 1);
        if (second != std::string::npos) {
            keep = vcl.substr(first + 1, second - first - 1);
            blank = vcl.substr(second + 1);
        } else {
            keep = vcl.substr(first + 1);
        }
    }
    m.keepLiterals = keep != "0";
    m.blank = blank.empty() ? QLatin1Char(' ') : QChar::fromLatin1(blank[0]);
    m.qtMask = qtInputMask(pattern, m.blank);
    MaskLayout layout = maskLayout(pattern);
    m.places = std::move(layout.places);
    m.literals = std::move(layout.literals);
    m.point = layout.point;
    return m;
}

QString EditMask::filledNumber(QString integer, QString fraction, bool forEditor) const
{
    const qsizetype integerPlaces = places.left(point).count(QLatin1Char('I'));
    const qsizetype fractionPlaces = places.mid(point).count(QLatin1Char('I'));
    const QString digits = integer.rightJustified(integerPlaces, QLatin1Char('0'))
                           + fraction.leftJustified(fractionPlaces, QLatin1Char('0'));
    QString out;
    qsizetype k = 0;
    for (qsizetype i = 0; i < places.size(); ++i) {
        if (places[i] == QLatin1Char('I'))
            out += digits[k++];
        else if (!forEditor && keepLiterals)
            out += literals[i];
    }
    return out;
}

QString EditMask::cellText(const QString& displayText) const
{
    if (empty()) return displayText;
    if (isNumber()) {
        // Qt's editor shows what was typed where it landed; the number is
        // its digits on either side of the point.
        QString integer, fraction;
        for (qsizetype i = 0; i < places.size() && i < displayText.size(); ++i)
            if (places[i] == QLatin1Char('I') && displayText[i].isDigit()) (i < point ? integer : fraction) += displayText[i];
        return integer.isEmpty() && fraction.isEmpty() ? QString() : filledNumber(integer, fraction, false);
    }
    QString out;
    bool anyFilled = false;
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QChar shown = i < displayText.size() ? displayText[i] : blank;
        if (places[i] == QLatin1Char('L')) {
            if (keepLiterals) out += shown;
            continue;
        }
        if (shown != blank && shown != QLatin1Char(' ')) {
            anyFilled = true;
            out += shown;
        } else {
            out += QLatin1Char(' ');
        }
    }
    return anyFilled ? out : QString();
}

namespace {

// What an event would type into a line edit: a key's text, or what an
// input method composes or commits.
QString typedBy(const QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return {};
        const QString text = key->text();
        return !text.isEmpty() && text.at(0).isPrint() ? text : QString();
    }
    if (event->type() == QEvent::InputMethod) {
        const auto* im = static_cast<const QInputMethodEvent*>(event);
        return im->commitString().isEmpty() ? im->preeditString() : im->commitString();
    }
    return {};
}

// A masked editor drops its selected text before the mask looks at what
// is typed, so a stray letter (or a Hangul syllable being composed) over a
// selected " 85.50" left ".50". The guard types into a copy of the editor
// first: when nothing of it lands, it is not typed and the text stays. A
// literal of the mask typed (the decimal point) lands as the cursor going
// past it, so ".5" over a selected score is 0.5.
class MaskRefusalGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* e = qobject_cast<QLineEdit*>(watched);
        if (!e || !e->hasSelectedText() || e->inputMask().isEmpty()) return false;
        const QString typed = typedBy(event);
        if (typed.isEmpty()) return false;
        // Typed into a copy, against a copy given a character no mask takes.
        const auto copy = [e](const QString& text) {
            auto probe = std::make_unique<QLineEdit>();
            probe->setInputMask(e->inputMask());
            probe->setText(e->text());
            probe->setSelection(e->selectionStart(), e->selectionLength());
            probe->insert(text);
            return probe;
        };
        const auto withTyped = copy(typed), refused = copy(QString(QChar(0x01)));
        return withTyped->displayText() == refused->displayText()
               && withTyped->cursorPosition() == refused->cursorPosition();
    }
};

}  // namespace

void maskEditor(QLineEdit* editor, const EditMask& mask)
{
    if (mask.empty()) return;
    editor->setInputMask(mask.qtMask);
    editor->installEventFilter(new MaskRefusalGuard(editor));
}

QString EditMask::editorText(const QString& cell) const
{
    if (empty() || cell.isEmpty()) return cell;
    if (isNumber()) {
        // A number in any form ("  85.50 ", "85.5") as typing it fills the mask.
        QString number = cell;
        number.remove(QLatin1Char(' '));
        const qsizetype dot = number.indexOf(QLatin1Char('.'));
        QString integer = dot < 0 ? number : number.left(dot);
        const QString fraction = dot < 0 ? QString() : number.mid(dot + 1);
        while (integer.size() > 1 && integer.startsWith(QLatin1Char('0'))) integer.remove(0, 1);
        const auto allDigits = [](const QString& t) {
            return std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
        };
        if (!number.isEmpty() && number != QLatin1String(".") && allDigits(integer) && allDigits(fraction)
            && integer.size() <= places.left(point).count(QLatin1Char('I'))
            && fraction.size() <= places.mid(point).count(QLatin1Char('I')))
            return filledNumber(integer, fraction, true);
    }
    // Lay the cell's characters on the input places (its literals, when it
    // keeps them, stand on the literal places); unfilled places show blank.
    QString shown;
    qsizetype k = 0;
    const bool withLiterals = keepLiterals && cell.size() == places.size();
    for (qsizetype i = 0; i < places.size(); ++i) {
        if (places[i] == QLatin1Char('L')) {
            if (withLiterals) ++k;
            continue;
        }
        const QChar c = k < cell.size() ? cell[k] : QLatin1Char(' ');
        ++k;
        shown += c == QLatin1Char(' ') ? blank : c;
    }
    return shown;
}

}  // namespace kit
