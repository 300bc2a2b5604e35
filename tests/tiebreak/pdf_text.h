// The text of a PDF the tests wrote, as pdftotext reads it with its layout
// kept, and where words stand on its lines.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace tiebreaktest {

// The PDF's text with its layout kept, one string per line.
inline QStringList pdfLines(const std::string& path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return {QStringLiteral("pdftotext (poppler-utils) is not installed")};
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), QString::fromStdString(path), QStringLiteral("-")});
    p.waitForFinished(30000);
    // The Korean font's blank glyph comes back as a control character.
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (QChar& c : text)
        if (c.unicode() < 0x20 && c != QLatin1Char('\n')) c = QLatin1Char(' ');
    return text.split(QLatin1Char('\n'));
}

// The positions of the words in the line, -1 for a word that is missing or
// out of order.
inline std::vector<qsizetype> positions(const QString& line, const QStringList& words)
{
    std::vector<qsizetype> out;
    qsizetype from = 0;
    for (const QString& w : words) {
        const qsizetype at = line.indexOf(w, from);
        out.push_back(at);
        if (at < 0) break;
        from = at + w.size();
    }
    return out;
}

inline QString lineWith(const QStringList& lines, const QString& word)
{
    for (const QString& l : lines)
        if (l.contains(word)) return l;
    return {};
}

}  // namespace tiebreaktest
