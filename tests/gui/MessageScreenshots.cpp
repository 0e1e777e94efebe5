// Shows every message box the program and dbsetup-cli's texts make, with likely paths and names,
// and saves a picture of each as <folder>/<name>.png, for a look by eye (not a test):
//     QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=1.5 message_screenshots /tmp/boxes
//     wine message_screenshots.exe C:\\boxes        (the prefix's LogPixels sets the scaling)
// Paths are Windows paths where the program runs on Windows, else POSIX paths.
#include "FileSystem.h"
#include "FormFont.h"
#include "FormTexts.h"
#include "MessagesCZ.h"
#include "Platform.h"
#include "SystemFailure.h"
#include "TMessageForm.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

using base::Failure;
using platform::WriteAccess;
using platform::Writer;

// Saves the next message box shown, once laid out, then closes it.
void CaptureNext(const QString& file)
{
    // The timer has no parent and outlives this function, which returns before the box exists. It
    // is freed by its own handler once a box is found.
    auto* timer = new QTimer;
    // Polling is needed because the box is created inside the call that shows it, where main has
    // no pointer to it.
    timer->setInterval(20);
    // The timer and the file name are captured by value, as the handler runs after the parameters
    // are gone.
    QObject::connect(timer, &QTimer::timeout, [timer, file] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<TMessageForm*>(widget);
            // Other top-level widgets, and boxes built but not yet on screen, are passed over; the
            // next tick looks again.
            if (!box || !box->isVisible())
                continue;
            // Stopping first keeps one box to one picture. A timer left running would queue about
            // ten more captures in the 200 ms before the box closes.
            timer->stop();
            // The handler belongs to this very timer, so deletion waits for the event loop instead
            // of happening inside the call.
            timer->deleteLater();
            // The delay lets the box finish its layout and painting. With the box as context
            // object, the call is dropped if the box is destroyed earlier.
            QTimer::singleShot(200, box, [box, file] {
                // A failed save is only reported, so the run goes on with the remaining boxes.
                if (!box->grab().save(file))
                    std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
                // Closing the box ends its modal loop and lets main go on to the next one; without
                // this the run would wait for a click. It comes after the grab because the picture
                // needs the open box.
                box->reject();
            });
            return;
        }
    });
    // Ticks arrive only while an event loop runs, which here is the loop of the box itself.
    timer->start();
}

// One picture to take. The message is held as a function, so its text is made when its turn comes
// in main's last loop and not while the table is built.
struct Box
{
    // Becomes the file name, so it has to be unique in the table; a repeated name would overwrite
    // the earlier picture.
    const char* name;
    std::function<TMessage()> message;
    MessageButtons buttons = MessageButtons::OK;
    // When true, the box is shown through AskForAdministratorRights, and the buttons field is not
    // read.
    bool administrator = false;
};

} // namespace

