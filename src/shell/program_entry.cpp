#include "shell/program_entry.h"

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "common/system/guard.h"
#include "common/system/platform.h"
#include "data/year_context.h"
#include "setup/school/card_preview_window.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>


namespace shell {
namespace {

// The program's screens are drawn in 굴림체; on this system a Korean font of
// the desktop stands in for it.
void substituteKoreanFont()
{
    const QStringList families = QFontDatabase::families();
    for (const char* candidate : {"NanumGothicCoding", "NanumGothic", "Nanum Gothic", "Noto Sans CJK KR", "UnDotum"}) {
        if (families.contains(QString::fromUtf8(candidate))) {
            QFont::insertSubstitution(QString::fromUtf8("굴림체"), QString::fromUtf8(candidate));
            QFont::insertSubstitution(QString::fromUtf8("굴림"), QString::fromUtf8(candidate));
            QFont f(QString::fromUtf8(candidate));
            f.setPointSize(10);
            QApplication::setFont(f);
            return;
        }
    }
}

// What the table layer reports (a save that died and what could not be
// undone) goes to the user as a message.
void showTableNotice(const std::string& utf8)
{
    os::platform().messageBox(txt::messageFromUtf8(utf8), os::applicationTitle(), os::MB_OK | os::MB_ICONEXCLAMATION);
}

// Qt's own dialogs (the print preview, the file dialog) speak Korean as the
// program does, whatever the desktop's language. Without Qt's translations
// installed they stay in English.
void loadQtTranslations()
{
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

}  // namespace

int runProgram(const std::string& folder)
{
    auto& sys = os::platform();
    // One instance per user, and one per program folder (whoever started it
    // with whichever runtime folder): two would write the same tables.
    if (!sys.acquireSingleInstance("vurivozazazu") || !sys.acquireFolderLock(folder, "vurivozazazu")) {
        sys.showMessage(txt::fromUtf8("이미 실행되어 있습니다."));
        return 0;
    }
    os::guarded([&] {
        os::setApplicationTitle("vurivozazazu");
        dbf::setNoticeHandler(showTableNotice);
        QApplication::setApplicationName("vurivozazazu");
        substituteKoreanFont();
        loadQtTranslations();
        data::yearContext().setProgramFolder(folder);
        if (::chdir(data::yearContext().appDir().c_str()) != 0) { /* relative names then fail quietly */ }

        // The constructor runs the start-up; an error there is shown and the
        // program goes on with the window.
        new TMainForm(TMainForm::Startup::Run);
    });
    if (!MainForm) return 0;
    os::guarded([] {
        databaseconectform = new Tdatabaseconectform(nullptr);   // created again, never shown
        setup::createHiddenCardPreviews();                       // seventeen previews, never shown
        MainForm->showMaximized();
        QApplication::exec();
        delete MainForm;   // its destruction restarts the launcher after an update
    });
    return 0;
}

}  // namespace shell
