// The imports of the NEIS subject reports of all classes: the written-exam
// report (Tjpcopyform1, into the exam score file and dab.dbf) and the
// performance-assessment report (Tshcopyform1, one item of the performance
// item file). One window, two variants: the same lists, load and display
// grid; each its own kept selection, texts, creation steps and save.
#pragma once

#include "common/kit/run_long.h"
#include "data/imports/matrix_import.h"
#include "data/imports/matrix_report.h"
#include "scores/imports/import_window.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QResizeEvent;

namespace kit {
class StringGrid;
}

namespace scores {

// The selection a matrix import keeps for the run, each variant its own.
struct MatrixState {
    int exam = 1;           // 1..4, 0: none
    int part = 1;
    int grade = 1;
    int subjectIndex = 0;   // position in the subject list, -1: none
    int subjectCode = 0;    // SGCODE of that position, 0: none
};

class MatrixImportWindow : public ImportWindow {
    Q_OBJECT
public:
    ~MatrixImportWindow() override;

    QLabel* Label3 = nullptr;              // "작업파일:"
    QLabel* Label4 = nullptr;              // the loaded file's name
    QComboBox* ComboBox5 = nullptr;        // exam
    QComboBox* ComboBox1 = nullptr;        // part
    QComboBox* ComboBox3 = nullptr;        // grade
    QComboBox* ComboBox4 = nullptr;        // subject
    kit::StringGrid* StringGrid1 = nullptr;   // the report's student block
    QLabel* Panel3 = nullptr;              // the red line at the bottom

    // What the lists show, as a save takes it.
    imports::MatrixSelection selection() const;
    // The report the last load kept (empty when none).
    const imports::DisplayGrid& displayGrid() const { return grid_; }

    void SpeedButton2Click() override;
    void SpeedButton3Click() override;
    void ComboBox1Change();
    void ComboBox3Change();
    void ComboBox4Change();
    void ComboBox5Change();
    void FillSubjectCombo();

protected:
    MatrixImportWindow(kit::RunLong<MatrixState>& state, QWidget* parent);

    void FormCreate() override;
    void FormActivate() override;
    void resizeEvent(QResizeEvent* event) override;
    void startLoad(const QString& fileName) override;
    bool takeSheet(sheet::Sheet sheet) override;

    // What the variants do their own way.
    // The variant's own steps of FormCreate; returns the exam to show
    // (1..4, 0: none).
    virtual int createVariant() = 0;
    // The caption of a load (the prefix before the file's name, CP949).
    virtual std::string loadCaption() const = 0;
    // The report the load looks for, as a message names it (CP949).
    virtual std::string reportName() const = 0;
    // A load read the report's subject line.
    virtual void subjectLineRead(const imports::MatrixReport&) {}
    virtual imports::SaveQuestion askSave(const imports::MatrixSelection& selection) = 0;
    virtual data::SaveResult saveReport(const imports::MatrixSelection& selection) = 0;

    kit::RunLong<MatrixState>& state_;
    // The second row of the window, where a variant puts its own fields.
    static constexpr int kChoiceRow = 56;
    static constexpr int kGridTop = 140;

private:
    void buildForm();
    void showSelection(const imports::MatrixSelection& s);
    void showSubjects(const std::vector<imports::SubjectChoice>& subjects, int index);
    void emptyGrid();

    std::vector<imports::SubjectChoice> subjects_;   // the subject list shown
    imports::DisplayGrid grid_;
};

}  // namespace scores

// 지필평가성적 읽어오기: into the exam score file, then dab.dbf.
class Tjpcopyform1 : public scores::MatrixImportWindow {
    Q_OBJECT
public:
    explicit Tjpcopyform1(QWidget* parent = nullptr);

    QLabel* Label6 = nullptr;   // red: the save replaces what card reading stored
    QLabel* Label7 = nullptr;   // red: back the data folder up

protected:
    int createVariant() override;
    std::string loadCaption() const override;
    std::string reportName() const override;
    imports::SaveQuestion askSave(const imports::MatrixSelection& selection) override;
    data::SaveResult saveReport(const imports::MatrixSelection& selection) override;
};

// 수행평가성적 읽어오기: one item of the performance item file.
class Tshcopyform1 : public scores::MatrixImportWindow {
    Q_OBJECT
public:
    explicit Tshcopyform1(QWidget* parent = nullptr);

    QComboBox* ComboBox2 = nullptr;   // item position "1" .. "20"
    QLineEdit* Edit1 = nullptr;       // item name

protected:
    int createVariant() override;
    std::string loadCaption() const override;
    std::string reportName() const override;
    void subjectLineRead(const imports::MatrixReport& report) override;
    imports::SaveQuestion askSave(const imports::MatrixSelection& selection) override;
    data::SaveResult saveReport(const imports::MatrixSelection& selection) override;

private:
    int item() const;
};