// Prepares sample paths, failures and refusals, builds a table of boxes from them, then shows and
// captures the boxes one after another.
int main(int argc, char** argv)
{
    // As the program does: each scaling as it is, 125 % and 175 % included.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // Qt takes the rounding policy only before the application object exists, so this line must
    // stay below that call.
    QApplication app(argc, argv);
    // The platform name is known only once the application exists. An offscreen run gets Fusion,
    // so its pictures do not depend on the desktop's style.
    if (QApplication::platformName() != QLatin1String("windows"))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    MessagesCZ::InstallFormFontSubstitutes();
    // The argument arrives in the system's local encoding. The folder must exist already, as
    // nothing here creates it.
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath());

    // Decided at run time from the separator, so paths, program name and error numbers below all
    // belong to the same system.
    const bool windows = platform::DirectorySeparator() == '\\';
    const std::string dir = windows ? "C:\\Program Files\\Firma" : "/opt/dbsetup";
    // Joins a name to the program folder: "DB.ini" becomes "/opt/dbsetup/DB.ini" on POSIX.
    const auto in = [&](const std::string& name) {
        return dir + platform::DirectorySeparator() + name;
    };
    const std::string programIni = in("dbsetup.ini");
    const std::string databaseIni = in("DB.ini");
    const std::string passwordFile = in("DB.dat");
    const std::string program = in(windows ? "dbsetup.exe" : "dbsetup");
    const std::string state = windows ? "C:\\Users\\jana\\AppData\\Local\\dbsetup\\journal"
                                      : "/home/jana/.local/state/dbsetup/journal";
    // Old contents are kept in the folder beside the journal's, as the start's recovery names them.
    const std::string kept = windows ? "C:\\Users\\jana\\AppData\\Local\\dbsetup\\kept"
                                     : "/home/jana/.local/state/dbsetup/kept";
    const std::string copy = kept + platform::DirectorySeparator() + "DB.ini.20261217-090512.old";

    // Only the paths are filled in; the other settings keep their defaults. The message functions
    // refer to this object, so it must live until the last box is closed.
    TSettings settings;
    settings.Program = {dir, programIni, program};
    settings.Location.ProgramIniPath = programIni;
    settings.Location.DatabaseIniPath = databaseIni;
    settings.Location.PasswordFilePath = passwordFile;

    // The number is system specific, 5 on Windows and 13 elsewhere, because the box shows the text
    // the running system has for it.
    const Failure denied = platform::SystemFailure(windows ? 5 : 13);
    const WriteAccess rootsFile{WriteAccess::Answer::Denied,
                                true,
                                dir,
                                {{Writer::Kind::User, "root"}, {Writer::Kind::Group, "adm"}}};
    // Differs from rootsFile in its second field and its single writer; it goes with the password
    // file in the not-writable-create box.
    const WriteAccess rootsFolder{
        WriteAccess::Answer::Denied, false, dir, {{Writer::Kind::User, "root"}}};
    // Denied as well, but with an empty list of writers, unlike the two above.
    const WriteAccess administrators{WriteAccess::Answer::Denied, true, dir, {}};
    const WriteAccess readOnly{WriteAccess::Answer::ReadOnly, true, dir, {}};
    using W = storage::WriteRefusal::Reason;
    using Kind = TNotice::Kind;
    // The role travels with the path, so the same path can appear under two roles, as in the
    // "aliased" box.
    const TNamedFile databaseIniFile{TFileRole::DatabaseIni, databaseIni};
    const TNamedFile passwordFileFile{TFileRole::PasswordFile, passwordFile};
    const TNamedFile programIniFile{TFileRole::ProgramIni, programIni};
    // Builds a refusal that comes from the storage layer. Failure and access stay empty unless a
    // box needs them, so one helper serves "too-large" as well as "not-writable-owner".
    const auto write = [](W reason, const TNamedFile& file,
                          std::optional<Failure> failure = std::nullopt,
                          std::optional<WriteAccess> access = std::nullopt) {
        return TSaveRefusal{storage::WriteRefusal{reason, failure, access}, file};
    };
    // Builds a refusal with one of TSaveRefusal's own reasons. The second file and the text value
    // are left empty to reach the failure, which is the last field.
    const auto own = [](TSaveRefusal::Reason reason, const TNamedFile& file,
                        std::optional<Failure> failure = std::nullopt) {
        return TSaveRefusal{reason, file, std::nullopt, {}, failure};
    };
    const auto aliased = [](const TNamedFile& first, const TNamedFile& second) {
        return TSaveRefusal{TSaveRefusal::Reason::Aliased, first, second};
    };
    // A lock refusal concerns no single file, so none is passed.
    const auto lock = [&](storage::LockRefusal refusal) { return TSaveRefusal{refusal}; };
    // Delays the text of a refusal until its box is due. The refusal is copied into the returned
    // function because the argument is often a temporary that is gone by then; settings can stay a
    // reference.
    const auto refused = [&](const TSaveRefusal& why) {
        return [&settings, why] { return FormTexts::SaveRefused(why, settings); };
    };
    // Does the same for a notice. The parameter is generic because each Notices type is a
    // different struct, and it is copied for the same reason as above.
    const auto told = [&](Kind kind, auto what) {
        return [&settings, kind, what] { return FormTexts::Told({kind, what}, settings); };
    };
    using R = TSaveRefusal::Reason;
    using Lock = storage::LockRefusal::Reason;
    const storage::LockHolder holder{"jana", "PC7", 1797498300};
    // Accented letters and an emoji outside the 16-bit range show whether such a path survives the
    // conversion and finds glyphs in the font.
    const std::string czechFolder =
        windows ? "C:\\Program Files\\Účetnictví 😀" : "/opt/účetnictví 😀";
    const Failure unreachable = platform::SystemFailure(windows ? 53 : 107);

    // Building the table shows nothing and calls no message function. The order here is the order
    // of the boxes on screen.
    const std::vector<Box> boxes = {
        {"confirmation", FormTexts::Confirmation, MessageButtons::Yes | MessageButtons::No},
        {"blank-name",
         [&] {
             return FormTexts::FieldRefused({TFieldRefusal::Reason::BlankName, TField::Database},
                                            settings);
         }},
        {"success", FormTexts::Success},
        {"write-failure",
         [&] { return FormTexts::WriteFailedBoxes({databaseIni, denied, false, {}, false})[0]; }},
        {"number", [&] { return FormTexts::ErrorNumber(denied); }},
        {"journal-failure",
         [&] {
             // Here the path is empty and two journal folders are given instead, the reverse of
             // the write-failure entry.
             return FormTexts::WriteFailedBoxes(
                 {{},
                  denied,
                  false,
                  {state, windows ? "C:\\Users\\jana\\AppData\\Local\\Temp\\dbsetup-journal"
                                  : "/var/tmp/dbsetup-journal-1000"},
                  false})[0];
         }},
        {"field-unstorable",
         [&] {
             return FormTexts::FieldRefused({TFieldRefusal::Reason::Unstorable, TField::Host},
                                            settings);
         }},
        {"field-too-long",
         [&] {
             return FormTexts::FieldRefused({TFieldRefusal::Reason::TooLong, TField::Database},
                                            settings);
         }},
        {"refused-at-start", refused(own(R::RefusedAtStart, databaseIniFile))},
        {"not-a-file", refused(write(W::NotAFile, databaseIniFile))},
        {"missing-folder", refused(write(W::MissingFolder, passwordFileFile))},
        {"unreadable", refused(own(R::Unreadable, databaseIniFile, denied))},
        {"aliased", refused(aliased(databaseIniFile, {TFileRole::PasswordFile, databaseIni}))},
        {"section-name",
         refused(TSaveRefusal{R::SectionName, databaseIniFile, std::nullopt, "PC7 - Firma]"})},
        {"too-large", refused(write(W::TooLarge, databaseIniFile))},
        {"file-size-limit", refused(write(W::FileSizeLimit, databaseIniFile))},
        {"not-writable-number", refused(write(W::NotWritable, databaseIniFile, denied))},
        {"not-writable-read-only", refused(write(W::ReadOnly, databaseIniFile, denied, readOnly))},
        {"not-writable-owner", refused(write(W::NotWritable, databaseIniFile, denied, rootsFile))},
        {"not-writable-create",
         refused(write(W::NotWritable, passwordFileFile, denied, rootsFolder))},
        {"not-writable-administrator",
         refused(write(W::NotWritable, databaseIniFile, denied, administrators))},
        {"in-use", refused(write(W::InUse, databaseIniFile))},
        {"name-too-long", refused(write(W::NameTooLong, databaseIniFile))},
        {"unsettled",
         refused(TSaveRefusal{storage::RecoveryReport::Unsettled{databaseIni, unreachable}})},
        {"changed-meanwhile", refused(own(R::ChangedMeanwhile, databaseIniFile))},
        {"untrusted-value",
         refused(TSaveRefusal{R::UntrustedValue, programIniFile, std::nullopt, "Adresa"})},
        {"busy-holder", refused(lock({Lock::Busy, holder}))},
        {"busy", refused(lock({Lock::Busy, std::nullopt}))},
        {"unlockable",
         refused(lock({Lock::Unlockable, std::nullopt,
                       platform::SystemFailure(windows ? 112 : 28), platform::SystemPath(dir)}))},
        {"refused-file",
         told(Kind::Error,
              Notices::FileNotRead{
                  {TFileRole::DatabaseIni, databaseIni,
                   Failure::WithSystemNumber(Failure::Reason::NotARegularFile, 21)}})},
        {"refused-file-name-too-long",
         told(Kind::Error,
              Notices::FileNotRead{{TFileRole::PasswordFile, passwordFile,
                                    Failure::WithSystemNumber(Failure::Reason::NameTooLong, 206)}})},
        {"aliased-start",
         told(Kind::Error, Notices::AliasedFiles{{aliased(databaseIniFile,
                                                          {TFileRole::PasswordFile, databaseIni})}})},
        {"aliased-start-program",
         told(Kind::Error,
              Notices::AliasedFiles{{aliased(passwordFileFile, {TFileRole::Program, program})}})},
        {"aliased-start-program-ini",
         told(Kind::Error, Notices::AliasedFiles{{aliased(programIniFile,
                                                          {TFileRole::PasswordFile, programIni})}})},
        {"put-back-one", told(Kind::Warning, Notices::FilesPutBack{{databaseIni}, true})},
        {"put-back-two", told(Kind::Warning, Notices::FilesPutBack{{programIni, databaseIni}, true})},
        {"put-back-by-save", told(Kind::Warning, Notices::FilesPutBack{{databaseIni}, false})},
        {"changed-after-interruption",
         told(Kind::Warning, Notices::FilesChangedSince{{{databaseIni, copy}}})},
        {"unsettled-one", told(Kind::Error, Notices::FilesUnsettled{{{databaseIni, unreachable}}})},
        {"unsettled-two",
         told(Kind::Error,
              Notices::FilesUnsettled{{{databaseIni, unreachable}, {passwordFile, denied}}})},
        {"damaged-journal", told(Kind::Warning, Notices::DamagedJournals{{{{databaseIni}, copy}}})},
        {"damaged-journal-two",
         told(Kind::Warning, Notices::DamagedJournals{{{{databaseIni, passwordFile}, copy}}})},
        {"untrusted-values",
         told(Kind::Error, Notices::ValuesCutShort{{"Adresa", "Sekce"}, programIni})},
        {"lock-taken-over", told(Kind::Warning, Notices::LocksTakenOver{{holder}})},
        {"values-changed",
         [] {
             // Three fields in one message, to see how the list is laid out. Neither settings nor
             // paths are needed, so nothing is captured.
             return FormTexts::ValuesChangedMeanwhile({{TField::User, "novak", "ucetni"},
                                                       {TField::Database, "firma2", "firma"},
                                                       {TField::Password, "", ""}});
         },
         MessageButtons::Yes | MessageButtons::No | MessageButtons::Cancel},
        {"unwritable-posix",
         told(Kind::Error,
              Notices::UnwritableFiles{{write(W::NotWritable, databaseIniFile, denied, rootsFile),
                                        write(W::NotWritable, passwordFileFile, denied, rootsFolder),
                                        write(W::ReadOnly, programIniFile, denied, readOnly)}})},
        {"unwritable-one",
         told(Kind::Error, Notices::UnwritableFiles{
                               {write(W::NotWritable, databaseIniFile, denied, rootsFile)}})},
        {"unwritable-read-only",
         told(Kind::Error,
              Notices::UnwritableFiles{{write(W::ReadOnly, databaseIniFile, denied, readOnly),
                                        write(W::ReadOnly, passwordFileFile, denied, readOnly)}})},
        {"unwritable-offer",
         [&] {
             // Both refusals carry the administrators access, and the closing true of the entry
             // selects the administrator path in the loop below.
             return FormTexts::RightsOffer(Notices::UnwritableFiles{
                 {write(W::NotWritable, databaseIniFile, denied, administrators),
                  write(W::NotWritable, passwordFileFile, denied, administrators)},
                 true});
         },
         MessageButtons::Yes | MessageButtons::No, true},
        {"administrator-rights-not-gained",
         told(Kind::Error,
              Notices::UnwritableFiles{
                  {write(W::NotWritable, databaseIniFile, denied, administrators)}, false, true})},
        {"administrator-restart-failed",
         [] { return FormTexts::AdministratorRestartFailed(platform::SystemFailure(1155)); }},
        {"virtual-store",
         told(Kind::Warning,
              Notices::VirtualStoreCopy{
                  "C:\\Program Files\\Firma\\DB.ini",
                  "C:\\Users\\jana\\AppData\\Local\\VirtualStore\\Program Files\\Firma\\DB.ini"})},
        {"program-folder", [&] { return FormTexts::UnusableProgramFolder(czechFolder); }},
        {"program-folder-unknown", [] { return FormTexts::UnusableProgramFolder({}); }},
        {"out-of-memory", FormTexts::OutOfMemory},
        {"unexpected-error", FormTexts::UnexpectedError},
    };
    for (const Box& box : boxes) {
        // Has to come before the box is shown, since showing it blocks until it is closed. The
        // entry "busy" is saved as busy.png in the folder.
        CaptureNext(folder.filePath(QString::fromLatin1(box.name) + QStringLiteral(".png")));
        // The offer of administrator rights has its own function, which takes the message's text
        // and no button set.
        if (box.administrator)
            MessagesCZ::AskForAdministratorRights(box.message().text.Box());
        else
            MessagesCZ::ShowMessage(box.message(), box.buttons);
    }
    // The result is 0 even when a picture could not be saved; such a failure appears only on
    // stderr.
    return 0;
}
