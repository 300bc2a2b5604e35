/*
 * Builds the fixed-size 처리년도 설정 window with a combo box of years and a 설정 button. FormCreate fills
 * the list and keeps years_ parallel to its entries, choosing the selection from KvWin.ini's year
 * and the context's processing year. The button maps the current entry back through years_ to
 * shell::changeProcessYear and closes the window, so a click does nothing until FormCreate has
 * filled years_.
 */
#include "shell/year_window.h"

#include "base/settings/kvwin.h"
#include "base/text/cp949.h"
#include "common/kit/form_kit.h"
#include "common/qt_text.h"
#include "common/system/guard.h"
#include "data/year_context.h"
#include "shell/login_logic.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

TyearsetForm1::TyearsetForm1(QWidget* parent) : frame::MdiChild(parent)
{
    // A dialog border with the system menu, at a fixed size.
    setShape({"yearsetForm1", "처리년도 설정", {324, 218}, frame::Placement::Normal, frame::TitleButtons::CloseOnly, true});
    buildForm();
}

TyearsetForm1::~TyearsetForm1() = default;

void TyearsetForm1::buildForm()
{
    ComboBox1 = kit::combo(this, "ComboBox1", QRect(40, 76, 244, 26));
    kit::setBold(kit::label(this, "Label1", "처리년도를 설정하세요", QRect(40, 36, 244, 24), ComboBox1));
    ComboBox1->setMaxVisibleItems(14);
    kit::setColour(ComboBox1, kit::bgr(0xE1FFFF));   // info background
    BitBtn1 = kit::button(this, "BitBtn1", "설정", QRect(122, 138, 80, 32));

    connect(BitBtn1, &QPushButton::clicked, this, os::guard([this] { BitBtn1Click(); }));
}

void TyearsetForm1::FormCreate()
{
    years_ = shell::yearWindowYears(shell::currentYear());
    ComboBox1->clear();
    // Entries are added in years_ order, so entry i stands for years_[i]; BitBtn1Click relies on
    // this.
    for (int year : years_) ComboBox1->addItem(txt::toQString(shell::yearItemText(year)));
    ComboBox1->setCurrentIndex(shell::yearWindowSelection(years_, ini::KvWin::inFolder(data::yearContext().iniDir()).year(),
                                                          data::yearContext().processYear()));
}

void TyearsetForm1::BitBtn1Click()
{
    const int index = ComboBox1->currentIndex();
    // An empty list or no selection gives an index outside years_, and the click then does
    // nothing.
    if (index < 0 || index >= static_cast<int>(years_.size())) return;
    shell::changeProcessYear(years_[static_cast<std::size_t>(index)]);
    close();
}
