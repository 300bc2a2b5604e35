/*
 * Lays out the printed list of one part's majors on a report canvas. It prints a centred title, a
 * shaded bold header row, then the rows with a real name, each cell trimmed and boxed in three
 * centred columns.
 */
#include "setup/majors/major_report.h"

#include "base/text/cp949.h"

namespace setup {

report::Document BuildMajorReport(const std::string& partName, const std::vector<MajorListRow>& rows)
{
    const std::string font = txt::fromUtf8("굴림체");
    report::Canvas c;
    c.setJobTitle(txt::fromUtf8("수상자명부 인쇄"));
    // Three empty lines come before the title.
    for (int i = 0; i < 3; ++i) c.newLine();
    c.selectFont(font, 17);
    c.printCenteredAt(c.pageWidth() / 2, partName + txt::fromUtf8(" 세부전공코드 및 세부전공이름"));
    // The newline in the small 5-point font gives a narrow gap under the title before the 12-point
    // lines.
    c.selectFont(font, 5);
    c.newLine();
    c.selectFont(font, 12);
    c.newLine();

    // The three columns are 2.0 wide each and start at 1.0, each following the one before; only
    // the shade differs, 10 for the header and 0 for the body.
    auto tabs = [&c](int shade) {
        c.clearTabs();
        c.setTabShadeColor(report::kBlue);
        c.addTab({1.0, 2.0, report::Justify::Center, report::kBoxAll, shade});
        c.addTab({report::kAfterPrevious, 2.0, report::Justify::Center, report::kBoxAll, shade});
        c.addTab({report::kAfterPrevious, 2.0, report::Justify::Center, report::kBoxAll, shade});
    };
    const report::Pen thin{report::kBlack, 1};
    tabs(10);
    c.selectFont(font, 12);
    c.setBold(true);
    c.selectPen(thin);
    c.printTabbedRow({txt::fromUtf8("계열명"), txt::fromUtf8("세부전공코드"), txt::fromUtf8("세부전공이름")});
    c.newLine();

    c.clearTabs();
    c.setBold(false);
    c.selectPen(thin);
    tabs(0);
    std::vector<const MajorListRow*> printed;
    for (const MajorListRow& r : rows)
        if (txt::trim(r.name).size() > 2) printed.push_back(&r);
    for (std::size_t i = 0; i < printed.size(); ++i) {
        // Only the last printed row gets kOwn as its second line value; every other row gets 1.
        const report::RowLines lines{1, i + 1 == printed.size() ? report::kOwn : 1};
        c.printTabbedRow({txt::trim(printed[i]->partName), txt::trim(printed[i]->number), txt::trim(printed[i]->name)},
                         lines);
        c.newLine();
    }
    return c.finish();
}

}  // namespace setup
