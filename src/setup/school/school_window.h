// TschoolForm1: the school's identity and its card-reading set-up (school
// name with the directory search, region, postal code, address, telephone,
// principal and vice-principal, number of parts, total-score method,
// academic flag, card type, reader and line settings, screen size), kept in
// school.dbf, ReaderSet.ini and KvWin.ini [screen]; and the card-image
// preview of the chosen card type.
#pragma once

#include "common/frame.h"
#include "data/school/school_directory.h"
#include "data/school/school_record.h"

class CardPicture;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
namespace kit {
template <class Row>
class RowGrid;
}

class TschoolForm1 : public frame::MdiChild {
    Q_OBJECT
public:
    explicit TschoolForm1(QWidget* parent = nullptr);
    ~TschoolForm1() override;

    QLineEdit* DBEdit1 = nullptr;    // 학교명
    QComboBox* ComboBox13 = nullptr; // 지역
    QLineEdit* DBEdit2 = nullptr;    // 우편번호
    QLineEdit* DBEdit3 = nullptr;    // 주소
    QLineEdit* DBEdit4 = nullptr;    // 전화번호
    QLineEdit* DBEdit5 = nullptr;    // 학교장
    QLineEdit* DBEdit6 = nullptr;    // 교감
    QComboBox* ComboBox3 = nullptr;  // 최대계열수
    QComboBox* ComboBox2 = nullptr;  // 총점계산방식
    QCheckBox* CheckBox1 = nullptr;  // 인문계고
    QComboBox* ComboBox4 = nullptr;  // 기말환산소수점처리방식 (hidden)
    QLabel* Label4 = nullptr;        // its label (hidden)
    QComboBox* ComboBox1 = nullptr;  // 사용카드종류
    QLabel* Label21 = nullptr;       // 카드종류수
    QComboBox* ComboBox12 = nullptr; // 카드종류수
    QComboBox* ComboBox6 = nullptr;  // 카드리더기
    QComboBox* ComboBox7 = nullptr;  // 통신포트
    QComboBox* ComboBox5 = nullptr;  // 통신속도
    QComboBox* ComboBox9 = nullptr;  // 패리티
    QComboBox* ComboBox10 = nullptr; // 데이터비트
    QComboBox* ComboBox11 = nullptr; // 스톱비트
    QComboBox* ComboBox8 = nullptr;  // 카드리딩시 화면크기
    kit::RowGrid<data::DirectorySchool>* DBGrid1 = nullptr; // the directory's schools
    CardPicture* Image1 = nullptr;   // the DIP switches for 19200 baud
    QPushButton* SpeedButton1 = nullptr;  // 닫기
    QPushButton* SpeedButton2 = nullptr;  // 저장
    QPushButton* BitBtn3 = nullptr;       // 학교명 검색
    QPushButton* BitBtn4 = nullptr;       // 카드종류별 카드이미지보기
    QPushButton* BitBtn1 = nullptr;       // 통신속도(19200)에 따른 딥스위치조정
    QGroupBox* RadioGroup1 = nullptr;     // 성적처리 방식 (hidden, disabled)

    // Handlers.
    void SpeedButton2Click();
    void SpeedButton1Click();
    void BitBtn3Click();
    void DBEdit1Change();
    void DBGrid1DblClick();
    void CheckBox1Click();
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void ComboBox4Change();
    void ComboBox5Change();
    void ComboBox6Change();
    void ComboBox6Enter();
    void ComboBox7Change();
    void ComboBox8Change();
    void BitBtn1Click();
    void Image1Click();
    void BitBtn4Click();

    // The record as the window holds it (tests).
    const data::School& record() const { return record_.values; }

    QSize sizeHint() const override { return {1000, 640}; }

    // The record stays in edit state while the window is open: every close
    // posts it.
    bool isModified() const override { return true; }
    void save() override;

protected:
    void FormCreate() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    bool keyDown(QObject* watched, QKeyEvent* event);
    void showGrid(bool grid);
    void regionRequired();
    void setName(const std::string& cp949);
    // The bound fields' texts into the record (throws naming a field whose
    // text the table cannot hold, before anything is written).
    void takeFields();

    data::SchoolRecord record_;
    data::SchoolDirectory directory_;
};

namespace setup {

// Program-wide values of the school window, kept between its openings in one
// run: the card-reading screen size (1 at program start) and the chosen card
// type (used by the card-image preview).
int schoolScreenChoice();
int schoolChosenCardType();

}  // namespace setup
