#include "shell/year_window.h"

#include "common/globals.h"
#include "common/settings/kvwin.h"
#include "common/system/guard.h"
#include "common/text/cp949.h"
#include "shell/login_logic.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TyearsetForm1::TyearsetForm1(QWidget* parent) : frame::MdiChild(parent)
{
    buildForm();
}

TyearsetForm1::~TyearsetForm1() = default;

void TyearsetForm1::buildForm()
{
    setObjectName(QStringLiteral("yearsetForm1"));
    setWindowTitle(u("처리년도 설정"));
    setFixedSize(324, 218);

    auto* label = new QLabel(u("처리년도를 설정하세요"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(40, 36, 244, 24);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMaxVisibleItems(14);
    ComboBox1->setGeometry(40, 76, 244, 26);
    QPalette pal = ComboBox1->palette();
    pal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1));   // info background
    pal.setColor(QPalette::Button, QColor(0xFF, 0xFF, 0xE1));
    ComboBox1->setPalette(pal);

    BitBtn1 = new QPushButton(u("설정"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn1->setGeometry(122, 138, 80, 32);

    connect(BitBtn1, &QPushButton::clicked, this, os::guard([this] { BitBtn1Click(); }));
}

void TyearsetForm1::FormCreate()
{
    years_ = shell::yearWindowYears(shell::currentYear());
    ComboBox1->clear();
    for (int year : years_) ComboBox1->addItem(txt::toQString(shell::yearItemText(year)));
    ComboBox1->setCurrentIndex(shell::yearWindowSelection(years_, ini::KvWin::inFolder(iniDir).year(), processYear));
}

void TyearsetForm1::BitBtn1Click()
{
    const int index = ComboBox1->currentIndex();
    if (index < 0 || index >= static_cast<int>(years_.size())) return;
    shell::changeProcessYear(years_[static_cast<std::size_t>(index)]);
    close();
}
