// Counted progress of a long step (a list that loads, a table that is
// emptied, an import's pass): a label and a number of steps, advanced as
// the work goes, in place of a busy animation that says nothing.
//
//   Animate1 = kit::progressBar(this, "Animate1", {250, 300, 300, 24});   // hidden until a run
//   {
//       kit::ProgressRun run(Animate1, "과목을 지우고 있습니다", static_cast<int>(rows.size()));
//       for (...) { ...; run.step(); }
//   }   // hidden again, also when the work throws
//
// Tests install a ScriptedProgress (ScopedProgress) to see every run any
// bar shows: its label, its steps and how far it came.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QProgressBar;

namespace kit {

// Where a run's progress goes.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void start(const std::string& labelCp949, int steps) = 0;
    virtual void advance(int done) = 0;   // `done` of the run's steps are done
    virtual void finish() = 0;
};

// A run of counted progress for the life of the object: started by the
// constructor, finished by the destructor.
class ProgressRun {
public:
    ProgressRun(Progress* progress, const char* labelUtf8, int steps);
    ProgressRun(Progress* progress, std::string labelCp949, int steps);
    ~ProgressRun();
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    void step();                 // one more step done
    void setDone(int done);      // `done` steps done (0..steps)
    int done() const { return done_; }

private:
    Progress* progress_;
    int steps_;
    int done_ = 0;
};

// The bar a window shows its runs in: the label over a counted bar, hidden
// while nothing runs. Every run is also reported to the ScriptedProgress in
// use, if any.
class ProgressBar : public QWidget, public Progress {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);
    void start(const std::string& labelCp949, int steps) override;
    void advance(int done) override;
    void finish() override;

    QString label() const;
    int steps() const;
    int done() const;

private:
    QLabel* label_;
    QProgressBar* bar_;
};

ProgressBar* progressBar(QWidget* parent, const char* name, const QRect& geometry);

// The scripted double: records every run.
class ScriptedProgress : public Progress {
public:
    struct Run {
        std::string label;   // CP949
        int steps = 0;
        int done = 0;        // the last count reported
        bool finished = false;
    };
    std::vector<Run> runs;

    void start(const std::string& labelCp949, int steps) override;
    void advance(int done) override;
    void finish() override;
};

// Puts a ScriptedProgress in use for its lifetime.
class ScopedProgress {
public:
    explicit ScopedProgress(ScriptedProgress& progress);
    ~ScopedProgress();
    ScopedProgress(const ScopedProgress&) = delete;
    ScopedProgress& operator=(const ScopedProgress&) = delete;

private:
    ScriptedProgress* previous_;
};

}  // namespace kit
