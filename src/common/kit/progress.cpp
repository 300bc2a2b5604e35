/*
 * ProgressRun is a scoped run: constructing it starts the progress, step and setDone advance it
 * within 0..steps, and destroying it finishes it. ProgressBar shows a label and a bar over its
 * parent. It mirrors each call into the ScriptedProgress that ScopedProgress has installed, so the
 * calls can be read back as runs.
 */
#include "common/kit/progress.h"

#include "base/text/cp949.h"
#include "common/qt_text.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace kit {
namespace {

// The recorder installed by ScopedProgress. While it is null, calls reach only the bar.
ScriptedProgress* g_scripted = nullptr;

}  // namespace

ProgressRun::ProgressRun(Progress* progress, const char* labelUtf8, int steps)
    : ProgressRun(progress, txt::fromUtf8(labelUtf8), steps)
{
}

ProgressRun::ProgressRun(Progress* progress, std::string labelCp949, int steps)
    : progress_(progress), steps_(std::max(0, steps))
{
    // A null progress makes the run count its steps without showing anything.
    if (progress_) progress_->start(labelCp949, steps_);
}

ProgressRun::~ProgressRun()
{
    // Since finish is called from the destructor, the bar also hides when the run is left through
    // an exception.
    if (progress_) progress_->finish();
}

void ProgressRun::step() { setDone(done_ + 1); }

void ProgressRun::setDone(int done)
{
    // With steps 10, setDone(12) gives 10, and step() past the end stays at 10. Negative steps
    // became 0 in the constructor, so every value clamps to 0.
    done_ = std::clamp(done, 0, steps_);
    if (progress_) progress_->advance(done_);
}

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("progressLabel"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setTextVisible(true);
    bar_->setFormat(QStringLiteral("%v / %m"));
    layout->addWidget(label_);
    layout->addWidget(bar_);
    setAutoFillBackground(true);
    hide();
}

void ProgressBar::start(const std::string& labelCp949, int steps)
{
    label_->setText(txt::toQString(labelCp949));
    // An empty label hides the label row and leaves only the bar.
    label_->setVisible(!labelCp949.empty());
    bar_->setRange(0, std::max(0, steps));
    bar_->setValue(0);
    show();
    raise();
    // repaint paints at once instead of waiting for the event loop to run.
    repaint();
    if (g_scripted) g_scripted->start(labelCp949, steps);
}

void ProgressBar::advance(int done)
{
    bar_->setValue(done);
    bar_->repaint();
    if (g_scripted) g_scripted->advance(done);
}

void ProgressBar::finish()
{
    hide();
    if (g_scripted) g_scripted->finish();
}

QString ProgressBar::label() const { return label_->text(); }
int ProgressBar::steps() const { return bar_->maximum(); }
int ProgressBar::done() const { return bar_->value(); }

ProgressBar* progressBar(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* bar = new ProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(geometry);
    return bar;
}

// Each start opens a new run record. advance and finish touch only the last record and do nothing
// before any start.
void ScriptedProgress::start(const std::string& labelCp949, int steps) { runs.push_back({labelCp949, steps, 0, false}); }

void ScriptedProgress::advance(int done)
{
    if (!runs.empty()) runs.back().done = done;
}

void ScriptedProgress::finish()
{
    if (!runs.empty()) runs.back().finished = true;
}

// Nested scopes restore the recorder that was installed before them on destruction.
ScopedProgress::ScopedProgress(ScriptedProgress& progress) : previous_(g_scripted) { g_scripted = &progress; }

ScopedProgress::~ScopedProgress() { g_scripted = previous_; }

}  // namespace kit
